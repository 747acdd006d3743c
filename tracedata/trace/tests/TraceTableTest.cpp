/*
 * Checks the trace record helpers and the trace table's slot bookkeeping. The record tests cover a
 * fresh record's defaults, sample spacing, copying events into the engine record, and rebuilding
 * events from one. The table tests cover colour lookup, closing traces (later slots shift down and
 * are recoloured), case-insensitive path matching, out-of-range slot moves and emptying the table.
 * The helpers give every event field, sample count and palette entry a value derived from its
 * index, so each test can tell which item ended up where.
 */
#include "TraceTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Every field is a simple function of i, so a test can recompute the expected value of any copied
// field; event 0 is the only one coded 'S'.
EventItem makeEvent(int i)
{
    EventItem e;
    e.sampleIndex = 100 * i;
    e.eventType = i % 2;
    e.distance = 10.0f * i;
    e.eventLoss = 0.1f * i;
    e.reflectance = 40.0f + i;
    e.attenuation = 0.2f;
    e.totalLoss = 0.5f * i;
    e.valueA = static_cast<float>(i);
    e.valueB = 2.0f * i;
    e.codeLetter = i == 0 ? 'S' : 'F';
    return e;
}

// Fills slots 0..n-1 as a successful read does, each trace marked by its sample count.
void loadTraces(TraceTable& t, int n)
{
    // The sample count 1000 + i marks which trace sits in a slot after slots are moved;
    // currentTrace ends at n - 1, the last one loaded.
    for (int i = 0; i < n; ++i) {
        TraceSlot& s = t.traceSlots[static_cast<std::size_t>(i)];
        s.loaded = 1;
        s.fileName = "t" + std::to_string(i) + ".sor";
        s.filePath = "/data/T" + std::to_string(i) + ".SOR";
        s.record->sampleCount = static_cast<std::uint32_t>(1000 + i);
        ++t.loadedCount;
        // The colour is looked up after loadedCount is incremented, so trace i gets
        // traceColourFor(i + 1), the same rule the removal test expects for traces that shift
        // down.
        s.record->colour = t.traceColourFor(t.loadedCount);
        t.currentTrace = i;
    }
}

TraceTable& freshTable()
{
    // Static, so the returned reference stays valid after return; each call destroys the previous
    // table, so a reference from an earlier call must not be used after the next one.
    static std::unique_ptr<TraceTable> table;
    table = std::make_unique<TraceTable>();
    // Palette entries 0x100 + i are all different, so a colour compared in a test shows which
    // palette index traceColourFor chose.
    for (int i = 0; i < MAX_OPEN_TRACES; ++i)
        table->traceColours[static_cast<std::size_t>(i)] = 0x100u + static_cast<std::uint32_t>(i);
    return *table;
}

} // namespace

TEST(TraceRecord, FreshRecordIsEmptyBlueWithInitialEngineRecord)
{
    TraceRecord r;
    EXPECT_TRUE(r.samples.empty());
    EXPECT_EQ(r.sampleCount, 0u);
    EXPECT_EQ(r.colour, 0xFF0000u);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.result.count, 0);
    EXPECT_EQ(r.result.valueB, 10.0f);
    EXPECT_EQ(r.result.valueA, 0.0f);
    // The initial engine record differs from an all-zero one only in valueB, which is 10 (checked
    // just above).
    Dravik_Result zero = initialDravikResult();
    zero.valueB = 0;
    Dravik_Result allZero;
    std::memset(&allZero, 0, sizeof allZero);
    EXPECT_EQ(std::memcmp(&zero, &allZero, sizeof zero), 0);
}

TEST(TraceRecord, SampleSpacingUsesSinglePrecisionLightSpeed)
{
    TraceRecord r;
    r.sampleRateMHz = 50;
    r.refractiveIndex = 1.4685f;
    computeSampleSpacing(r);
    // One-way metres per sample: c / n / rate / 2, with c in single precision (299792448). For 50
    // MHz and n 1.4685 that is 299792448 / 1.4685 / 50e6 * 0.5 ≈ 2.04149 m.
    EXPECT_FLOAT_EQ(r.sampleSpacing, 2.0414875f);

    r.sampleRateMHz = 0;  // a file without a rate gives no spacing rather than infinity
    computeSampleSpacing(r);
    EXPECT_EQ(r.sampleSpacing, 0.0f);
}

