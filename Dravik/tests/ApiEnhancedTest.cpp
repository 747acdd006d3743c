// The enhanced analysis through the shared library, as the program calls it: its record works
// with the editing operations and the cumulative loss like that of the standard analysis.
#include "Dravik.h"
#include "TraceGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(ApiEnhanced, RecordOfTheEnhancedAnalysisWorksWithTheEditingOperations)
{
    tracegen::TraceSpec spec;
    spec.wavelengthNm = 1310;
    spec.pulseWidthNs = 100;
    spec.sampleRateMHz = 50;
    spec.fibreLengthM = 10000;
    spec.events = {{2500, 0.3, 0}, {5000, 0.5, 4.0}, {7500, 0.3, 0}};
    spec.launchLevelDb = tracegen::defaultNoiseFloorDb - tracegen::dynamicRangeDb(100);
    const tracegen::Trace t = tracegen::generate(spec);
    const std::vector<unsigned short>& s = t.samples;
    const int n = static_cast<int>(s.size());
    const float index = static_cast<float>(spec.refractiveIndex);

    CEndDravik engine;
    const Dravik_Result r = engine.dravik_enhanced(1310, 100, s.data(), n, 2.08, 2.08, 0, 0, 0, -79.44f, 50.0f, index, 0);
    ASSERT_EQ(r.count, 5);
    EXPECT_EQ(r.code[0], 'S');
    EXPECT_EQ(r.code[4], 'E');
    EXPECT_FLOAT_EQ(r.valueB, 10.0f);
    for (int i = 1; i < 5; ++i)
        EXPECT_LE(std::abs(r.index[i] - t.events[static_cast<size_t>(i)].index), 3) << i;
    EXPECT_GT(r.reflectance[2], 0.0f);  // the connector's reflectance, as a positive number of dB

    const Dravik_Result deleted = engine.deleteEvent(1, 1310, 100, s.data(), n, r, index, 50.0f, -79.44f);
    ASSERT_EQ(deleted.count, 4);
    EXPECT_EQ(deleted.index[1], r.index[2]);
    const Dravik_Result inserted = engine.insertEvent(r.index[1], 1310, 100, s.data(), n, deleted, index, 50.0f, -79.44f);
    ASSERT_EQ(inserted.count, 5);
    EXPECT_EQ(inserted.code[1], 'A');
    const Dravik_Result total = engine.Acount_Total_Loss(1310, 100, s.data(), n, r, index, 50.0f);
    EXPECT_EQ(total.count, r.count);
    EXPECT_GT(total.totalLoss[4], total.totalLoss[1]);

    // Unusable arguments give the initial record, as the standard analysis does.
    const Dravik_Result none = engine.dravik_enhanced(1310, 100, nullptr, n, 2.08, 2.08, 0, 0, 0, 0, 50.0f, index, 0);
    EXPECT_EQ(none.count, 0);
    const Dravik_Result noRate = engine.dravik_enhanced(1310, 100, s.data(), n, 2.08, 2.08, 0, 0, 0, 0, 0.0f, index, 0);
    EXPECT_EQ(noRate.count, 0);
}
