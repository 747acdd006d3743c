// Edited SOR records saved and read back. The input is a file (or, when it does not read, the
// samples of a new record) followed by a script of edits to the values the program reads and
// writes. The writer either refuses with a reason or writes a file that reads back with every
// edited value (to the resolution of its field in the file) and everything else as it was, and
// that writes again as the same bytes.
#include "FuzzSupport.h"
#include "SorFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kScriptSize = 64;

bool hasBlock(const SORDATA& d, std::string_view name)
{
    return std::any_of(d.carried.blocks.begin(), d.carried.blocks.end(),
        [&](const SorBlock& b) { return b.interpreted && b.name == name; });
}

bool isNew(const SORDATA& d)
{
    return std::none_of(d.carried.blocks.begin(), d.carried.blocks.end(),
        [](const SorBlock& b) { return b.interpreted; });
}

// A new record, as the trace generator or a test builds one, with the data as its samples.
SORDATA newRecord(std::span<const std::uint8_t> data, FuzzedDataProvider& script)
{
    SORDATA d;
    d.carried.version = script.ConsumeBool() ? 1 : 2;
    SorDataSet set;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        set.samples.push_back(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));
    set.pointCount = static_cast<std::uint32_t>(set.samples.size());
    d.dataSets.push_back(std::move(set));
    d.pulseWidth = 100;
    d.wavelength = 1310;
    d.samplingRate = 50.0f;
    d.refractiveIndex = 1.4677f;
    d.range = 10000;
    d.backscatterCoeff = -79.4f;
    return d;
}

std::string someText(FuzzedDataProvider& in)
{
    return in.ConsumeRandomLengthString(24);
}

void editEvents(SORDATA& d, FuzzedDataProvider& in)
{
    auto& events = d.keyEvents;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        if (!events.empty())
            events.erase(events.begin() + in.ConsumeIntegralInRange<std::size_t>(0, events.size() - 1));
        break;
    case 1: {
        // An event made by the program: no carried extras.
        SorKeyEvent e;
        e.propagationTime = fuzz::pickInt<std::int32_t>(in, 48961);
        e.attenuation = fuzz::pickInt<std::int16_t>(in, 340);
        e.eventLoss = fuzz::pickInt<std::int16_t>(in, 120);
        e.reflectance = fuzz::pickInt<std::int32_t>(in, -45000);
        e.eventCode = in.ConsumeBool() ? "0A9999" : in.ConsumeBytesAsString(6);
        e.lossTechnique = "LS";
        events.insert(events.begin() + in.ConsumeIntegralInRange<std::size_t>(0, events.size()), e);
        break;
    }
    default:
        if (!events.empty()) {
            SorKeyEvent& e = events[in.ConsumeIntegralInRange<std::size_t>(0, events.size() - 1)];
            e.propagationTime = fuzz::pickInt(in, e.propagationTime);
            e.eventLoss = fuzz::pickInt(in, e.eventLoss);
            e.reflectance = fuzz::pickInt(in, e.reflectance);
            if (in.ConsumeBool() && e.eventCode.size() > 1)
                e.eventCode[1] = 'M';
        }
        break;
    }
}

