// The enhanced analysis: least-squares lines, the start of the fibre, and the analysis itself on
// generated traces with known events (positions, losses, thresholds, the end, echoes) and on a
// real instrument file.
#include "EnhancedAnalysis.h"
#include "TraceGenerator.h"

#if defined(OTDR_HAVE_SORFILE)
#include "SorFile.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<unsigned short>;

dravik::Samples view(const Trace& t) { return {t.data(), static_cast<int>(t.size())}; }

std::string describe(const Dravik_Result& r)
{
    std::ostringstream o;
    for (int i = 0; i < r.count; ++i)
        o << "  [" << i << "] " << r.code[i] << " type " << r.type[i] << " index " << r.index[i] << " loss "
          << r.loss[i] << " refl " << r.reflectance[i] << "\n";
    return o.str();
}

Dravik_Result analyse(const tracegen::TraceSpec& spec, const Trace& samples, float loss = 0, float reflection = 0,
                      float end = 0)
{
    const dravik::Params p{spec.wavelengthNm, spec.pulseWidthNs, static_cast<float>(spec.refractiveIndex),
                           static_cast<float>(spec.sampleRateMHz), -79.0f};
    return dravik::enhanced::analyse(p, view(samples), loss, reflection, end);
}

// The record's invariants: 'S' first, 'E' last, 'F' between, ascending inside the array.
void expectValidRecord(const Dravik_Result& r, int n)
{
    ASSERT_GE(r.count, 1);
    ASSERT_LE(r.count, DRAVIK_MAX_EVENTS);
    EXPECT_EQ(r.code[0], 'S');
    EXPECT_EQ(r.code[r.count - 1], r.count > 1 ? 'E' : 'S');
    for (int i = 0; i < r.count; ++i) {
        EXPECT_GE(r.index[i], 0);
        EXPECT_LT(r.index[i], n);
        EXPECT_TRUE(r.type[i] == 0 || r.type[i] == 1);
        EXPECT_TRUE(i == 0 || r.index[i] > r.index[i - 1]) << i;
        EXPECT_TRUE(i == 0 || i + 1 == r.count || r.code[i] == 'F') << i;
    }
    EXPECT_EQ(r.loss[r.count - 1], 0.0f);
}

// The event of r nearest to sample x (not the start), or -1.
int nearest(const Dravik_Result& r, int x)
{
    int best = -1;
    for (int i = 1; i < r.count; ++i)
        if (best < 0 || std::abs(r.index[i] - x) < std::abs(r.index[best] - x))
            best = i;
    return best;
}

