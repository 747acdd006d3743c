/*
 * Checks how the automatic search takes its conditions from a settings block for a trace's
 * wavelength, and that running the search puts the engine's result into the trace record. The
 * first test varies the wavelength and the stored method and reads back each chosen condition. The
 * second runs the search on a synthetic 8000-sample trace and compares the record with a direct
 * engine call on the same samples, including every event's distance.
 */
#include "TraceAnalysis.h"

#include "Dravik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The field names follow the stored configuration. Per the first test, the unsuffixed backscatter
// and index serve 1310 nm and the suffixed ones serve 1550 and 1625 nm. BendTH, ReflectTH and
// Termial become the loss, reflection and end thresholds.
struct Settings {
    float BendTH = 0.05f, ReflectTH = 1.5f, Termial = 3.0f;
    float BackScatter = -79.44f, BackScatter1550 = -81.0f, BackScatter1625 = -82.0f;
    float Refraction = 1.4677f, Refraction1550 = 1.4682f, Refraction1625 = 1.4685f;
    int Method = 0;
};

// A long-pulse trace with a splice and a reflective end: level falling 0.2 dB/km.
TraceRecord syntheticTrace()
{
    TraceRecord r;
    r.wavelengthNm = 1550;
    r.pulseWidthNs = 1000;
    r.sampleRateMHz = 25;
    r.refractiveIndex = 1.47f;
    // This must run before the loop, because the loop reads sampleSpacing to turn each sample
    // index into kilometres.
    computeSampleSpacing(r);
    const std::uint32_t n = 8000;
    r.samples.resize(n);
    r.sampleCount = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        double db = 5.0 + i * r.sampleSpacing / 1000.0 * 0.2;
        // The 1 dB step from sample 3001 onward is the splice.
        if (i > 3000)
            db += 1.0;
        // Ten samples sit 15 dB lower, and after them the level is a floor near 60 dB that ripples
        // by up to 0.5 dB.
        if (i >= 6000 && i < 6010)
            db -= 15.0;
        if (i >= 6010)
            db = 60.0 + std::sin(i * 0.7) * 0.5;
        // Samples hold thousandths of a dB, so the highest level, about 60.5 dB, becomes 60500 and
        // still fits in 16 bits.
        r.samples[i] = static_cast<std::uint16_t>(std::lround(db * 1000.0));
    }
    return r;
}

} // namespace

TEST(AutoSearch, ConditionsFollowTheTracesWavelength)
{
    Settings s;
    TraceRecord r;
    r.refractiveIndex = 1.4711f;
    struct Case { int wavelength; float backscatter; float index; } cases[] = {
        {1310, -79.44f, 1.4677f}, {1550, -81.0f, 1.4682f}, {1625, -82.0f, 1.4685f},
        {1490, 0.0f, 1.4711f},  // no settings of its own: the trace's index, no backscatter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wavelength);
        r.wavelengthNm = c.wavelength;
        const AutoSearchParameters p = autoSearchParametersFor(r, s);
        EXPECT_EQ(p.backscatterDb, c.backscatter);
        EXPECT_EQ(p.refractiveIndex, c.index);
        // The thresholds are the same whatever the wavelength.
        EXPECT_EQ(p.lossThresholdDb, 0.05f);
        EXPECT_EQ(p.reflectionThresholdDb, 1.5f);
        EXPECT_EQ(p.endThresholdDb, 3.0f);
    }
    s.Refraction1550 = 0;  // a fresh configuration: never an index of 0
    r.wavelengthNm = 1550;
    EXPECT_EQ(autoSearchParametersFor(r, s).refractiveIndex, 1.4711f);

    // The method: 1 is the enhanced analysis, any other value the standard one.
    for (const auto& [stored, method] : {std::pair{0, AnalysisMethod::Standard}, std::pair{1, AnalysisMethod::Enhanced},
                                         std::pair{2, AnalysisMethod::Standard}, std::pair{-1, AnalysisMethod::Standard}}) {
        s.Method = stored;
        EXPECT_EQ(autoSearchParametersFor(r, s).method, method) << stored;
    }
}

TEST(AutoSearch, EngineRecordReplacesTheEventsWithDistancesFromTheTracesOwnIndex)
{
    TraceRecord r = syntheticTrace();
    // Seven stale events are put in first; the size check below shows they are replaced by the
    // engine's list, not appended to.
    r.events.resize(7);
    CEndDravik engine;
    AutoSearchParameters p;
    p.backscatterDb = -81.0f;
    p.refractiveIndex = 0;  // handed over as the trace's own
    ASSERT_TRUE(runAutoSearch(r, engine, p));

    // The reference is the engine's own call with the trace's 1.47 index and 25 MHz rate, so the
    // stored result must match it byte for byte.
    const Dravik_Result want = engine.dravik_arithmetic(1550, 1000, r.sampleData(), 8000, 2.08, 2.08, 0, 0,
                                                        0, -81.0f, 25.0f, 1.47f, 0);
    EXPECT_EQ(std::memcmp(&want, &r.result, sizeof want), 0);
    ASSERT_EQ(r.events.size(), static_cast<std::size_t>(want.count));
    // Metres per sample are half the round trip, c / n / rate: 299792448 / 1.47 / 25e6 / 2 ≈ 4.08
    // m, so an event at sample 1000 lies about 4079 m out.
    const float s = static_cast<float>(299792448.0 / 1.47f / 25.0f / 1000000.0 * 0.5);
    for (int i = 0; i < want.count; ++i) {
        EXPECT_EQ(r.events[static_cast<std::size_t>(i)].sampleIndex, want.index[i]);
        EXPECT_FLOAT_EQ(r.events[static_cast<std::size_t>(i)].distance, static_cast<float>(want.index[i]) * s);
    }
}