void applyEdit(SORDATA& d, FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 13)) {
    case 0: {
        // The program's save: one data set of its samples.
        SorDataSet set = d.dataSets.empty() ? SorDataSet{} : d.dataSets.front();
        set.samples.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3000), 0x4000);
        set.pointCount = static_cast<std::uint32_t>(set.samples.size());
        set.scaleFactor = 1000;
        d.dataSets.assign(1, std::move(set));
        break;
    }
    case 1: d.refractiveIndex = fuzz::pickFloat(in, 1.4682f); break;
    case 2: d.pulseWidth = fuzz::pickInt(in, 1000); break;
    case 3: d.wavelength = fuzz::pickInt(in, 1550); break;
    case 4: d.samplingRate = fuzz::pickFloat(in, 25.0f); break;
    case 5: d.sampleSpacing = fuzz::pickFloat(in, d.sampleSpacing); break;
    case 6: d.range = fuzz::pickInt(in, 40000); break;
    case 7:
        d.lossThreshold = fuzz::pickFloat(in, 0.1f);
        d.reflectanceThreshold = fuzz::pickFloat(in, -50.0f);
        d.endThreshold = fuzz::pickFloat(in, 5.0f);
        d.backscatterCoeff = fuzz::pickFloat(in, -81.0f);
        break;
    case 8:
        d.timeStamp = fuzz::pickInt(in, 1767603600);
        d.averages = fuzz::pickInt(in, 1000u);
        break;
    case 9:
        d.userOffset = fuzz::pickInt(in, 700);
        d.acquisitionOffset = fuzz::pickInt(in, -200);
        break;
    case 10: editEvents(d, in); break;
    case 11:
        d.carried.genParams.cableId = someText(in);
        d.carried.genParams.comment = someText(in);
        d.carried.supParams.supplier = someText(in);
        break;
    case 12: d.carried.version = d.carried.version == 1 ? 2 : 1; break;
    default: d.groupIndex = fuzz::pickInt(in, 146820); break;
    }
}

void expectNear(double back, double wanted, double tolerance, const char* what)
{
    if (!(std::fabs(back - wanted) <= tolerance))
        fuzz::fail(std::string(what) + " reads back as " + std::to_string(back) + ", saved " + std::to_string(wanted));
}