TEST(TraceRecord, SyncCopiesUpTo100EventsAndEmptiesTheRecordBeyond)
{
    TraceRecord r;
    for (int i = 0; i < 100; ++i)
        r.events.push_back(makeEvent(i));
    syncEventsToResult(r);
    ASSERT_EQ(r.result.count, 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.result.index[i], 100 * i);
        EXPECT_EQ(r.result.type[i], i % 2);
        EXPECT_FLOAT_EQ(r.result.loss[i], 0.1f * i);
        EXPECT_FLOAT_EQ(r.result.reflectance[i], 40.0f + i);
        EXPECT_FLOAT_EQ(r.result.attenuation[i], 0.2f);
        EXPECT_FLOAT_EQ(r.result.totalLoss[i], 0.5f * i);
        EXPECT_EQ(r.result.code[i], i == 0 ? 'S' : 'F');
    }
    // The record-wide values are those of the last event.
    EXPECT_EQ(r.result.valueA, 99.0f);
    EXPECT_EQ(r.result.valueB, 198.0f);

    // Editable while the engine record holds every event of the trace.
    EXPECT_TRUE(eventsEditable(r));

    // 101 events (a file may list them) do not fit: the record no longer holds the 100 before,
    // which an edit through the engine would take for the trace's events.
    r.events.push_back(makeEvent(100));
    syncEventsToResult(r);
    EXPECT_EQ(r.result.count, 0);
    EXPECT_FALSE(eventsEditable(r));
}

TEST(TraceRecord, RebuildFromEngineRecordUsesTraceIndexAndRate)
{
    TraceRecord r;
    r.refractiveIndex = 1.5f;
    r.sampleRateMHz = 50;
    Dravik_Result res = initialDravikResult();
    res.count = 3;
    const int idx[3] = {0, 1000, 2500};
    const char codes[3] = {'S', 'F', 'E'};
    for (int i = 0; i < 3; ++i) {
        res.index[i] = idx[i];
        res.type[i] = i == 2;
        res.loss[i] = 0.3f * i;
        res.reflectance[i] = i == 2 ? 45.f : 0.f;
        res.attenuation[i] = 0.2f;
        res.totalLoss[i] = 1.0f * i;
        res.code[i] = codes[i];
    }
    res.valueA = 3.5f;
    r.events.push_back(makeEvent(9));  // replaced, not appended to
    applyEngineResult(r, res);

    ASSERT_EQ(r.events.size(), 3u);
    // Metres per sample for n 1.5 at 50 MHz: 299792448 / 1.5 / 50e6 * 0.5 ≈ 1.99862, so the event
    // at sample 1000 lies at about 1998.616 m (checked below).
    const float s = static_cast<float>(299792448.0 / 1.5 / 50 / 1000000.0 * 0.5);
    for (int i = 0; i < 3; ++i) {
        const EventItem& e = r.events[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.sampleIndex, idx[i]);
        EXPECT_EQ(e.eventType, i == 2 ? 1 : 0);
        EXPECT_FLOAT_EQ(e.distance, static_cast<float>(idx[i]) * s);
        EXPECT_FLOAT_EQ(e.eventLoss, 0.3f * i);
        EXPECT_FLOAT_EQ(e.totalLoss, 1.0f * i);
        // valueA and valueB on each event come from the record-wide values; valueB is still the
        // initial 10.
        EXPECT_EQ(e.valueA, 3.5f);
        EXPECT_EQ(e.valueB, 10.0f);
        EXPECT_EQ(e.codeLetter, codes[i]);
    }
    EXPECT_NEAR(r.events[1].distance, 1998.6163f, 0.001f);
    // The engine record kept on the trace becomes a byte-for-byte copy of the one applied.
    EXPECT_EQ(std::memcmp(&r.result, &res, sizeof res), 0);

    // A record-wide count outside 0..100 never reads beyond the arrays.
    res.count = 1000;
    applyEngineResult(r, res);
    // The count is held to 100, the size of the engine record's arrays.
    EXPECT_EQ(r.events.size(), 100u);
}

TEST(TraceTable, ColoursOutsideOneToEightGiveColourOne)
{
    TraceTable& t = freshTable();
    EXPECT_EQ(t.traceColourFor(1), 0x100u);
    EXPECT_EQ(t.traceColourFor(8), 0x107u);
    EXPECT_EQ(t.traceColourFor(0), 0x100u);
    EXPECT_EQ(t.traceColourFor(9), 0x100u);
    EXPECT_EQ(t.traceColourFor(-3), 0x100u);
}

TEST(TraceTable, StartsWithEmptySlotsEachHoldingARecord)
{
    TraceTable& t = freshTable();
    EXPECT_EQ(t.loadedCount, 0);
    EXPECT_EQ(t.currentTrace, 0);
    EXPECT_EQ(t.firstFreeSlot(), 0);
    // No record is current while nothing is loaded, even though currentTrace is 0.
    EXPECT_EQ(t.currentRecord(), nullptr);
    for (const TraceSlot& s : t.traceSlots) {
        ASSERT_NE(s.record, nullptr);
        EXPECT_EQ(s.loaded, 0);
    }
}

