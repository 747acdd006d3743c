// otdrcli info FILE|FOLDER... [batch options]: each file's measurement parameters, blocks and key
// events.
#include "Batch.h"
#include "CliArgs.h"
#include "Command.h"
#include "SorInput.h"

#include <ostream>

namespace {

// Starts from the shared batch help text and appends the info-specific lines and the batch option
// list.
constexpr const char* kHelp =
    OTDRCLI_BATCH_INPUTS_HELP
    "Event distances count along the samples, with the file's user and acquisition offsets.\n"
    "\n"
    "options:\n" OTDRCLI_BATCH_OPTIONS_HELP;

// Twelve columns; every row csv() writes must end with exactly this many fields.
const std::vector<std::string> kCsvColumns = {"file", "wavelength_nm", "pulse_width_ns", "event", "time",
    "distance_m", "loss_db", "reflectance_db", "attenuation_db_km", "code", "technique", "error"};

// Stored as float, as the trace record keeps event distances.
float eventDistance(const SORDATA& d, const SorKeyEvent& e)
{
    // Converts the double from sorEventDistance to float, matching the precision of distances kept
    // in the trace record.
    return static_cast<float>(sorEventDistance(d, e.propagationTime));
}

// Writes one JSON object per file; the scaled fields turn stored integers into units, e.g. a loss
// of 350 becomes 0.350 dB.
std::string json(const BatchContext& context, const std::string& path, const SORDATA& d)
{
    JsonWriter j = context.jsonWriter();
    j.beginObject();
    // In a single-file run the path is left out, as the object can only belong to that file.
    if (!context.single)
        j.field("file", path);
    j.field("version", d.carried.version);
    j.field("wavelength_nm", d.wavelength);
    j.field("pulse_width_ns", d.pulseWidth);
    j.field("sampling_rate_mhz", d.samplingRate);
    j.field("refractive_index", d.refractiveIndex);
    // The stored integer is divided by 10^5, so 146820 prints as 1.4682.
    j.field("group_index", d.groupIndex / 100000.0);
    // Reports 0 samples when the file has no data set rather than indexing an empty vector.
    j.field("sample_count", d.dataSets.empty() ? 0u : d.dataSets[0].pointCount);
    j.field("data_sets", d.dataSets.size());
    j.field("sample_spacing_m", d.sampleSpacing);
    j.field("length_m", d.length);
    j.field("range_m", d.range);
    j.field("averages", d.averages);
    j.field("timestamp", d.timeStamp);
    j.field("backscatter_db", d.backscatterCoeff);
    j.field("loss_threshold_db", d.lossThreshold);
    j.field("reflectance_threshold_db", d.reflectanceThreshold);
    j.field("end_threshold_db", d.endThreshold);
    j.key("blocks").beginArray();
    // "Map" is written by hand ahead of the names taken from carried.blocks.
    j.value("Map");
    for (const SorBlock& b : d.carried.blocks)
        j.value(b.name);
    j.endArray();
    // Prints false both when the file has no checksum and when it has one that does not match.
    j.field("checksum_ok", d.carried.hasChecksum && d.carried.checksumOk);
    j.field("user_offset", d.userOffset);
    j.field("acquisition_offset", d.acquisitionOffset);
    j.key("events").beginArray();
    for (const SorKeyEvent& e : d.keyEvents) {
        j.beginObject();
        j.field("time", e.propagationTime);
        j.field("distance_m", eventDistance(d, e));
        j.field("loss_db", e.eventLoss / 1000.0);
        j.field("reflectance_db", e.reflectance / 1000.0);
        j.field("attenuation_db_km", e.attenuation / 1000.0);
        j.field("code", e.eventCode);
        j.field("technique", e.lossTechnique);
        j.endObject();
    }
    j.endArray();
    j.endObject();
    return j.str();
}

std::string csv(const std::string& path, const SORDATA& d)
{
    CsvWriter c;
    int number = 0;
    for (const SorKeyEvent& e : d.keyEvents) {
        // Events are numbered from 1 in file order; the trailing empty() fills the error column.
        c.field(path).integer(d.wavelength).integer(d.pulseWidth).integer(++number).integer(e.propagationTime);
        c.number(eventDistance(d, e)).number(e.eventLoss / 1000.0).number(e.reflectance / 1000.0);
        c.number(e.attenuation / 1000.0).field(e.eventCode).field(e.lossTechnique).empty().endRow();
    }
    // A file without events still gets one row: 3 filled fields plus 9 empty ones make the 12
    // columns.
    if (d.keyEvents.empty())
        c.field(path).integer(d.wavelength).integer(d.pulseWidth).empty(9).endRow();
    return c.str();
}

// Renders a header line, a line of the non-empty texts, and an event table indented by three
// spaces.
std::string table(const std::string& path, const SORDATA& d)
{
    std::string text = "== " + path + "\n   " + std::to_string(d.wavelength) + " nm, " + std::to_string(d.pulseWidth) +
        " ns, " + fixedText(d.samplingRate, 3) + " MHz, index " + fixedText(d.refractiveIndex, 5) + ", " +
        std::to_string(d.dataSets.empty() ? 0u : d.dataSets[0].pointCount) + " samples, " +
        fixedText(d.length / 1000.0, 4) + " km, SOR version " + std::to_string(d.carried.version) + "\n";
    // The texts the technician fills in, those that are not empty.
    const SorGenParams& g = d.carried.genParams;
    const std::pair<const char*, const std::string*> texts[] = {{"cable", &g.cableId}, {"fibre", &g.fibreId},
        {"cable code", &g.cableCode}, {"location A", &g.originatingLocation}, {"location B", &g.terminatingLocation},
        {"operator", &g.operatorName}, {"comment", &g.comment}};
    std::string fields;
    for (const auto& [label, value] : texts)
        if (const std::string v = trimmed(*value); !v.empty())
            fields += (fields.empty() ? "" : ", ") + std::string(label) + ": " + v;
    if (!fields.empty())
        text += "   " + fields + "\n";

    TextTable t({{"No."}, {"Code", false}, {"Distance (km)"}, {"Loss (dB)"}, {"Refl. (dB)"}, {"Atten. (dB/km)"},
                 {"Method", false}});
    int number = 0;
    for (const SorKeyEvent& e : d.keyEvents) {
        // Reflectance is shown only when the event code's first character is not '0'; an empty
        // code counts as non-reflective and shows "--".
        const bool reflective = !e.eventCode.empty() && e.eventCode[0] != '0';
        // Distances are shown in km with 4 decimals, e.g. 1998.62 m prints as 1.9986.
        t.addRow({std::to_string(++number), e.eventCode, fixedText(eventDistance(d, e) / 1000.0, 4),
                  fixedText(e.eventLoss / 1000.0, 3), reflective ? fixedText(e.reflectance / 1000.0, 3) : "--",
                  fixedText(e.attenuation / 1000.0, 3), e.lossTechnique});
    }
    return text + t.render("   ");
}

int runInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    BatchOptions batch;
    CliArgs parser;
    addBatchOptions(parser, batch);
    std::string problem = parser.parse(args, batch.paths);
    // A parse error takes precedence; only a clean parse with no paths gives "no file given".
    if (problem.empty() && batch.paths.empty())
        problem = "no file given";
    if (!problem.empty()) {
        err << "otdrcli info: " << problem << "\nusage: " << cliUsage(*findCliCommand("info")) << '\n';
        return kExitUsage;
    }
    const BatchCounts counts = runBatch(batch, kCsvColumns,
        [](const std::string& path, const BatchContext& context) -> FileEntry {
            SORDATA d;
            // A read failure becomes an unreadable entry carrying the reason, so the batch goes on
            // with the next file.
            if (std::string reason = readSorFile(path, d); !reason.empty())
                return FileEntry::unreadable(std::move(reason));
            switch (context.format) {
            case OutputFormat::Csv: return {FileEntry::Status::Done, csv(path, d)};
            case OutputFormat::Table: return {FileEntry::Status::Done, table(path, d)};
            // Every format other than CSV and table falls through to JSON.
            default: return {FileEntry::Status::Done, json(context, path, d)};
            }
        },
        out, err);
    // The exit code comes from the counts of done and failed files that runBatch gathered.
    return batchExitCode(counts);
}

} // namespace

OTDRCLI_COMMAND({"info", "FILE|FOLDER... [OPTIONS]",
                 "print SOR files' parameters, blocks and events (JSON, CSV or tables)", kHelp, &runInfo})
