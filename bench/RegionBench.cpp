// Building a window region from a crest-like picture with the platform's scan (NonKeyRegion), as
// the shaped controls do: each run of non-key pixels becomes a one-row rectangle added with
// UnionRect, rows top to bottom. The reference is the naive build that unites the whole region
// with each rectangle through the general sweep.
// BM_CrestRowByRow reports naive_ratio: how many times faster than that reference it is, and
// scan_ms, the part of both builds that only walks the pixels.

#include "platform/graphics/Region.h"
#include "platform/graphics/RegionScan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// A thick ring touching all four sides (73/600 of the size wide) and a bold X joining it, black on
// the magenta key, as a 24-bit picture like the controls' own images.
constexpr TColor Key = clFuchsia;

const TDibImage& CrestPicture(int size)
{
    static std::map<int, TDibImage> pictures;
    TDibImage& picture = pictures[size];
    if (!picture.Empty())
        return picture;
    picture.Allocate(size, size, 24);
    const double centre = size / 2.0;
    const double outer = size / 2.0;
    const double width = size * 73.0 / 600.0;
    const double inner = outer - width;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - centre;
            const double d = std::hypot(dx, dy);
            const bool ring = d <= outer && d >= inner;
            const bool bar = d <= inner + width / 2
                && (std::abs(dx - dy) <= width / std::sqrt(2.0) || std::abs(dx + dy) <= width / std::sqrt(2.0));
            picture.SetPixelWord(x, y, ring || bar ? 0x000000 : 0xFF00FF);
        }
    return picture;
}

// The bare walk over the pixels: calls add(rect) for every run of non-key pixels, as one-row
// rectangles, without building anything. The naive reference and the scan_ms counter use it.
template <class Add>
void ScanRuns(const TDibImage& picture, Add add)
{
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* row = picture.Row(y);
        auto isKey = [row](int x) { return row[3 * x] == 0xFF && row[3 * x + 1] == 0x00 && row[3 * x + 2] == 0xFF; };
        int x = 0;
        while (x < picture.Width) {
            while (x < picture.Width && isKey(x))
                ++x;
            const int start = x;
            while (x < picture.Width && !isKey(x))
                ++x;
            if (x > start)
                add(TRect { start, y, x, y + 1 });
        }
    }
}

TRegion BuildRowByRow(const TDibImage& picture)
{
    return NonKeyRegion(picture, Key);
}

TRegion BuildNaively(const TDibImage& picture)
{
    TRegion region;
    ScanRuns(picture, [&region](const TRect& r) { region = region.United(TRegion(r)); });
    return region;
}

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// The naive build by size: seconds per build and its result, kept by BM_CrestNaiveUnion, which
// is registered first, so that the reference is not built again for the ratio.
struct TNaiveRun {
    double Seconds = 0;
    TRegion Region;
};

std::map<int, TNaiveRun>& NaiveRuns()
{
    static std::map<int, TNaiveRun> runs;
    return runs;
}

void BM_CrestNaiveUnion(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const TDibImage& picture = CrestPicture(size);
    TRegion region;
    const TClock::time_point start = TClock::now();
    for (auto _ : state) {
        region = BuildNaively(picture);
        benchmark::DoNotOptimize(region);
    }
    const double seconds = SecondsSince(start) / static_cast<double>(state.iterations());
    state.counters["rects"] = region.RectCount();
    NaiveRuns()[size] = { seconds, std::move(region) };
}

void BM_CrestRowByRow(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const TDibImage& picture = CrestPicture(size);
    if (!NaiveRuns().contains(size)) {
        // Run on its own (filtered): measure the reference once here.
        const TClock::time_point start = TClock::now();
        TRegion region = BuildNaively(picture);
        NaiveRuns()[size] = { SecondsSince(start), std::move(region) };
    }
    const TNaiveRun& naive = NaiveRuns()[size];
    TRegion region;
    const TClock::time_point start = TClock::now();
    for (auto _ : state) {
        region = BuildRowByRow(picture);
        benchmark::DoNotOptimize(region);
    }
    const double seconds = SecondsSince(start) / static_cast<double>(state.iterations());
    if (!(region == naive.Region)) {
        state.SkipWithError("the row-by-row build differs from the naive one");
        return;
    }
    // The pixel walk alone, so that the share of the region work can be read off.
    const TClock::time_point scanStart = TClock::now();
    int runs = 0;
    for (int i = 0; i < 3; ++i)
        ScanRuns(picture, [&runs](const TRect&) { ++runs; });
    benchmark::DoNotOptimize(runs);
    state.counters["scan_ms"] = SecondsSince(scanStart) / 3 * 1e3;
    state.counters["rects"] = region.RectCount();
    state.counters["naive_ms"] = naive.Seconds * 1e3;
    state.counters["fast_ms"] = seconds * 1e3;
    state.counters["naive_ratio"] = naive.Seconds / seconds;
}

} // namespace

BENCHMARK(BM_CrestNaiveUnion)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrestNaiveUnion)->Arg(4096)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrestRowByRow)->Arg(600)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