// The edited values the file's fields can hold come back.
void checkReadBack(const SORDATA& saved, const SORDATA& back)
{
    // The writer re-encodes the values that differ from what the read derived.
    const SorValuesAsRead& was = saved.carried.asRead;
    fuzz::check(back.carried.version == saved.carried.version, "version");
    fuzz::check(back.dataSets == saved.dataSets, "data sets");
    fuzz::check(back.timeStamp == saved.timeStamp, "time stamp");
    fuzz::check(back.averages == saved.averages, "averages");
    fuzz::check(back.acquisitionOffset == saved.acquisitionOffset, "acquisition offset");
    fuzz::check(back.pulseWidth == saved.pulseWidth, "pulse width");
    // The range is held as a time and read in whole metres: exact while a time unit is at most a
    // metre, else within a unit (a tiny index); without an index (one that rounds to 0) it has no
    // length.
    if (back.groupIndex > 0) {
        const double metresPerUnit = 299792458.0 * 1e-10 / (back.groupIndex / 1e5);
        expectNear(back.range, saved.range, metresPerUnit > 1.0 ? metresPerUnit + 1.0 : 0.0, "range");
    }

    const bool genParams = isNew(saved) || hasBlock(saved, "GenParams");
    if (genParams) {
        fuzz::check(back.userOffset == saved.userOffset, "user offset");
        fuzz::check(back.wavelength == saved.wavelength, "wavelength");
        fuzz::check(back.carried.genParams.cableId == saved.carried.genParams.cableId, "cable ID");
        fuzz::check(back.carried.genParams.comment == saved.carried.genParams.comment, "comment");
    }
    if (isNew(saved) || hasBlock(saved, "SupParams"))
        fuzz::check(back.carried.supParams.supplier == saved.carried.supParams.supplier, "supplier");

    if (saved.refractiveIndex != was.refractiveIndex)
        expectNear(back.refractiveIndex, saved.refractiveIndex, 0.5e-5 + 1e-6 * saved.refractiveIndex, "refractive index");
    else if (saved.groupIndex != was.groupIndex)
        expectNear(back.groupIndex, saved.groupIndex, 0, "group index");
    if (saved.samplingRate != was.samplingRate && saved.samplingRate > 0) {
        // The file holds the time of 10 000 points, 5e7 / rate, in whole units.
        const double units = 5e7 / saved.samplingRate;
        expectNear(back.samplingRate, saved.samplingRate,
                   1e-6 * saved.samplingRate + (units > 1.0 ? saved.samplingRate * 0.5 / (units - 0.5) : saved.samplingRate),
                   "sampling rate");
    }
    if (saved.lossThreshold != was.lossThreshold)
        expectNear(back.lossThreshold, saved.lossThreshold, 0.0005 + 1e-6, "loss threshold");
    if (saved.reflectanceThreshold != was.reflectanceThreshold)
        expectNear(back.reflectanceThreshold, saved.reflectanceThreshold, 0.0005 + 1e-6, "reflectance threshold");
    if (saved.endThreshold != was.endThreshold)
        expectNear(back.endThreshold, saved.endThreshold, 0.0005 + 1e-6, "end-of-fibre threshold");
    if (saved.backscatterCoeff != was.backscatterCoeff)
        expectNear(back.backscatterCoeff, saved.backscatterCoeff, 0.05 + 1e-5, "backscatter coefficient");

    if (!saved.keyEvents.empty() || hasBlock(saved, "KeyEvents")) {
        fuzz::check(back.keyEvents.size() == saved.keyEvents.size(), "number of events");
        for (std::size_t i = 0; i < saved.keyEvents.size(); ++i) {
            const SorKeyEvent& s = saved.keyEvents[i];
            const SorKeyEvent& b = back.keyEvents[i];
            fuzz::check(b.propagationTime == s.propagationTime && b.attenuation == s.attenuation
                    && b.eventLoss == s.eventLoss && b.reflectance == s.reflectance
                    && b.eventCode == s.eventCode && b.lossTechnique == s.lossTechnique,
                "an event reads back different");
            fuzz::check(b.further.has_value(), "an event reads back without its extras");
            if (s.further) {
                fuzz::check(b.further->number == s.further->number && b.further->comment == s.further->comment,
                    "an event's number or comment");
                if (saved.carried.version == 2)
                    fuzz::check(b.further->markers == s.further->markers, "an event's markers");
            } else {
                fuzz::check(b.further->number == i + 1 && b.further->comment.empty(),
                    "a new event is not numbered by its position");
                if (saved.carried.version == 2)
                    fuzz::check(std::all_of(b.further->markers.begin(), b.further->markers.end(),
                                    [&](std::int32_t m) { return m == s.propagationTime; }),
                        "a new event's markers are not at its time");
            }
        }
    }
    // Blocks the program does not interpret, and bytes beyond the blocks, are kept.
    auto opaque = [](const SORDATA& d) {
        std::vector<SorBlock> blocks;
        for (const SorBlock& b : d.carried.blocks)
            if (!b.interpreted)
                blocks.push_back(b);
        return blocks;
    };
    fuzz::check(opaque(back) == opaque(saved), "an opaque block changed");
    fuzz::check(back.carried.trailingBytes == saved.carried.trailingBytes, "trailing bytes changed");
    fuzz::check(back.carried.mapExtra == saved.carried.mapExtra, "map bytes changed");
    if (saved.carried.mapRevision)
        fuzz::check(back.carried.mapRevision == saved.carried.mapRevision, "map revision changed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const fuzz::ScriptedInput input = fuzz::splitScript(bytes, size, kScriptSize);
    FuzzedDataProvider script(input.script.data(), input.script.size());

    SORDATA d;
    if (!parseSor(input.data, d))
        d = newRecord(input.data.first(std::min<std::size_t>(input.data.size(), 8192)), script);
    const int edits = script.ConsumeIntegralInRange<int>(1, 6);
    for (int i = 0; i < edits; ++i)
        applyEdit(d, script);

    std::vector<std::uint8_t> out;
    const SorStatus written = serializeSor(d, out);
    if (!written) {
        fuzz::check(written.code == SorError::InvalidData && !written.message.empty(),
            "a refused save gives no reason");
        return 0;
    }
    SORDATA back;
    const SorStatus read = parseSor(out, back);
    if (d.dataSets.empty()) {
        // A record without trace data writes a file that says so when read.
        fuzz::check(read.code == SorError::Malformed, "a file without data sets reads");
        return 0;
    }
    if (!read)
        fuzz::fail("a saved record does not read: " + read.message);
    checkReadBack(d, back);

    // What was read back writes as the same bytes.
    std::vector<std::uint8_t> again;
    fuzz::check(static_cast<bool>(serializeSor(back, again)), "a record read back cannot be written");
    fuzz::check(again == out, "a record read back writes different bytes");
    return 0;
}
