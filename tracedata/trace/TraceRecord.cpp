/*
 * Converts between sample indices and distances, and moves events between a record's EventItem
 * vector and its fixed-size engine record. copyEventsToResult and syncEventsToResult fill the
 * engine record from the vector, and rebuildEventsFromResult and applyEngineResult rebuild the
 * vector from it. Every distance comes from sampleSpacingFor, so the two directions agree.
 */
#include "TraceRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// The speed of light as the trace-record code uses it (single-precision value of 299792458).
constexpr double kLightSpeedF = 299792448.0;
} // namespace

Dravik_Result initialDravikResult()
{
    Dravik_Result r;
    // Zeroing the whole struct clears every array and the count before valueB gets its non-zero
    // start value.
    std::memset(&r, 0, sizeof r);
    r.valueB = 10.0f;
    return r;
}

TraceRecord::TraceRecord() : result(initialDravikResult()) {}

float sampleSpacingFor(float sampleRateMHz, float refractiveIndex)
{
    const double rate = sampleRateMHz;
    const double index = refractiveIndex;
    // The negated tests also return 0 for a NaN rate or index. Example: 100 MHz and index 1.5 give
    // 299792448 / 3e8, about 0.9993 m per sample.
    if (!(rate > 0) || !(index > 0))
        return 0.0f;
    return static_cast<float>(kLightSpeedF / (2.0 * rate * index * 1000000.0));
}

void computeSampleSpacing(TraceRecord& record)
{
    record.sampleSpacing = sampleSpacingFor(record.sampleRateMHz, record.refractiveIndex);
}

float sampleDistance(const TraceRecord& record, std::int32_t sampleIndex)
{
    const double spacing = sampleSpacingFor(record.sampleRateMHz, record.refractiveIndex);
    return static_cast<float>(static_cast<double>(sampleIndex) * spacing);
}

std::int32_t nearestSample(const TraceRecord& record, double distance)
{
    const double spacing = sampleSpacingFor(record.sampleRateMHz, record.refractiveIndex);
    if (!(spacing > 0) || record.sampleCount == 0)
        return 0;
    const double x = std::round(distance / spacing);
    if (!(x > 0))
        return 0;  // before the first sample, or not a number
    // Clamping to the last valid sample, and to the int32 maximum, keeps the cast in range: at 1 m
    // spacing with 1000 samples, 2500 m gives 999.
    const double last = std::min<double>(static_cast<double>(record.sampleCount) - 1.0,
                                         std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(x, last));
}

void copyEventsToResult(const std::vector<EventItem>& events, std::size_t count, Dravik_Result& r)
{
    // Limiting the count by the request, the vector and DRAVIK_MAX_EVENTS keeps both events[i] and
    // the engine arrays in range.
    count = std::min({count, events.size(), static_cast<std::size_t>(DRAVIK_MAX_EVENTS)});
    r.count = static_cast<std::int32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const EventItem& e = events[i];
        r.type[i] = e.eventType;
        r.index[i] = e.sampleIndex;
        r.loss[i] = e.eventLoss;
        r.reflectance[i] = e.reflectance;
        r.attenuation[i] = e.attenuation;
        r.totalLoss[i] = e.totalLoss;
        r.code[i] = e.codeLetter;
        // These are assigned on every pass, so the record ends with the last copied event's
        // values.
        r.valueA = e.valueA;
        r.valueB = e.valueB;
    }
}

void syncEventsToResult(TraceRecord& record)
{
    // Emptying the record, rather than copying a cut-down list, keeps a former trace's events out
    // of the engine.
    if (!eventsEditable(record)) {
        record.result = initialDravikResult();
        return;
    }
    copyEventsToResult(record.events, record.events.size(), record.result);
}

bool eventsEditable(const TraceRecord& record)
{
    return record.events.size() <= static_cast<std::size_t>(DRAVIK_MAX_EVENTS);
}

void rebuildEventsFromResult(TraceRecord& record)
{
    const Dravik_Result& r = record.result;
    // A negative or oversized count from the engine is clamped, so the array reads stay in bounds.
    const int count = std::clamp(r.count, 0, DRAVIK_MAX_EVENTS);
    record.events.clear();
    record.events.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EventItem e;
        e.sampleIndex = r.index[i];
        e.eventType = r.type[i];
        // The distance is derived from the index and not taken from the engine, so each event
        // lands exactly on its sample.
        e.distance = sampleDistance(record, r.index[i]);
        e.eventLoss = r.loss[i];
        e.reflectance = r.reflectance[i];
        e.attenuation = r.attenuation[i];
        e.totalLoss = r.totalLoss[i];
        e.valueA = r.valueA;
        e.valueB = r.valueB;
        e.codeLetter = r.code[i];
        record.events.push_back(e);
    }
}

void applyEngineResult(TraceRecord& record, const Dravik_Result& result)
{
    record.result = result;
    rebuildEventsFromResult(record);
}
