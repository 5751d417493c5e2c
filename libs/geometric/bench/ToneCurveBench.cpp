// Building tone-curve tables: the smooth 16-bit table, the curve sets'
// rasterisers and the levels table, beside what a caller would use instead:
// a LittleCMS tone curve through the same points evaluated over the same
// 65,536 inputs, and a memcpy of a finished table.
#include "libs/geometric/NCurve.h"
#include "libs/geometric/NCurveACV.h"
#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/TSerializer.h"
#include "libs/geometric/ToneCurveTables.h"
#include "platform/base/ByteWriter.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tvrk::base::ByteOrder;
using tvrk::base::ByteWriter;

// The two lists run in parallel, xs[i] and ys[i] being one point. Callers pass the size of xs as
// the count for both, so the lists must keep the same length.
struct Points
{
    std::vector<uint16_t> xs;
    std::vector<uint16_t> ys;
};

// Gives n evenly spaced points of the S-curve x²(3 − 2x), scaled to 0..65535 and rounded by adding
// 0.5 before the cut. Three points come out as (0, 0), (32768, 32768) and (65535, 65535). n must
// be at least 2, since n − 1 is a divisor.
Points Spanning(int n)
{
    Points p;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / (n - 1);
        p.xs.push_back(static_cast<uint16_t>(x * 65535 + 0.5));
        p.ys.push_back(static_cast<uint16_t>((x * x * (3 - 2 * x)) * 65535 + 0.5));
    }
    return p;
}

void SplineTable16Points(benchmark::State& state)
{
    const Points p = Spanning(static_cast<int>(state.range(0)));
    std::vector<uint16_t> out(65536);
    for (auto _ : state) {
        SplineTable16(p.xs.data(), p.ys.data(), static_cast<int>(p.xs.size()), out.data());
        // Nothing reads the table afterwards; these two calls make its address and contents count
        // as used, so the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

// The LittleCMS alternative: a tabulated tone curve through the same points,
// evaluated at every 16-bit input.
void LittleCmsToneCurvePoints(benchmark::State& state)
{
    const Points p = Spanning(static_cast<int>(state.range(0)));
    // The LittleCMS call takes evenly spaced samples rather than points, so the points are joined
    // by straight lines and sampled 4096 times, outside the timed loop.
    std::vector<cmsFloat32Number> values(4096);
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(i) / (values.size() - 1) * 65535;
        size_t k = 0;
        // Finds the segment that holds x. The test on k + 2 stops at the last segment, so k + 1
        // stays a valid index at x = 65535, where t is 1 and the sample is 1.0.
        while (k + 2 < p.xs.size() && p.xs[k + 1] < x)
            ++k;
        const double t = (x - p.xs[k]) / (p.xs[k + 1] - p.xs[k]);
        values[i] = static_cast<cmsFloat32Number>(((1 - t) * p.ys[k] + t * p.ys[k + 1]) / 65535);
    }
    std::vector<uint16_t> out(65536);
    for (auto _ : state) {
        // Building, evaluating and freeing all fall inside the iteration, because a caller needs
        // the three to get one table.
        cmsToneCurve* curve = cmsBuildTabulatedToneCurveFloat(
            nullptr, static_cast<cmsUInt32Number>(values.size()), values.data());
        for (int i = 0; i < 65536; ++i)
            out[static_cast<size_t>(i)] = cmsEvalToneCurve16(curve, static_cast<cmsUInt16Number>(i));
        cmsFreeToneCurve(curve);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void LevelsTable16Build(benchmark::State& state)
{
    std::vector<uint16_t> out(65536);
    for (auto _ : state) {
        LevelsTable16(10, 45, 90, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void CopyFinishedTable(benchmark::State& state)
{
    // The entries are 32 bits wide, as in the tables RasterCurve16 fills, so one copy moves
    // 262,144 bytes.
    std::vector<int32_t> from(65536, 7);
    std::vector<int32_t> to(65536);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

void RasterCurve16Acv(benchmark::State& state)
{
    NCurve curve;
    curve.PushBackCurve({MakeCurvePoint(0, 0), MakeCurvePoint(64, 40), MakeCurvePoint(128, 150),
                         MakeCurvePoint(192, 220), MakeCurvePoint(255, 255)});
    std::vector<int32_t> table(65536);
    for (auto _ : state) {
        curve.RasterCurve16(table.data(), 0);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

// A lookup-table file of one smooth channel with eight points, in a scratch file.
std::string WriteLutFile()
{
    // mkstemps replaces the X's in place, so the name has to be a writable array; the 4 passed to
    // it is the length of the ".lut" suffix.
    char name[] = "/tmp/tvrk-lutbench-XXXXXX.lut";
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return std::string();
    close(fd);
    TSerializer* serializer = OpenRecordFile(name, true);
    if (serializer == nullptr)
        return std::string();
    serializer->WriteHeader(1, 0, 1, 0);
    ByteWriter header(ByteOrder::Little);
    header.Zeros(256);
    header.U32(1); // smooth
    header.F64(400.0);
    header.F64(100.0); // output scale
    header.U32(1);     // one channel
    // The record holds 256 + 4 + 8 + 8 + 4 = 280 bytes, laid down in the order of the calls above.
    serializer->WriteRecord(header.Bytes().data(), static_cast<uint32_t>(header.Bytes().size()), 10);
    ByteWriter channel(ByteOrder::Little);
    channel.U32(1);
    channel.Zeros(4);
    channel.F64(100.0); // the whole output scale
    channel.F64(0.0);
    serializer->WriteRecord(channel.Bytes().data(), static_cast<uint32_t>(channel.Bytes().size()), 11);
    const Points p = Spanning(8);
    for (size_t i = 0; i < p.xs.size(); ++i) {
        ByteWriter point(ByteOrder::Little);
        point.U32(p.xs[i]);
        point.U32(p.ys[i]);
        // Each point is a record of its own, two 32-bit values in 8 bytes, written after the
        // header and channel records.
        serializer->WriteRecord(point.Bytes().data(), 8, 2);
    }
    CloseRecordFile(serializer);
    return name;
}

void RasterCurve16Lut(benchmark::State& state)
{
    const std::string path = WriteLutFile();
    NCurve curve(NPath(path.c_str()));
    // The constructor has had its chance to read the file, so it goes before the check below and
    // is not left behind when that check ends the run.
    std::remove(path.c_str());
    std::vector<int32_t> table(65536);
    // Without this check a curve that did not load would be timed as if it were the smooth one.
    if (curve.GetCurveType() != 1) {
        state.SkipWithError("the lookup-table file did not load");
        return;
    }
    for (auto _ : state) {
        curve.RasterCurve16(table.data(), 0);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

// Both spline benchmarks run with the same point counts, so their results can be compared pair by
// pair.
BENCHMARK(SplineTable16Points)->Arg(3)->Arg(8);
BENCHMARK(LittleCmsToneCurvePoints)->Arg(3)->Arg(8);
BENCHMARK(RasterCurve16Acv);
BENCHMARK(RasterCurve16Lut);
BENCHMARK(LevelsTable16Build);
BENCHMARK(CopyFinishedTable);

} // namespace
