/*
 * Runs the engine's automatic event search on one trace record. The method picks one of two engine
 * members with a shared signature, the call gets the trace's samples and parameters along with the
 * search conditions, and only a call that returns without throwing updates the record through
 * applyEngineResult.
 */
#include "TraceAnalysis.h"

#include "Dravik.h"

#include <exception>

namespace {

// The engine's automatic analyses share one signature, so the method only picks the member.
using EngineAnalysis = Dravik_Result (CEndDravik::*)(int, int, const unsigned short*, int, double, double, float,
                                                     float, float, float, float, float, int);

EngineAnalysis engineAnalysis(AnalysisMethod method)
{
    // Enhanced selects dravik_enhanced; every other value selects dravik_arithmetic.
    return method == AnalysisMethod::Enhanced ? &CEndDravik::dravik_enhanced : &CEndDravik::dravik_arithmetic;
}

} // namespace

bool runAutoSearch(TraceRecord& record, CEndDravik& engine, const AutoSearchParameters& params)
{
    const float index = params.refractiveIndex > 0 ? params.refractiveIndex : record.refractiveIndex;
    const EngineAnalysis analyse = engineAnalysis(params.method);
    Dravik_Result result;
    try {
        result = (engine.*analyse)(record.wavelengthNm, record.pulseWidthNs, record.sampleData(),
                                   static_cast<int>(record.sampleCount), 2.08, 2.08, params.lossThresholdDb,
                                   params.reflectionThresholdDb, params.endThresholdDb, params.backscatterDb,
                                   record.sampleRateMHz, index, 0);
    } catch (const std::exception&) {
        // Any exception leaves the record untouched.
        return false;
    } catch (...) {
        return false;
    }
    applyEngineResult(record, result);
    return true;
}
