// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one worst-case batch (22 layers, 14 segments) for each mode and draw style, drawn
// by the reference QPainter surface (one painter call per primitive, every spoke every time)
// and by the program's own rasteriser behind the batching layer, on the drawing thread alone and
// with large batches shared out in bands among threads as the program draws them, side by side
// in one run. A fourth column draws as the last one, with the picture's pixels in memory shared
// the way the Wayland views' buffers are (a memory file mapped shared, asking for large pages,
// which the system gives shared memory only where its setting allows) instead of the picture's
// own memory (large pages where the system gives them). The summary at the end gives the
// medians and the ratio of QPainter to the program's way. Times are wall-clock time, since a batch
// holds up the window's thread for as long as it takes, however many threads draw it.

#include "batchingsurface.h"
#include "figures.h"
#include "paintersurface.h"
#include "picture.h"
#include "rastersurface.h"
#include "scriptedrandom.h"
#include "worstcase.h"

#include <benchmark/benchmark.h>

#include <QSize>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace prismora;

namespace {

const char *modeName(Mode mode)
{
    static const char *names[] = {"Rings", "Chords", "Discs"};
    return names[int(mode)];
}

const char *styleName(DrawStyle style)
{
    static const char *names[] = {"solid",        "dash",      "dot",         "dash-dot",
                                  "dash-dot-dot", "invisible", "inside-solid"};
    return names[int(style)];
}

// Draws the same batch again and again on a picture that keeps what was drawn, as the program
// does between two clears.
enum class Drawer { Painter, RasterOneThread, Raster, RasterShared };

// A mapping of a memory file, made as ShmBuffer makes a Wayland view's buffer (without the
// compositor's pool, so the benchmark needs no compositor); null where refused.
class SharedMemory
{
public:
    explicit SharedMemory(std::size_t bytes) : m_bytes(bytes)
    {
        const int fd = memfd_create("bench-picture", MFD_CLOEXEC);
        if (fd < 0)
            return;
        if (ftruncate(fd, off_t(bytes)) == 0) {
            void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (memory != MAP_FAILED) {
                m_memory = static_cast<uchar *>(memory);
                madvise(memory, bytes, MADV_HUGEPAGE);
            }
        }
        close(fd);
    }
    ~SharedMemory()
    {
        if (m_memory)
            munmap(m_memory, m_bytes);
    }
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;
    uchar *bits() const { return m_memory; }

private:
    std::size_t m_bytes;
    uchar *m_memory = nullptr;
};

void runBatches(benchmark::State &state, Mode mode, DrawStyle style, QSize size, Reach reach,
                Drawer drawer)
{
    const bool fast = drawer != Drawer::Painter;
    Picture picture(size);
    const qsizetype bytesPerLine = picture.image().bytesPerLine();
    SharedMemory shared(drawer == Drawer::RasterShared ? std::size_t(bytesPerLine) * size.height()
                                                       : 0);
    if (drawer == Drawer::RasterShared) {
        if (!shared.bits()) {
            state.SkipWithError("no shared memory");
            return;
        }
        picture.moveInto(shared.bits(), bytesPerLine);
    }
    PainterSurface painter(picture);
    RasterSurface raster(picture);
    if (drawer == Drawer::RasterOneThread)
        raster.setBanding(1, 0);
    BatchingSurface batching(raster);
    Surface &surface = fast ? static_cast<Surface &>(batching) : painter;
    // Two colours in turn, so that every batch changes the pixels it draws.
    std::vector<float> draws[2] = {worstCaseDraws(mode, style, reach),
                                   worstCaseDraws(mode, style, reach)};
    draws[1][8] = 0.7f; // r
    int turn = 0;
    for (auto _ : state) {
        FigureState figure = worstCaseFigure(surface.scaleWidth());
        ScriptedRandom random(draws[turn ^= 1]);
        const Batch batch = DrawFigures(figure, surface, random);
        if (fast)
            batching.flush();
        int layersDrawn = batch.layersDrawn;
        benchmark::DoNotOptimize(layersDrawn);
        benchmark::ClobberMemory();
    }
    picture.takeDirty();
    if (drawer == Drawer::RasterShared)
        picture.moveHome();
}

// Keeps the median of every benchmark as it is reported.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians; // microseconds
};

std::string caseName(Mode mode, DrawStyle style, QSize size, Reach reach)
{
    return std::string(modeName(mode)) + "/" + styleName(style) + "/" +
           std::to_string(size.width()) + "x" + std::to_string(size.height()) +
           (reach == Reach::Middle ? "/mid-reach" : "");
}

// Every style with the longest reach; the middle reach for the solid style.
std::vector<std::pair<DrawStyle, Reach>> cases()
{
    std::vector<std::pair<DrawStyle, Reach>> list;
    for (int s = 0; s <= 6; ++s)
        list.emplace_back(DrawStyle(s), Reach::Longest);
    list.emplace_back(DrawStyle::Solid, Reach::Middle);
    return list;
}

const std::vector<QSize> Sizes{{1920, 1080}, {3840, 2160}};
const std::vector<Mode> Modes{Mode::Rings, Mode::Chords, Mode::Discs};

} // namespace

int main(int argc, char **argv)
{
    // Medians of a few repetitions unless the command line asks otherwise, the repetitions of
    // all cases shuffled together so that a busy moment of the machine does not fall on one
    // surface only.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool hasRepetitions = false;
    for (int i = 1; i < argc; ++i)
        hasRepetitions |= std::string(argv[i]).starts_with("--benchmark_repetitions");
    if (!hasRepetitions) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
        args.push_back(interleave.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    for (const QSize size : Sizes)
        for (const Mode mode : Modes)
            for (const auto &[style, reach] : cases())
                for (const Drawer drawer : {Drawer::Painter, Drawer::RasterOneThread,
                                            Drawer::Raster, Drawer::RasterShared}) {
                    const char *suffix = drawer == Drawer::Painter           ? "/painter"
                                         : drawer == Drawer::RasterOneThread ? "/raster-1"
                                         : drawer == Drawer::Raster          ? "/raster"
                                                                             : "/raster-shared";
                    const std::string name = "batch/" + caseName(mode, style, size, reach) + suffix;
                    benchmark::RegisterBenchmark(name.c_str(), runBatches, mode, style, size, reach,
                                                 drawer)
                        ->Unit(benchmark::kMicrosecond)
                        ->UseRealTime();
                }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-40s %12s %12s %12s %8s %12s %8s\n", "batch (median wall time)", "QPainter ms",
                "1 thread ms", "raster ms", "ratio", "shared ms", "shared/raster");
    for (const QSize size : Sizes)
        for (const Mode mode : Modes)
            for (const auto &[style, reach] : cases()) {
                const std::string name = caseName(mode, style, size, reach);
                const auto painter = reporter.medians.find("batch/" + name + "/painter");
                const auto single = reporter.medians.find("batch/" + name + "/raster-1");
                const auto raster = reporter.medians.find("batch/" + name + "/raster");
                const auto shared = reporter.medians.find("batch/" + name + "/raster-shared");
                if (painter == reporter.medians.end() || raster == reporter.medians.end() ||
                    single == reporter.medians.end() || shared == reporter.medians.end())
                    continue;
                std::printf("%-40s %12.3f %12.3f %12.3f %7.1fx %12.3f %7.2fx\n", name.c_str(),
                            painter->second / 1000, single->second / 1000, raster->second / 1000,
                            painter->second / raster->second, shared->second / 1000,
                            shared->second / raster->second);
            }
    return 0;
}
