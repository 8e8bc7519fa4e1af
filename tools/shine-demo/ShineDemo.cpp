// The shine button gallery: every frame type, face, layout and glyph mode, and two groups mixed
// with the platform's speed buttons, on one form.
//
//   shine-demo FOLDER   on the headless screen: writes a PNG of each look into FOLDER and ends
//   shine-demo          on a desktop: shows the gallery until it is closed

#include "controls/shine_button/ShineSpdBtn.h"

#include "platform/display/Platform.h"
#include "platform/display/headless/HeadlessInput.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PngWriter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Olive = 0x808000; // the glyphs' background, as a pixel word

// A sun: a two-tone disc with a hole in its middle and four rays, on olive; the hole and the gaps
// between the rays let the light outlines show how they follow a shape.
std::unique_ptr<TBitmap> SunGlyph(int size)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(size, size);
    // The centre lies between pixels when size is even: for 16, c = 7.5, so columns 7 and 8 sit
    // 0.5 either side of it; outer = 4.8 and inner = 1.92.
    const double c = (size - 1) / 2.0;
    const double outer = size * 0.30, inner = size * 0.12;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = x - c, dy = y - c;
            double d = std::sqrt(dx * dx + dy * dy);
            std::uint32_t p = Olive;
            // The ring runs from inner to outer, and its last size*0.08 (1.28 pixels at 16) takes
            // the darker tone. Rays start 1.5 pixels past the ring and end before 0.48*size. With
            // c = 7.5, |dx| < 1 holds for columns 7 and 8 only, so each ray is two pixels wide; at
            // 16 it spans 6.3 < d < 7.68, that is rows 0 and 1 above the disc.
            if (d <= outer && d > inner)
                p = d > outer - size * 0.08 ? 0xC04000 : 0xFFA000;
            else if (d > outer + 1.5 && d < size * 0.48 && (std::abs(dx) < 1 || std::abs(dy) < 1))
                p = 0xE00000;
            b->Image().SetPixelWord(x, y, p);
        }
    return b;
}

// A note: a blue square with a white fold, for the disabled row.
std::unique_ptr<TBitmap> NoteGlyph(int size)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t p = Olive;
            // A 2-pixel olive margin surrounds the square. The fold is every pixel with x + y >
            // size + size/3 (above 26 for size 20). Every fourth row draws a dark line from x = 5
            // to size - 6.
            if (x >= 2 && x < size - 2 && y >= 2 && y < size - 2)
                p = (x + y > size + size / 3) ? 0xFFFFFF : (y % 4 == 0 && x > 4 && x < size - 5) ? 0x000080 : 0x4080FF;
            b->Image().SetPixelWord(x, y, p);
        }
    return b;
}

// Buttons are recorded by role. WriteShots sets each role into its own state.
struct TGallery {
    TForm* Form = nullptr;
    // The state pictures point at and set down every button in Loose. Buttons that are only in All
    // are disabled and enabled again but not otherwise touched.
    std::vector<TShineSpeedButton*> Loose; // not in a group: the state pictures may set them down
    std::vector<TShineSpeedButton*> All;
    // This is the "Normal" frame button, which the real pointer moves over and presses.
    TShineSpeedButton* Hover = nullptr;
    // Both group pointers are set down again after the state pictures, before the pointer clicks.
    TShineSpeedButton* Group1First = nullptr;
    TSpeedButton* Group1Platform = nullptr;
    TShineSpeedButton* Group2Down = nullptr;
    std::vector<TShineSpeedButton*> DisabledRow;
};

struct TTitle {
    int X, Y;
    const char* Text;
};

// The owner is always the form, while the parent may be a panel. A null glyph leaves the button
// without one. Every button made here lands in All, so the disable-everything picture reaches it.
TShineSpeedButton* AddShine(TGallery& g, TWinControl* parent, TRect bounds, const char* caption, const TBitmap* glyph)
{
    auto* b = new TShineSpeedButton(g.Form);
    b->SetBoundsRect(bounds);
    b->SetCaption(caption);
    if (glyph)
        b->SetGlyph(glyph);
    b->SetParent(parent);
    g.All.push_back(b);
    return b;
}

// Platform buttons never enter All, so the disabled picture leaves them enabled.
TSpeedButton* AddPlatform(TGallery& g, TWinControl* parent, TRect bounds, const char* caption, int group)
{
    auto* b = new TSpeedButton(g.Form);
    b->SetBoundsRect(bounds);
    b->SetCaption(caption);
    b->SetParent(parent);
    b->SetGroupIndex(group);
    return b;
}

