// One tick of the slide: the stamp window (600 x 600 client, a shaped panel holding the crest and
// the picture above it) moved 32 pixels, repainted and, on X11, pushed to the server.
//
//   SlideTickBench [--x11] [benchmark flags]
//
// Headless by default; with --x11 the window lives on a private Xvfb this program starts on a
// display it picks itself. The times that matter are the CPU times (this process only; the X
// server's work is its own), reported per tick; the first ticks after showing are not counted.

#include "controls/shaped/ClearPanel.h"
#include "platform/display/Platform.h"
#include "platform/display/x11/XvfbServer.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TForm* Window = nullptr;

void Pump()
{
    Application->ProcessMessages();
}

// The stamp window as the program builds it from its description.
void BuildWindow()
{
    Application->CreateForm(Window);
    Window->SetName("MainForm1");
    Window->SetBorderStyle(bsToolWindow);
    Window->SetFormStyle(fsStayOnTop);
    Window->SetBounds(-626, 200, 10, 10);
    Window->SetClientWidth(600);
    Window->SetClientHeight(600);
    Window->SetColor(clWhite);
    auto* panel = new TClearPanel(Window);
    panel->SetName("ClearPanel1");
    panel->SetAutoSize(false);
    panel->SetChildGraphicsTrans(true);
    panel->SetAlign(alClient);
    panel->SetParent(Window);
    auto* crest = new TImage(Window);
    crest->SetAlign(alClient);
    crest->SetStretch(true);
    crest->Picture().LoadFromFile(PAKKORIN_SOURCE_DIR "/app/crest-standard.bmp");
    crest->SetParent(panel);
    auto* picture = new TImage(Window);
    picture->SetAlign(alClient);
    picture->SetParent(panel);
    Window->Show();
    Pump();
    // The picture arrives after the region is made, as in the program.
    TBitmap photo;
    photo.SetSize(600, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            photo.Image().SetPixelWord(x, y, static_cast<std::uint32_t>((x * 255 / 599) << 16 | (y * 255 / 599) << 8 | ((x ^ y) & 0xFF)));
    picture->Canvas().Draw(0, 0, photo);
    Pump();
}

void BM_SlideTick(benchmark::State& state)
{
    // The slide from the left edge: from just beyond it to the middle, then again, so that the
    // ticks that bring new parts of the window onto the screen are counted as in a real run.
    const int start = -Window->Width() - 20;
    const int middle = (Screen->Width() - Window->Width()) / 2;
    int left = start;
    for (auto _ : state) {
        left = left + 32 > middle ? start : left + 32;
        Window->SetLeft(left);
        Window->Update();
        Pump();
    }
    state.counters["client"] = Window->ClientWidth();
}
BENCHMARK(BM_SlideTick)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    bool x11 = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--x11") == 0)
            x11 = true;
        else
            args.push_back(argv[i]);
    }
    TXvfbServer server;
    TPlatformSettings settings;
    settings.Backend = "headless";
    settings.Answer = "no";
    if (x11) {
        if (!TXvfbServer::Installed() || !server.Start("1920x1080x24", {})) {
            std::fprintf(stderr, "SlideTickBench: no private Xvfb (%s)\n", server.Error.c_str());
            return 1;
        }
        setenv("DISPLAY", server.Display.c_str(), 1);
        settings.Backend = "x11";
    }
    InitPlatform(settings);
    Application->Initialize();
    BuildWindow();
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::AddCustomContext("backend", x11 ? "x11 (private Xvfb)" : "headless");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DonePlatform();
    return 0;
}