TEST(EnhancedLevels, LeastSquaresLinesOverAnyWindow)
{
    // Levels 20000 + 3 j: every window (clipped to the array) gives the same line.
    Trace t(1000);
    for (int j = 0; j < 1000; ++j)
        t[static_cast<size_t>(j)] = static_cast<unsigned short>(65535 - (20000 + 3 * j));
    const dravik::enhanced::Levels v(view(t));
    struct Case {
        long long a, b, count;
    } cases[] = {{0, 1000, 1000}, {100, 300, 200}, {998, 1000, 2}, {-50, 20, 20}, {990, 5000, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        const auto l = v.fit(c.a, c.b, 500.0, true);
        EXPECT_EQ(l.count, c.count);
        EXPECT_NEAR(l.slope, 3.0, 1e-9);
        EXPECT_NEAR(l.at(500), 21500.0, 1e-6);
        EXPECT_NEAR(l.rms, 0.0, 1e-6);
        const long long a = std::max(0LL, c.a), b = std::min(1000LL, c.b);
        EXPECT_NEAR(v.mean(c.a, c.b), 20000 + 3 * (a + b - 1) / 2.0, 1e-9);
    }
    EXPECT_EQ(v.fit(600, 600, 0).count, 0);  // empty window
    // Residuals alternating by +-2 around the line.
    for (int j = 0; j < 1000; ++j)
        t[static_cast<size_t>(j)] = static_cast<unsigned short>(t[static_cast<size_t>(j)] + (j % 2 ? 2 : -2));
    const auto noisy = dravik::enhanced::Levels(view(t)).fit(0, 1000, 0, true);
    EXPECT_NEAR(noisy.slope, 3.0, 1e-3);
    EXPECT_NEAR(noisy.rms, 2.0, 0.05);
}

TEST(EnhancedLaunch, FillerInFrontOfTheFrontPanelIsSkipped)
{
    // 500 samples of a constant filler, then the instrument's reflection and the fibre.
    Trace t(3000, 48000);
    for (int j = 500; j < 3000; ++j)
        t[static_cast<size_t>(j)] = static_cast<unsigned short>(j < 530 ? 11000 : 14000 + j / 10);
    EXPECT_EQ(dravik::enhanced::findLaunch(dravik::enhanced::Levels(view(t)), 20).start, 499);
    // A trace that begins on its reflection's flat top starts at sample 0.
    Trace top(3000, 11000);
    for (int j = 30; j < 3000; ++j)
        top[static_cast<size_t>(j)] = static_cast<unsigned short>(14000 + j / 10);
    EXPECT_EQ(dravik::enhanced::findLaunch(dravik::enhanced::Levels(view(top)), 20).start, 0);
}

// Generated links of several pulse widths and rates: every event found within 3 samples of its
// onset, splice losses within 0.03 dB, the end last, nothing else.
TEST(EnhancedAnalysis, FindsAndMeasuresTheEventsOfGeneratedLinks)
{
    struct Case {
        int pulse;
        double rate, lengthM, endReflection;
        std::vector<tracegen::EventSpec> events;
    } cases[] = {
        {10, 100, 3000, 12, {{700, 0.3, 0}, {1400, 0.5, 6}, {2200, 0.15, 0}}},
        {100, 50, 12000, 0, {{2500, 0.2, 0}, {5000, 0.4, 4}, {7500, 0.12, 0}, {9800, 0.3, 0}}},
        {1000, 25, 40000, 10, {{9000, 0.3, 0}, {20000, 0.5, 3}, {31000, 0.1, 0}}},
        {1000, 200, 30000, 0, {{8000, 0.25, 0}, {16000, 0.35, 5}, {24000, 0.2, 0}}},
        // Long pulses: transitions of hundreds to thousands of samples. A lone splice far out
        // tells the receiver's time constant poorly, the drop at the end well: both are placed
        // by the time constant they give together.
        {10000, 50, 60000, 8, {{15000, 0.3, 0}, {30000, 0.2, 0}, {45000, 0.4, 3}}},
        {10000, 50, 80000, 0, {{50000, 0.16, 0}}},
        {5000, 400, 70000, 0, {{43000, 0.27, 0}}},
    };
    for (const Case& c : cases) {
        tracegen::TraceSpec spec;
        spec.wavelengthNm = 1550;
        spec.pulseWidthNs = c.pulse;
        spec.sampleRateMHz = c.rate;
        spec.fibreLengthM = c.lengthM;
        spec.endReflectionDb = c.endReflection;
        spec.events = c.events;
        spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(c.pulse);
        spec.seed = 7;
        const tracegen::Trace t = tracegen::generate(spec);
        const Dravik_Result r = analyse(spec, t.samples);
        SCOPED_TRACE(std::to_string(c.pulse) + " ns, " + std::to_string(static_cast<int>(c.rate)) + " MHz\n" + describe(r));
        expectValidRecord(r, static_cast<int>(t.samples.size()));
        ASSERT_EQ(r.count, static_cast<int>(t.events.size()));
        EXPECT_EQ(r.index[0], 0);
        for (size_t k = 1; k < t.events.size(); ++k) {
            const tracegen::TrueEvent& e = t.events[k];
            EXPECT_LE(std::abs(r.index[k] - e.index), 3) << "true event at " << e.index;
            EXPECT_EQ(r.type[k], e.reflective ? 1 : 0) << "true event at " << e.index;
            if (!e.reflective && !e.isEnd) {
                EXPECT_NEAR(r.loss[k], e.lossDb, 0.03) << "true event at " << e.index;
            }
        }
        // Sections: the generator's attenuation.
        EXPECT_NEAR(r.attenuation[1], t.attenuationDbKm, 0.02);
    }
}

// The loss threshold decides over small steps; the reflection threshold over small reflections.
TEST(EnhancedAnalysis, ThresholdsDecideOverSmallEvents)
{
    tracegen::TraceSpec spec;
    spec.pulseWidthNs = 100;
    spec.sampleRateMHz = 50;
    spec.fibreLengthM = 10000;
    spec.events = {{3000, 0.08, 0}, {6000, 0.0, 0.6}};
    spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(100);
    const tracegen::Trace t = tracegen::generate(spec);
    const int splice = t.events[1].index, reflection = t.events[2].index;
    struct Case {
        float loss, reflection;
        bool splice, reflective;
    } cases[] = {{0, 0, true, true}, {0.1f, 0, false, true}, {0, 1.0f, true, false}, {0.1f, 1.0f, false, false}};
    for (const Case& c : cases) {
        const Dravik_Result r = analyse(spec, t.samples, c.loss, c.reflection);
        SCOPED_TRACE(std::to_string(c.loss) + " / " + std::to_string(c.reflection) + "\n" + describe(r));
        expectValidRecord(r, static_cast<int>(t.samples.size()));
        const int s = nearest(r, splice), m = nearest(r, reflection);
        EXPECT_EQ(s >= 0 && std::abs(r.index[s] - splice) <= 3, c.splice);
        EXPECT_EQ(m >= 0 && std::abs(r.index[m] - reflection) <= 3 && r.type[m] == 1, c.reflective);
    }
}

// A loss of the end threshold or more ends the fibre; below it the analysis goes on.
TEST(EnhancedAnalysis, EndThresholdDecidesWhereTheFibreEnds)
{
    tracegen::TraceSpec spec;
    spec.pulseWidthNs = 100;
    spec.sampleRateMHz = 50;
    spec.fibreLengthM = 8000;
    spec.events = {{2000, 0.3, 0}, {4000, 4.0, 0}, {6000, 0.3, 0}};
    spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(100) - 8;
    const tracegen::Trace t = tracegen::generate(spec);
    struct Case {
        float endThreshold;
        int events;  // after the start
        int end;     // true event that is the end
    } cases[] = {{0, 2, 2}, {3.0f, 2, 2}, {5.0f, 4, 4}};
    for (const Case& c : cases) {
        const Dravik_Result r = analyse(spec, t.samples, 0, 0, c.endThreshold);
        SCOPED_TRACE(std::to_string(c.endThreshold) + "\n" + describe(r));
        expectValidRecord(r, static_cast<int>(t.samples.size()));
        ASSERT_EQ(r.count, c.events + 1);
        EXPECT_LE(std::abs(r.index[r.count - 1] - t.events[static_cast<size_t>(c.end)].index), 3);
    }
}

// An end reflection whose receiver recovers slowly: the end is the reflection, nothing of the
// tail is an event.
TEST(EnhancedAnalysis, TheEndIsNotPlacedOnAReflectionsTail)
{
    tracegen::TraceSpec spec;
    spec.pulseWidthNs = 100;
    spec.sampleRateMHz = 100;
    spec.fibreLengthM = 5000;
    spec.endReflectionDb = 15;
    spec.events = {{2000, 0.3, 0}};
    spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(100);
    tracegen::Trace t = tracegen::generate(spec);
    const int end = t.events.back().index;
    // The tail: from 1 dB below the backscatter, decaying by 1 dB per 150 samples to the floor
    // (3 dB down only some 300 samples behind the end).
    const int level = t.samples[static_cast<size_t>(end - 5)];
    for (size_t x = static_cast<size_t>(end) + 25; x < t.samples.size(); ++x) {
        const double below = 1000 + 20.0 * static_cast<double>(x - static_cast<size_t>(end) - 25) / 3;
        t.samples[x] = static_cast<unsigned short>(std::min<double>(t.samples[x], level + below));
    }
    const Dravik_Result r = analyse(spec, t.samples);
    SCOPED_TRACE(describe(r));
    expectValidRecord(r, static_cast<int>(t.samples.size()));
    ASSERT_EQ(r.count, 3);
    EXPECT_LE(std::abs(r.index[2] - end), 3);
    EXPECT_EQ(r.type[2], 1);
}

// A connector a few pulses before a non-reflective end: once the trace runs along the
// backscatter between them, the drop behind the connector is the end, not part of its dead zone.
TEST(EnhancedAnalysis, AConnectorJustBeforeTheEndStaysAnEvent)
{
    tracegen::TraceSpec spec;
    spec.pulseWidthNs = 1000;
    spec.sampleRateMHz = 50;
    spec.fibreLengthM = 10000;
    spec.endReflectionDb = 0;
    const double pulseM = 50 * 150.0 / (spec.refractiveIndex * spec.sampleRateMHz);
    spec.events = {{3000, 0.3, 0}, {spec.fibreLengthM - 5 * pulseM, 0.5, 8}};
    spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(1000);
    const tracegen::Trace t = tracegen::generate(spec);
    const Dravik_Result r = analyse(spec, t.samples);
    SCOPED_TRACE(describe(r));
    expectValidRecord(r, static_cast<int>(t.samples.size()));
    ASSERT_EQ(r.count, 4);
    EXPECT_LE(std::abs(r.index[2] - t.events[2].index), 3);
    EXPECT_EQ(r.type[2], 1);
    EXPECT_NEAR(r.loss[2], 0.5, 0.05);
    EXPECT_LE(std::abs(r.index[3] - t.events[3].index), 3);
}

// Short pulses: a splice shortly before an end whose onset the analysis may place a sample late
// keeps its loss (the backscatter line behind it must not take in the end's first samples).
TEST(EnhancedAnalysis, ASpliceJustBeforeASharpEndKeepsItsLoss)
{
    struct Case {
        int wavelength;
        double rate, lengthM, spliceM, spliceLoss, endReflection;
        unsigned seed;
    } cases[] = {{1310, 100, 1000, 842, 0.365, 5.3, 9}, {1550, 200, 2000, 1927, 0.357, 3.6, 14}};
    for (const Case& c : cases) {
        tracegen::TraceSpec spec;
        spec.wavelengthNm = c.wavelength;
        spec.pulseWidthNs = 10;
        spec.sampleRateMHz = c.rate;
        spec.fibreLengthM = c.lengthM;
        spec.endReflectionDb = c.endReflection;
        spec.events = {{c.lengthM / 5, 0.2, 0}, {c.spliceM, c.spliceLoss, 0}};
        spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(10);
        spec.seed = c.seed;
        const tracegen::Trace t = tracegen::generate(spec);
        const Dravik_Result r = analyse(spec, t.samples);
        SCOPED_TRACE(std::to_string(c.rate) + " MHz\n" + describe(r));
        expectValidRecord(r, static_cast<int>(t.samples.size()));
        const int k = nearest(r, t.events[2].index);
        ASSERT_GE(k, 0);
        EXPECT_LE(std::abs(r.index[k] - t.events[2].index), 3);
        EXPECT_NEAR(r.loss[k], c.spliceLoss, 0.03);
    }
}

// A reflection without loss at twice a stronger reflection's distance is its echo; with a loss
// it is an event.
TEST(EnhancedAnalysis, EchoesOfStrongReflectionsAreNotEvents)
{
    struct Case {
        double echoLoss;
        bool reported;
    } cases[] = {{0.0, false}, {0.4, true}};
    for (const Case& c : cases) {
        tracegen::TraceSpec spec;
        spec.pulseWidthNs = 100;
        spec.sampleRateMHz = 50;
        spec.fibreLengthM = 12000;
        spec.events = {{4000, 0.3, 12}, {8000, c.echoLoss, 2}};
        spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(100);
        const tracegen::Trace t = tracegen::generate(spec);
        const Dravik_Result r = analyse(spec, t.samples);
        SCOPED_TRACE(std::to_string(c.echoLoss) + "\n" + describe(r));
        expectValidRecord(r, static_cast<int>(t.samples.size()));
        const int echo = t.events[2].index;
        const int k = nearest(r, echo);
        EXPECT_EQ(k >= 0 && std::abs(r.index[k] - echo) <= 3, c.reported);
    }
}

#if defined(OTDR_HAVE_SORFILE)
// A real instrument file: the enhanced analysis finds the instrument's five key events again.
TEST(EnhancedAnalysis, FindsTheKeyEventsOfARealTrace)
{
    const std::string file = std::string(OTDR_FIXTURES) + "/sor/demo_ab.sor";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no fixtures";
    CSorFile reader;
    SORDATA d;
    ASSERT_EQ(reader.readSorFile(file, d), 1);
    const Trace s(d.dataSets.front().samples.begin(), d.dataSets.front().samples.end());
    const dravik::Params p{d.wavelength, d.pulseWidth, d.refractiveIndex, d.samplingRate, d.backscatterCoeff};
    const Dravik_Result r = dravik::enhanced::analyse(p, view(s), 0, 0, 0);
    SCOPED_TRACE(describe(r));
    expectValidRecord(r, static_cast<int>(s.size()));
    const int keys[] = {0, 2495, 4976, 7468, 9957};  // the file's key events on the samples
    ASSERT_EQ(r.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(std::abs(r.index[i] - keys[i]), 10) << i;
    EXPECT_EQ(r.type[2], 1);
    EXPECT_NEAR(r.loss[1], 0.209, 0.03);
    EXPECT_NEAR(r.loss[3], 0.149, 0.03);
}
#endif

} // namespace
