// The crest region of a 600 x 600 panel against the bare scan of its pixels.
//
// The panel's picture is made as the program makes it: the standard crest bitmap stretched over a
// 24-bit panel of the magenta key colour. BM_CrestRegion builds the region with the platform's
// scan (NonKeyRegion) and, in the same iteration, walks the same pixels finding the same runs
// without building anything (the bare scan); over_scan is the ratio of the two, the cost of the
// region on top of the walk. BM_PanelTwoChildren does what the panel does when two children paint
// over each other: the second scan adds runs the region already holds. Times are the thread's CPU
// time, so that a loaded machine blurs them less.

#include "platform/base/FileSystem.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/RegionScan.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

namespace {

constexpr TColor Key = clFuchsia;

const TDibImage& Panel()
{
    static const TDibImage panel = [] {
        const std::vector<std::uint8_t> file = ReadFileBytes(PAKKORIN_SOURCE_DIR "/app/crest-standard.bmp", 1 << 24);
        TDibImage crest = ReadBmp(file);
        TDibImage image;
        image.Allocate(600, 600, 24);
        TDeviceContext to(&image);
        TDeviceContext from(&crest);
        TBlitOptions options;
        options.PaletteColours = true;
        StretchBltEx(&to, 0, 0, 600, 600, &from, 0, 0, crest.Width, crest.Height, SRCCOPY, options);
        return image;
    }();
    return panel;
}

// Counts the runs of non-key pixels, row by row, the way any scan finds them.
int BareScan(const TDibImage& image)
{
    int runs = 0;
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = image.Row(y);
        auto isKey = [row](int x) { return row[3 * x] == 0xFF && row[3 * x + 1] == 0x00 && row[3 * x + 2] == 0xFF; };
        int x = 0;
        while (x < image.Width) {
            while (x < image.Width && isKey(x))
                ++x;
            const int start = x;
            while (x < image.Width && !isKey(x))
                ++x;
            if (x > start) {
                ++runs;
                benchmark::DoNotOptimize(start);
            }
        }
    }
    return runs;
}

// The thread's own CPU time: other programs on a loaded machine do not count.
struct TClock {
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double Seconds(double d) { return d; }

// Times build() against `scans` bare scans in each iteration, their order alternating.
template <class Build>
void AgainstBareScan(benchmark::State& state, int scans, Build build)
{
    const TDibImage& panel = Panel();
    double buildTotal = 0, scanTotal = 0;
    int rects = 0;
    bool scanFirst = false;
    for (auto _ : state) {
        double scanTime = 0;
        const auto scan = [&] {
            const auto t0 = TClock::now();
            for (int i = 0; i < scans; ++i)
                benchmark::DoNotOptimize(BareScan(panel));
            scanTime = Seconds(TClock::now() - t0);
        };
        if (scanFirst)
            scan();
        const auto t0 = TClock::now();
        TRegion region = build(panel);
        const double buildTime = Seconds(TClock::now() - t0);
        benchmark::DoNotOptimize(region);
        if (!scanFirst)
            scan();
        scanFirst = !scanFirst;
        rects = region.RectCount();
        buildTotal += buildTime;
        scanTotal += scanTime;
        state.SetIterationTime(buildTime);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["region_ms"] = 1e3 * buildTotal / n;
    state.counters["scan_ms"] = 1e3 * scanTotal / n;
    state.counters["over_scan"] = buildTotal / scanTotal;
    state.counters["rects"] = rects;
}

void BM_CrestRegion(benchmark::State& state)
{
    AgainstBareScan(state, 1, [](const TDibImage& panel) { return NonKeyRegion(panel, Key); });
}
BENCHMARK(BM_CrestRegion)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMillisecond);

void BM_PanelTwoChildren(benchmark::State& state)
{
    AgainstBareScan(state, 2, [](const TDibImage& panel) {
        TRegion region;
        const TRect all { 0, 0, panel.Width, panel.Height };
        AddNonKeyPixels(region, panel, Key, all);
        AddNonKeyPixels(region, panel, Key, all);
        return region;
    });
}
BENCHMARK(BM_PanelTwoChildren)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
