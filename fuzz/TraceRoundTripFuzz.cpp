// A trace opened, analysed, edited, saved and opened again, as the program does it. The input is
// a SOR file followed by a script: whether and with which analysis to search, then up to four
// added or deleted events. Checks: every event stays on its sample and keeps its distance within
// one unit of the file's time through the first save, and nothing moves at all in later ones.
#include "FuzzSupport.h"
#include "TraceFile.h"

#include <cmath>

namespace {

constexpr std::size_t kScriptSize = 32;
constexpr double kLightSpeed = 299792458.0;

TraceRecord open(SORDATA data, CEndDravik& engine)
{
    TraceRecord r;
    loadFromSor(r, engine, std::move(data));
    syncEventsToResult(r);
    computeSampleSpacing(r);
    return r;
}

void analyse(TraceRecord& r, CEndDravik& engine, FuzzedDataProvider& in)
{
    const fuzz::AnalysisCall call = fuzz::kAnalyses[in.ConsumeIntegralInRange<std::size_t>(0, fuzz::kAnalysisCount - 1)];
    const float loss = fuzz::pickFloat(in, 0.0f);
    const float reflection = fuzz::pickFloat(in, 0.0f);
    const float index = fuzz::pickFloat(in, r.refractiveIndex);
    const Dravik_Result result = (engine.*call)(r.wavelengthNm, r.pulseWidthNs, r.sampleData(),
        static_cast<int>(r.sampleCount), 2.08, 2.08, loss, reflection, 3.0f, r.backscatterCoeff,
        r.sampleRateMHz, index > 0 ? index : r.refractiveIndex, 0);
    applyEngineResult(r, result);
}

// The waveform view's add and delete buttons.
void edit(TraceRecord& r, CEndDravik& engine, FuzzedDataProvider& in)
{
    const int n = static_cast<int>(r.sampleCount);
    if (in.ConsumeBool()) {
        if (r.events.empty())
            return;
        const int at = in.ConsumeIntegralInRange<int>(0, n > 0 ? n - 1 : 0);
        applyEngineResult(r, engine.insertEvent(at, r.wavelengthNm, r.pulseWidthNs, r.sampleData(), n, r.result,
                                                r.refractiveIndex, r.sampleRateMHz, r.backscatterCoeff));
    } else {
        const int which = in.ConsumeIntegralInRange<int>(0, r.result.count > 0 ? r.result.count : 0);
        applyEngineResult(r, engine.deleteEvent(which, r.wavelengthNm, r.pulseWidthNs, r.sampleData(), n, r.result,
                                                r.refractiveIndex, r.sampleRateMHz, r.backscatterCoeff));
    }
}

// Whether the file can hold this event's place: a few time units per sample, a time well inside
// the file's 32-bit field with the offsets, and a distance whose single-precision value still
// resolves a time unit.
bool resolvable(const TraceRecord& r, const SORDATA& data, const EventItem& e)
{
    if (!(r.refractiveIndex > 0) || !std::isfinite(e.distance))
        return false;
    const double unitMetres = kLightSpeed * 1e-10 / r.refractiveIndex;
    const double unitsPerSample = sampleSpacingFor(r.sampleRateMHz, r.refractiveIndex) / unitMetres;
    const double time = std::fabs(static_cast<double>(e.distance)) / unitMetres;
    const double stored = time + std::fabs(static_cast<double>(data.userOffset))
        + std::fabs(static_cast<double>(data.acquisitionOffset));
    return unitsPerSample >= 4.0 && time * 1.2e-7 < 0.25 && stored < 2.0e9;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const fuzz::ScriptedInput input = fuzz::splitScript(bytes, size, kScriptSize);
    FuzzedDataProvider script(input.script.data(), input.script.size());
    SORDATA data;
    if (!parseSor(input.data, data) || data.dataSets.front().samples.empty())
        return 0;

    CEndDravik engine;
    TraceRecord r = open(data, engine);
    if (script.ConsumeBool())
        analyse(r, engine, script);
    const int edits = script.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < edits; ++i)
        edit(r, engine, script);

    const std::vector<EventItem> before = r.events;
    std::vector<EventItem> previous;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SORDATA saved = *r.sourceData;
        storeToSor(saved, r);
        std::vector<std::uint8_t> file;
        if (!serializeSor(saved, file))
            return 0;  // a failed save is reported to the user; nothing to reopen
        SORDATA reread;
        const SorStatus status = parseSor(file, reread);
        if (!status)
            fuzz::fail("a saved trace does not open: " + status.message);
        const std::vector<EventItem> last = r.events;
        r = open(std::move(reread), engine);
        fuzz::check(r.events.size() == before.size(), "the number of events changed");
        for (std::size_t i = 0; i < before.size(); ++i) {
            const EventItem& was = last[i];
            const EventItem& now = r.events[i];
            fuzz::check(now.eventType == was.eventType, "an event's type changed");
            fuzz::check(now.codeLetter == was.codeLetter || (cycle == 1 && was.codeLetter == 0 && now.codeLetter == ' '),
                "an event's code letter changed");
            if (!resolvable(r, saved, before[i]))
                continue;
            const std::string at = " of event " + std::to_string(i) + " in cycle " + std::to_string(cycle);
            if (now.sampleIndex != before[i].sampleIndex)
                fuzz::fail("sample " + std::to_string(before[i].sampleIndex) + " became "
                    + std::to_string(now.sampleIndex) + at);
            // Half a time unit for the rounding of the time, and the single-precision distance.
            const double unitMetres = kLightSpeed * 1e-10 / r.refractiveIndex;
            const double tolerance = 0.5 * unitMetres + 1.2e-7 * std::fabs(static_cast<double>(before[i].distance));
            if (!(std::fabs(static_cast<double>(now.distance) - before[i].distance) <= tolerance))
                fuzz::fail("distance " + std::to_string(before[i].distance) + " became "
                    + std::to_string(now.distance) + at);
            if (cycle > 1 && now.distance != was.distance)
                fuzz::fail("the distance still moves" + at);
        }
    }
    return 0;
}
