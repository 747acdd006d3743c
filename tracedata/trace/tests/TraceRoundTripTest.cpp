// Open, analyse or edit, save, open again: every event stays on its sample and keeps its distance
// within the file's time resolution, however often the cycle is repeated. Real instrument files
// and generated traces (with known events, with and without offsets).
#include "TraceAnalysis.h"
#include "TraceDescription.h"
#include "TraceFile.h"

#include "Dravik.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Speed of light in m/s, used for the distance tolerance.
constexpr double kC = 299792458.0;

// There is one folder per process, and each case overwrites the same file names in it.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(fs::temp_directory_path() / ("tracemodel-roundtrip-" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Reads a file into a record the way the Open command does.
TraceRecord openTrace(const std::string& path)
{
    SORDATA data;
    CSorFile file;
    // readSorFile returns 1 on success.
    EXPECT_EQ(file.readSorFile(path, data), 1) << path << ": " << file.lastError();
    TraceRecord r;
    CEndDravik engine;
    loadFromSor(r, engine, std::move(data));
    // Syncing puts the events into the engine record that the search, insert and delete start
    // from, and the spacing is then recomputed from the loaded rate and index.
    syncEventsToResult(r);
    computeSampleSpacing(r);
    return r;
}

// The automatic search, then an event added midway in the widest gap and the second event
// deleted, as the waveform view's buttons do.
void analyseAndEdit(TraceRecord& r)
{
    CEndDravik engine;
    AutoSearchParameters params;
    // Backscatter comes from the file, and the other conditions keep their default values.
    params.backscatterDb = r.backscatterCoeff;
    ASSERT_TRUE(runAutoSearch(r, engine, params));
    ASSERT_GE(r.result.count, 2);

    // gap holds the first index of the widest neighbouring pair. For events at samples 0, 1000,
    // 4000 and 5000 the gaps are 1000, 3000 and 1000, so gap = 1 and middle = 2500.
    int gap = 0;
    for (int i = 1; i + 1 < r.result.count; ++i)
        if (r.result.index[i + 1] - r.result.index[i] > r.result.index[gap + 1] - r.result.index[gap])
            gap = i;
    const int middle = (r.result.index[gap] + r.result.index[gap + 1]) / 2;
    const int before = r.result.count;
    // insertEvent returns a new engine record, which applyEngineResult puts into the trace.
    applyEngineResult(r, engine.insertEvent(middle, r.wavelengthNm, r.pulseWidthNs, r.sampleData(),
                                            static_cast<int>(r.sampleCount), r.result, r.refractiveIndex,
                                            r.sampleRateMHz, params.backscatterDb));
    EXPECT_EQ(r.result.count, before + 1) << "no event added at sample " << middle;
    // Deleting only when more than two events exist leaves at least two.
    if (r.result.count > 2)
        applyEngineResult(r, engine.deleteEvent(1, r.wavelengthNm, r.pulseWidthNs, r.sampleData(),
                                                static_cast<int>(r.sampleCount), r.result,
                                                r.refractiveIndex, r.sampleRateMHz, params.backscatterDb));
}

// Ten save and reopen cycles, each compared with the events before the first save.
void expectEventsSurviveTenCycles(TraceRecord r, const std::string& path)
{
    // One file time unit of 1e-10 s in metres: for n = 1.4682 this is about 0.0204 m, the
    // tolerance for distances.
    const double timeUnitMetres = kC * 1e-10 / r.refractiveIndex;
    // Every cycle is compared with the state before the first save, so any drift across cycles
    // shows.
    const std::vector<EventItem> before = r.events;
    ASSERT_FALSE(before.empty());
    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const TraceSaveResult saved = saveTrace(r, path);
        ASSERT_TRUE(saved.ok) << saved.detail;
        r = openTrace(path);
        ASSERT_EQ(r.events.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i));
            EXPECT_EQ(r.events[i].sampleIndex, before[i].sampleIndex);
            EXPECT_NEAR(r.events[i].distance, before[i].distance, timeUnitMetres);
            EXPECT_EQ(r.events[i].codeLetter, before[i].codeLetter);
        }
        // The loop stops after the first failing cycle instead of repeating the same failures in
        // the remaining cycles.
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace

TEST(SaveAndReopen, RealFilesKeepEveryEventAsReadAndAfterAnalysisAndEdits)
{
    const fs::path folder = fs::path(OTDR_FIXTURES) / "sor";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no fixture folder";
    ScratchFolder scratch;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".sor")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        TraceRecord r = openTrace(entry.path().string());
        expectEventsSurviveTenCycles(r, scratch.file("as-read.sor"));
        analyseAndEdit(r);
        expectEventsSurviveTenCycles(r, scratch.file("edited.sor"));
    }
    // The fixture folder is expected to hold at least seven SOR files.
    EXPECT_GE(files, 7);
}

TEST(SaveAndReopen, GeneratedTracesKeepTheirTrueEventsThroughCycles)
{
    const struct Case {
        int version;
        int wavelength;
        int pulse;
        double rate;
        double index;
        std::int32_t userOffset;          // launch cable, units of 100 ps
        std::int32_t acquisitionOffset;   // time of the first sample
    } cases[] = {
        {2, 1310, 100, 50, 1.4677, 0, 0},
        {1, 1550, 1000, 25, 1.4682, 0, 0},
        {2, 1625, 10, 200, 1.4685, 0, 0},
        {2, 1310, 30, 320, 1.468, 0, 0},
        {2, 1550, 100, 100, 1.4682, 2500, 600},
        {1, 1310, 300, 50, 1.4677, 0, 3000},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " offsets " + std::to_string(c.userOffset) + "/"
                     + std::to_string(c.acquisitionOffset));
        tracegen::Description d;
        d.sor.version = c.version;
        d.trace.wavelengthNm = c.wavelength;
        d.trace.pulseWidthNs = c.pulse;
        d.trace.sampleRateMHz = c.rate;
        d.trace.refractiveIndex = c.index;
        d.trace.fibreLengthM = 9000;
        // The generator places these three events, and their samples are the reference below.
        d.trace.events = {{1500, 0.3, 0}, {3700, 0.5, 4}, {6100, 0.2, 0}};
        const tracegen::Trace trace = tracegen::generate(d.trace);
        SORDATA data = tracegen::toSorData(trace, d);
        // With offsets the file counts its times from the start of the fibre.
        data.userOffset = c.userOffset;
        data.acquisitionOffset = c.acquisitionOffset;
        // Loading adds userOffset and subtracts acquisitionOffset, so shifting each time by
        // acquisitionOffset - userOffset keeps every event on the generator's sample.
        for (SorKeyEvent& k : data.keyEvents)
            k.propagationTime += c.acquisitionOffset - c.userOffset;
        const std::string path = scratch.file("generated.sor");
        CSorFile file;
        ASSERT_EQ(file.saveSorFile(path, data), 1) << file.lastError();

        TraceRecord r = openTrace(path);
        ASSERT_EQ(r.events.size(), trace.events.size());
        for (std::size_t k = 0; k < trace.events.size(); ++k)
            EXPECT_EQ(r.events[k].sampleIndex, trace.events[k].index) << "event " << k;
        // The cycles run once on the trace as read and once after the analysis and edits.
        expectEventsSurviveTenCycles(r, scratch.file("as-read.sor"));
        analyseAndEdit(r);
        expectEventsSurviveTenCycles(r, scratch.file("edited.sor"));
    }
}