TEST(TraceTable, ClosingCurrentMiddleTraceMovesLaterOnesDownWithTheirNewColours)
{
    TraceTable& t = freshTable();
    loadTraces(t, 5);
    t.currentTrace = 2;
    t.removeCurrentTrace();

    EXPECT_EQ(t.loadedCount, 4);
    // Closing slot 2 makes the trace before it, slot 1, the current one.
    EXPECT_EQ(t.currentTrace, 1);
    const std::uint32_t expectedCounts[4] = {1000, 1001, 1003, 1004};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.traceSlots[static_cast<std::size_t>(i)].loaded, 1);
        EXPECT_EQ(t.record(i).sampleCount, expectedCounts[i]);
    }
    EXPECT_EQ(t.traceSlots[2].fileName, "t3.sor");
    EXPECT_EQ(t.traceSlots[3].filePath, "/data/T4.SOR");
    EXPECT_EQ(t.record(2).colour, t.traceColourFor(3));
    EXPECT_EQ(t.record(3).colour, t.traceColourFor(4));
    EXPECT_EQ(t.record(0).colour, t.traceColourFor(1));  // earlier traces keep theirs
    // The slot left behind is empty and has a fresh record.
    EXPECT_EQ(t.traceSlots[4].loaded, 0);
    EXPECT_TRUE(t.traceSlots[4].fileName.empty());
    EXPECT_EQ(t.record(4).sampleCount, 0u);
    EXPECT_EQ(t.record(4).colour, 0xFF0000u);
    EXPECT_EQ(t.firstFreeSlot(), 4);
    // The closed trace's path no longer counts as loaded.
    EXPECT_FALSE(t.isAlreadyLoaded("/data/T2.SOR"));
}

TEST(TraceTable, ClosingFirstAndOnlyTraces)
{
    TraceTable& t = freshTable();
    loadTraces(t, 3);
    t.currentTrace = 0;
    t.removeCurrentTrace();
    EXPECT_EQ(t.loadedCount, 2);
    // Closing slot 0 leaves slot 0 current, now holding the former second trace (count 1001).
    EXPECT_EQ(t.currentTrace, 0);
    EXPECT_EQ(t.record(0).sampleCount, 1001u);

    TraceTable& one = freshTable();
    loadTraces(one, 1);
    one.removeCurrentTrace();
    EXPECT_EQ(one.loadedCount, 0);
    EXPECT_EQ(one.currentTrace, 0);
    EXPECT_EQ(one.traceSlots[0].loaded, 0);
    one.removeCurrentTrace();  // nothing loaded: nothing happens
    EXPECT_EQ(one.loadedCount, 0);
}

TEST(TraceTable, AlreadyLoadedComparesPathsOfLoadedTracesIgnoringCase)
{
    TraceTable& t = freshTable();
    loadTraces(t, 2);
    EXPECT_TRUE(t.isAlreadyLoaded("/data/t1.sor"));
    EXPECT_TRUE(t.isAlreadyLoaded("/DATA/T0.SOR"));
    EXPECT_FALSE(t.isAlreadyLoaded("/data/t2.sor"));
    // A whole-path match is needed; a matching prefix is not enough.
    EXPECT_FALSE(t.isAlreadyLoaded("/data/t1.sor.bak"));
}

TEST(TraceTable, MoveSlotIgnoresIndicesOutsideTheTable)
{
    TraceTable& t = freshTable();
    loadTraces(t, 1);
    t.moveSlot(TRACE_SLOT_COUNT, 0);
    t.moveSlot(0, -1);
    EXPECT_EQ(t.traceSlots[0].loaded, 1);
    // A move with either index out of range changes nothing.
    EXPECT_EQ(t.record(0).sampleCount, 1000u);
}

TEST(TraceTable, ClearAllEmptiesEverySlot)
{
    TraceTable& t = freshTable();
    loadTraces(t, 6);
    t.clearAllTraces();
    EXPECT_EQ(t.loadedCount, 0);
    EXPECT_EQ(t.currentTrace, 0);
    EXPECT_EQ(t.firstFreeSlot(), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.traceSlots[static_cast<std::size_t>(i)].loaded, 0);
        EXPECT_EQ(t.record(i).sampleCount, 0u);
    }
    EXPECT_FALSE(t.isAlreadyLoaded("/data/T0.SOR"));
}
