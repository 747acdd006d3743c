// The engine alone, every parameter free (NaN, infinities, negatives, any bit pattern). The input
// is the samples followed by a script of parameters and operations: an automatic analysis, then
// up to six added or deleted events and total-loss rounds on its record; or, now and then, those
// operations on a record made of the input's bytes. Checks every record returned.
#include "FuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kScriptSize = 64;

// Typical pulse widths and rates, the plain choice first (the seeds pick their own by index).
constexpr int kPulses[] = {100, 3, 5, 10, 20, 30, 50, 200, 275, 500, 1000, 2000, 5000, 10000, 20000};
constexpr float kRates[] = {50.0f, 12.5f, 25.0f, 100.0f, 200.0f, 320.0f, 400.0f, 500.0f};

struct Parameters {
    int wavelength = 1310;
    int pulse = 100;
    float rate = 50.0f;
    float index = 1.4677f;
    float backscatter = -79.4f;
};

Parameters pickParameters(FuzzedDataProvider& in)
{
    Parameters p;
    p.wavelength = fuzz::pickInt(in, 1310);
    p.pulse = fuzz::pickInt(in, kPulses[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPulses) - 1)]);
    p.rate = fuzz::pickFloat(in, kRates[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kRates) - 1)]);
    p.index = fuzz::pickFloat(in, 1.4677f);
    p.backscatter = fuzz::pickFloat(in, -79.4f);
    return p;
}

bool sameRecord(const Dravik_Result& a, const Dravik_Result& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything but the cumulative losses.
bool sameButTotalLoss(Dravik_Result a, Dravik_Result b)
{
    std::memset(a.totalLoss, 0, sizeof a.totalLoss);
    std::memset(b.totalLoss, 0, sizeof b.totalLoss);
    return sameRecord(a, b);
}

// Adds, deletes and total-loss rounds on a record. A refused request returns the record as
// given; an accepted one adds or removes exactly one event. With `valid` the record holds the
// engine's invariants before, so it must after.
void operate(CEndDravik& engine, Dravik_Result record, const std::vector<unsigned short>& samples,
             bool valid, FuzzedDataProvider& in)
{
    const int n = static_cast<int>(samples.size());
    const int operations = in.ConsumeIntegralInRange<int>(0, 6);
    for (int k = 0; k < operations; ++k) {
        const Parameters p = pickParameters(in);
        const int kind = in.ConsumeIntegralInRange<int>(0, 2);
        Dravik_Result out;
        if (kind == 0) {
            const int at = fuzz::pickInt(in, in.ConsumeIntegralInRange<int>(0, n > 0 ? n - 1 : 0));
            out = engine.insertEvent(at, p.wavelength, p.pulse, samples.data(), n, record, p.index, p.rate, p.backscatter);
            fuzz::check(sameRecord(out, record) || out.count == record.count + 1, "insertEvent changed a record it did not add to");
        } else if (kind == 1) {
            const int which = fuzz::pickInt(in, in.ConsumeIntegralInRange<int>(0, record.count > 0 ? record.count : 0));
            out = engine.deleteEvent(which, p.wavelength, p.pulse, samples.data(), n, record, p.index, p.rate, p.backscatter);
            fuzz::check(sameRecord(out, record) || out.count == record.count - 1, "deleteEvent changed a record it did not delete from");
        } else {
            out = engine.Acount_Total_Loss(p.wavelength, p.pulse, samples.data(), n, record, p.index, p.rate);
            fuzz::check(sameButTotalLoss(out, record), "Acount_Total_Loss changed more than the cumulative losses");
        }
        if (record.count < 0 || record.count > DRAVIK_MAX_EVENTS)
            fuzz::check(sameRecord(out, record), "a record with a count outside 0..100 came back changed");
        if (valid)
            fuzz::checkEngineRecord(out, n, true, kind == 0 ? "insertEvent" : kind == 1 ? "deleteEvent" : "Acount_Total_Loss");
        record = out;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const fuzz::ScriptedInput input = fuzz::splitScript(bytes, size, kScriptSize);
    FuzzedDataProvider script(input.script.data(), input.script.size());
    // An array of exactly the samples, so that any read beyond it is caught.
    std::vector<unsigned short> samples(input.data.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), input.data.data(), samples.size() * 2);
    CEndDravik engine;

    if (script.ConsumeIntegralInRange<int>(0, 7) == 7) {
        // A record of any bytes: nothing but memory safety and the refusal of bad counts holds.
        Dravik_Result record;
        std::memset(&record, 0, sizeof record);
        std::memcpy(&record, input.data.data(), std::min(sizeof record, input.data.size()));
        operate(engine, record, samples, false, script);
        return 0;
    }

    const Parameters p = pickParameters(script);
    const float loss = fuzz::pickFloat(script, 0.0f);
    const float reflection = fuzz::pickFloat(script, 0.0f);
    const float end = fuzz::pickFloat(script, 3.0f);
    const int hint = fuzz::pickInt(script, 0);
    const double ignored = fuzz::pickFloat(script, 2.08f);
    int count = static_cast<int>(samples.size());
    switch (script.ConsumeIntegralInRange<int>(0, 15)) {
    case 14: count = 0; break;
    case 15: count = -count - 1; break;
    default: break;
    }
    const fuzz::AnalysisCall call = fuzz::kAnalyses[script.ConsumeIntegralInRange<std::size_t>(0, fuzz::kAnalysisCount - 1)];
    const Dravik_Result record = (engine.*call)(p.wavelength, p.pulse, samples.data(), count, ignored, ignored,
                                                loss, reflection, end, p.backscatter, p.rate, p.index, hint);
    fuzz::checkEngineRecord(record, count, false, "automatic analysis");
    operate(engine, record, samples, true, script);
    return 0;
}
