/*
 * Implements the public engine by packing each call's arguments into dravik::Params and a sample
 * view and handing them to the internal analysis and editing routines. Every editing entry point
 * checks the record's count, and the counted overloads also check the sample pointer, before
 * anything reads the record's arrays. The count-less overloads work out from the record's events
 * how many samples the caller's array must hold, then call their counted twins. The enhanced
 * analysis turns an allocation failure into the initial record instead of letting it escape.
 */
#include "Dravik.h"
#include "EngineInternal.h"
#include "EnhancedAnalysis.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace dravik {
// Zeroing every byte leaves count 0, so the record holds no events; only valueB gets its non-zero
// start value. The automatic analysis returns this when its arguments admit no analysis.
Dravik_Result initialRecord()
{
    Dravik_Result r;
    std::memset(&r, 0, sizeof r);
    r.valueB = 10.0f;
    return r;
}
} // namespace dravik

namespace {

// This guard keeps any loop bounded by count inside the 100-slot arrays.
bool validCount(const Dravik_Result& r) { return r.count >= 0 && r.count <= DRAVIK_MAX_EVENTS; }

// One past the furthest sample index that the events of r and `reach` samples behind them span;
// the number of samples the count-less operations take the caller's array to hold.
int impliedSampleCount(const Dravik_Result& r, int firstEvent, long long reach)
{
    // Starting below every valid index means a record with no events from firstEvent on yields 0,
    // so no sample is taken to exist.
    long long furthest = -1;
    for (int i = firstEvent; i < r.count; ++i)
        furthest = std::max<long long>(furthest, r.index[i]);
    if (furthest < 0)
        return 0;
    // The reach is added in 64 bits and capped at INT_MAX. Example: furthest event 2500, reach 50
    // gives 2550 samples.
    return static_cast<int>(std::min<long long>(furthest + reach, INT_MAX));
}

} // namespace

CEndDravik::CEndDravik() = default;
CEndDravik::~CEndDravik() = default;

Dravik_Result CEndDravik::dravik_arithmetic(int wavelengthNm, int pulseWidthNs, const unsigned short* samples,
                                           int sampleCount, double, double, float lossThresholdDb,
                                           float reflectionThresholdDb, float, float backscatterDb,
                                           float sampleRateMHz, float refractiveIndex, int positionHint)
{
    // Params stores the refractive index before the sampling frequency, so this call swaps the two
    // interface arguments into that order.
    const dravik::Params p{wavelengthNm, pulseWidthNs, refractiveIndex, sampleRateMHz, backscatterDb};
    return dravik::analyse(p, {samples, sampleCount}, lossThresholdDb, reflectionThresholdDb, positionHint);
}

Dravik_Result CEndDravik::dravik_enhanced(int wavelengthNm, int pulseWidthNs, const unsigned short* samples,
                                         int sampleCount, double, double, float lossThresholdDb,
                                         float reflectionThresholdDb, float endThresholdDb, float backscatterDb,
                                         float sampleRateMHz, float refractiveIndex, int)
{
    const dravik::Params p{wavelengthNm, pulseWidthNs, refractiveIndex, sampleRateMHz, backscatterDb};
    // Only std::bad_alloc is caught here; any other exception leaves the call.
    try {
        return dravik::enhanced::analyse(p, {samples, sampleCount}, lossThresholdDb, reflectionThresholdDb,
                                         endThresholdDb);
    } catch (const std::bad_alloc&) {
        return dravik::initialRecord();  // a trace too large for the working memory
    }
}

Dravik_Result CEndDravik::insertEvent(int sampleIndex, int wavelengthNm, int pulseWidthNs,
                                     const unsigned short* samples, int sampleCount, Dravik_Result record,
                                     float refractiveIndex, float sampleRateMHz, float backscatterDb)
{
    // An out-of-range count or a null array returns the caller's record untouched, as the
    // interface promises.
    if (!validCount(record) || samples == nullptr)
        return record;
    const dravik::Params p{wavelengthNm, pulseWidthNs, refractiveIndex, sampleRateMHz, backscatterDb};
    return dravik::addEvent(record, sampleIndex, p, {samples, sampleCount});
}

Dravik_Result CEndDravik::deleteEvent(int eventIndex, int wavelengthNm, int pulseWidthNs,
                                     const unsigned short* samples, Dravik_Result record, float refractiveIndex,
                                     float sampleRateMHz, float backscatterDb)
{
    if (!validCount(record))
        return record;
    const dravik::Params p{wavelengthNm, pulseWidthNs, refractiveIndex, sampleRateMHz, backscatterDb};
    // The reach behind the furthest event comes from measurementReach. The result is then treated
    // as a real sample count, so the counted overload bounds every read by it. A null array is
    // refused by that overload.
    const int implied = impliedSampleCount(record, 0, dravik::measurementReach(p));
    return deleteEvent(eventIndex, wavelengthNm, pulseWidthNs, samples, implied, record, refractiveIndex,
                       sampleRateMHz, backscatterDb);
}

Dravik_Result CEndDravik::deleteEvent(int eventIndex, int wavelengthNm, int pulseWidthNs,
                                     const unsigned short* samples, int sampleCount, Dravik_Result record,
                                     float refractiveIndex, float sampleRateMHz, float backscatterDb)
{
    if (!validCount(record) || samples == nullptr)
        return record;
    const dravik::Params p{wavelengthNm, pulseWidthNs, refractiveIndex, sampleRateMHz, backscatterDb};
    return dravik::removeEvent(record, eventIndex, p, {samples, sampleCount});
}

Dravik_Result CEndDravik::Acount_Total_Loss(int wavelengthNm, int pulseWidthNs, const unsigned short* samples,
                                           Dravik_Result record, float refractiveIndex, float sampleRateMHz)
{
    if (!validCount(record))
        return record;
    // Every read lies before an event after the start event.
    const int implied = impliedSampleCount(record, 1, 0);
    // Starting at event 1 with no reach makes the implied count the furthest event's index. The
    // start event alone therefore gives 0 samples.
    return Acount_Total_Loss(wavelengthNm, pulseWidthNs, samples, implied, record, refractiveIndex,
                             sampleRateMHz);
}

Dravik_Result CEndDravik::Acount_Total_Loss(int wavelengthNm, int pulseWidthNs, const unsigned short* samples,
                                           int sampleCount, Dravik_Result record, float refractiveIndex,
                                           float sampleRateMHz)
{
    if (!validCount(record) || samples == nullptr)
        return record;
    // The total-loss routine takes no backscatter argument, so 0 fills that field.
    const dravik::Params p{wavelengthNm, pulseWidthNs, refractiveIndex, sampleRateMHz, 0};
    return dravik::totalLoss(record, p, {samples, sampleCount});
}