TGallery BuildGallery(std::vector<TTitle>& titles)
{
    TGallery g;
    Application->CreateForm(g.Form);
    TForm* f = g.Form;
    f->SetName("ShineGallery");
    f->SetCaption("Shine buttons");
    f->SetBorderStyle(bsSingle);
    // Only the position counts here; the client size set next replaces the 100×100.
    f->SetBounds(40, 40, 100, 100);
    f->SetClientWidth(760);
    f->SetClientHeight(470);
    f->SetColor(clBtnFace);

    auto sun16 = SunGlyph(16);
    auto sun24 = SunGlyph(24);
    auto note = NoteGlyph(20);

    int y = 24;
    titles.push_back({ 10, y - 18, "Frames: flat, normal, enclosed" });
    const TFrameType frames[] = { ftFlatFrame, ftNormalFrame, ftEnclosedFrame };
    const char* frameNames[] = { "Flat", "Normal", "Enclosed" };
    for (int i = 0; i < 3; ++i) {
        auto* b = AddShine(g, f, Bounds(10 + i * 100, y, 92, 30), frameNames[i], sun16.get());
        b->SetFrameType(frames[i]);
        g.Loose.push_back(b);
    }
    g.Hover = g.Loose[1];

    titles.push_back({ 340, y - 18, "Faces: solid, horizontal, vertical" });
    for (int i = 0; i < 3; ++i) {
        auto* b = AddShine(g, f, Bounds(340 + i * 100, y, 92, 30), i == 0 ? "Solid" : i == 1 ? "Across" : "Down", sun16.get());
        if (i > 0) {
            // Both colour sets get the same direction. The pressed set takes the two ends swapped,
            // so the gradient turns over when the button is down.
            for (TShineBtnColors* set : { &b->Colors(), &b->PressedColors() }) {
                set->SetGradation(true);
                set->SetGradVertical(i == 2);
            }
            b->Colors().SetColor(0x00F0E0D0);
            b->Colors().SetGradColor(0x00A05020);
            b->PressedColors().SetColor(0x00A05020);
            b->PressedColors().SetGradColor(0x00F0E0D0);
            b->Font().SetColor(clWhite);
            b->SetFontShadow(clBlack);
        }
        g.Loose.push_back(b);
    }

    y = 90;
    titles.push_back({ 10, y - 18, "Layouts: glyph left, right, top, bottom; margin 4 on the last two" });
    const TButtonLayout layouts[] = { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    const char* layoutNames[] = { "Left", "Right", "Top", "Bottom" };
    for (int i = 0; i < 4; ++i) {
        // The glyph-top and glyph-bottom layouts need 56 pixels of height to stack glyph and
        // caption.
        bool tall = i >= 2;
        auto* b = AddShine(g, f, Bounds(10 + i * 100, y, 92, tall ? 56 : 30), layoutNames[i], sun16.get());
        b->SetLayout(layouts[i]);
        if (tall)
            b->SetMargin(4);
        g.Loose.push_back(b);
    }
    {
        // The caption holds an accelerator and a line break. It has no glyph, so the text alone
        // fills the face.
        auto* b = AddShine(g, f, Bounds(410, y, 120, 30), "&Two\r\nlines", nullptr);
        b->SetFontHighlight(clWhite);
        b->SetFontShadow(clGray);
        b->SetFrameType(ftEnclosedFrame);
        g.Loose.push_back(b);
    }
    {
        auto* b = AddShine(g, f, Bounds(540, y, 120, 30), "Transparent", sun16.get());
        b->SetTransparent(true);
        b->SetFrameType(ftFlatFrame);
        g.Loose.push_back(b);
    }

    y = 176;
    titles.push_back({ 10, y - 18, "Active pictures (shown pointed at): normal, xor, half, quarter, add, frame, frame 2, mask" });
    const char* activeNames[] = { "Normal", "Xor", "Half", "Quarter", "Add", "Frame", "Frame2", "Mask" };
    for (int i = 0; i < 8; ++i) {
        auto* b = AddShine(g, f, Bounds(10 + i * 92, y, 86, 50), activeNames[i], sun24.get());
        b->SetLayout(blGlyphTop);
        b->SetSpacing(2);
        // Index i is cast straight to the enumeration. The labels in activeNames match only while
        // that enumeration lists its values in this order; the one compared equal to aiXorLight
        // gets aqua.
        b->SetActiveImage(static_cast<TActiveImageType>(i));
        b->SetShineColor(i == aiXorLight ? clAqua : clYellow);
        g.Loose.push_back(b);
    }

    y = 262;
    titles.push_back({ 10, y - 18, "Disabled pictures: edge mask, grayscale, half, quarter, mask" });
    const char* disabledNames[] = { "Default", "Gray", "Half", "Quarter", "Mask" };
    for (int i = 0; i < 5; ++i) {
        // These buttons go into DisabledRow, not Loose, so they stay disabled and are never
        // pointed at or set down.
        auto* b = AddShine(g, f, Bounds(10 + i * 100, y, 92, 32), disabledNames[i], note.get());
        b->SetDisabledImage(static_cast<TDisabledImageType>(i));
        b->SetEnabled(false);
        g.DisabledRow.push_back(b);
    }

    y = 330;
    titles.push_back({ 10, y - 18, "Group 1, one always down (the last one is a platform speed button)" });
    auto* panel1 = new TPanel(f);
    panel1->SetBounds(10, y, 360, 50);
    panel1->SetBevelOuter(bvLowered);
    panel1->SetParent(f);
    for (int i = 0; i < 3; ++i) {
        auto* b = AddShine(g, panel1, Bounds(8 + i * 86, 10, 80, 30), i == 0 ? "One" : i == 1 ? "Two" : "Three", sun16.get());
        // All three share group 1 with the platform button added after the loop. Setting the first
        // one down gives the group its one down member.
        b->SetGroupIndex(1);
        if (i == 0) {
            b->SetDown(true);
            g.Group1First = b;
        }
    }
    g.Group1Platform = AddPlatform(g, panel1, Bounds(8 + 3 * 86, 10, 80, 30), "Platform", 1);

    titles.push_back({ 390, y - 18, "Group 2 with AllowAllUp (mixed likewise)" });
    auto* panel2 = new TPanel(f);
    panel2->SetBounds(390, y, 360, 50);
    panel2->SetBevelOuter(bvLowered);
    panel2->SetParent(f);
    for (int i = 0; i < 3; ++i) {
        auto* b = AddShine(g, panel2, Bounds(8 + i * 86, 10, 80, 30), i == 0 ? "Red" : i == 1 ? "Green" : "Blue", nullptr);
        b->SetFrameType(i == 0 ? ftFlatFrame : i == 1 ? ftNormalFrame : ftEnclosedFrame);
        b->SetGroupIndex(2);
        b->PressedColors().SetColor(i == 0 ? 0x008080FF : i == 1 ? 0x0080FF80 : 0x00FF8080);
        if (i == 1)
            g.Group2Down = b;
    }
    AddPlatform(g, panel2, Bounds(8 + 3 * 86, 10, 80, 30), "Platform", 2);
    // This runs once all four group-2 buttons exist, so the platform button is already in the
    // group when the middle button goes down.
    g.Group2Down->SetAllowAllUp(true);
    g.Group2Down->SetDown(true);

    y = 410;
    titles.push_back({ 10, y - 18, "Click-down hook, accelerator K" });
    {
        auto* b = AddShine(g, f, Bounds(10, y, 140, 34), "Click-down &K", sun16.get());
        b->SetClickDownHook(true);
        b->SetFrameType(ftEnclosedFrame);
        g.Loose.push_back(b);
    }
    return g;
}

bool Save(TForm* form, const std::filesystem::path& dir, const char* name)
{
    // Pending messages and paints are handled first, so the composed window shows the state just
    // set.
    Application->ProcessMessages();
    form->Update();
    std::filesystem::path file = dir / name;
    bool ok = WritePng(ComposeWindow(form->Handle()), file.string());
    // Each file is reported on stderr. A failed write returns false rather than stopping the run.
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", file.string().c_str());
    return ok;
}

// A part of the client area enlarged, so that single pixels of the pictures can be seen.
bool SaveZoom(TForm* form, const std::filesystem::path& dir, const char* name, const TRect& client, int factor)
{
    Application->ProcessMessages();
    form->Update();
    TBitmap window;
    TDibImage composed = ComposeWindow(form->Handle());
    window.SetImage(std::move(composed));
    // The client rectangle is given in client coordinates, but the composed image covers the whole
    // window. It is shifted by the client origin before copying.
    TPoint origin = ClientOrigin(form->Handle());
    TBitmap zoom;
    zoom.SetPixelFormat(pf24bit);
    zoom.SetSize(client.Width() * factor, client.Height() * factor);
    // The copy stretches the area into a destination factor times larger. For example, 500×32 at
    // factor 3 becomes 1500×96.
    zoom.Canvas().CopyRect({ 0, 0, zoom.Width(), zoom.Height() }, window.Canvas(), client.Offsetted(origin.X, origin.Y));
    std::filesystem::path file = dir / name;
    bool ok = WritePng(zoom.Image(), file.string());
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", file.string().c_str());
    return ok;
}

// Every loose button pointed at (the message the pointer tracking would send), or left again.
void PointAtAll(TGallery& g, bool enter)
{
    for (TShineSpeedButton* b : g.Loose)
        b->Perform(enter ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

// Every loose button down, each in a group of its own, or up again and out of it.
void DownAll(TGallery& g, bool down)
{
    // Numbering starts at 100, so no loose button shares group 1 or 2, and each gets a distinct
    // index.
    int group = 100;
    for (TShineSpeedButton* b : g.Loose) {
        if (down) {
            b->SetGroupIndex(group++);
            b->SetDown(true);
        } else {
            // AllowAllUp is switched on around SetDown(false) so the button can go up while it is
            // alone in its group. It is then switched off again and the button leaves the group.
            b->SetAllowAllUp(true);
            b->SetDown(false);
            b->SetAllowAllUp(false);
            b->SetGroupIndex(0);
        }
    }
}

int WriteShots(TGallery& g, const std::filesystem::path& dir)
{
    std::error_code ec;
    // The error code is ignored. If the folder cannot be made, each Save reports a failed write
    // and the result becomes 1.
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    TForm* f = g.Form;
    ok &= Save(f, dir, "01-up.png");
    // The rectangle spans x 10 to 510 and covers the five disabled buttons, the last of which ends
    // at 502.
    ok &= SaveZoom(f, dir, "01-zoom-disabled.png", Bounds(10, 262, 500, 32), 3);
    PointAtAll(g, true);
    ok &= Save(f, dir, "02-up-active.png");
    // The rectangle spans x 10 to 750, past the eighth button, which ends at 740.
    ok &= SaveZoom(f, dir, "02-zoom-active-pictures.png", Bounds(10, 176, 740, 50), 2);
    PointAtAll(g, false);
    DownAll(g, true);
    ok &= Save(f, dir, "03-down.png");
    PointAtAll(g, true);
    ok &= Save(f, dir, "04-down-active.png");
    PointAtAll(g, false);
    DownAll(g, false);
    // Only shine buttons are disabled here; platform buttons stay as they are.
    for (TShineSpeedButton* b : g.All)
        b->SetEnabled(false);
    ok &= Save(f, dir, "05-disabled.png");
    for (TShineSpeedButton* b : g.All)
        b->SetEnabled(true);
    // Re-enabling everything also enabled the disabled row, so it is switched off again.
    for (TShineSpeedButton* b : g.DisabledRow)
        b->SetEnabled(false);
    // The two groups are put back to their starting down buttons before the pointer tests.
    g.Group1First->SetDown(true);
    g.Group2Down->SetDown(true);

    // Now with the real pointer.
    TestInput::MoveTo(g.Hover->ClientToScreen({ 10, 10 }));
    ok &= Save(f, dir, "06-pointer-over.png");
    TestInput::Press(mbLeft, g.Hover->ClientToScreen({ 10, 10 }));
    ok &= Save(f, dir, "07-pressed.png");
    // x = 200 is past the 92-pixel width of Hover, so the button is still held but the pointer is
    // outside it.
    TestInput::MoveTo(g.Hover->ClientToScreen({ 200, 10 }));
    ok &= Save(f, dir, "08-pressed-pointer-outside.png");
    TestInput::Release(mbLeft, g.Hover->ClientToScreen({ 200, 10 }));
    // The platform button in group 1 is clicked while a shine button in that group is down.
    TestInput::Click(g.Group1Platform->ClientToScreen({ 10, 10 }));
    // This clicks the group-2 button that is already down, in the group with AllowAllUp.
    TestInput::Click(g.Group2Down->ClientToScreen({ 10, 10 }));
    // (700, 450) lies below both panels and right of the click-down button, so no button is
    // pointed at in the last picture.
    TestInput::MoveTo(f->ClientToScreen({ 700, 450 }));
    ok &= Save(f, dir, "09-groups-after-clicks.png");
    // The result is 0 only if every one of the eleven writes succeeded.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The backend name returned here decides between writing pictures and running the desktop
    // loop.
    AnsiString backend = InitPlatform();
    ShineSpdBtn::Register();
    std::vector<TTitle> titles;
    TGallery gallery = BuildGallery(titles);
    // The titles have no controls of their own; they are drawn on the form each time it paints.
    // The lambda holds titles by reference, and titles lives until main returns.
    gallery.Form->OnPaint = [&](TObject*) {
        TCanvas& c = gallery.Form->Canvas();
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clBtnText);
        for (const TTitle& t : titles)
            c.TextOut(t.X, t.Y, t.Text);
    };
    int status = 0;
    // The headless screen needs the folder argument, and its absence gives status 2. On a desktop,
    // any arguments are ignored and the status stays 0.
    if (backend == "headless") {
        if (argc < 2) {
            std::fprintf(stderr, "usage: shine-demo FOLDER   (on the headless screen: writes the gallery's pictures there)\n");
            status = 2;
        } else {
            gallery.Form->Show();
            status = WriteShots(gallery, argv[1]);
        }
    } else {
        Application->Run();
    }
    // This runs on every path, including the usage error.
    DonePlatform();
    return status;
}
