// otdrcli analyze FILE|FOLDER... [analysis options] [batch options]
// Reads each file into a trace record as the Open command does, runs the automatic event search
// with the analysis method and conditions for the trace's wavelength (the shipped defaults unless
// an option gives a value) and writes the parameters used and the events found.
#include "AnalysisRun.h"
#include "Batch.h"
#include "CliArgs.h"
#include "Command.h"

#include "TraceRecord.h"

#include <ostream>

namespace {

// The help text is assembled from the shared paragraphs on inputs, analysis options and batch
// options, so it lists the same options that runAnalyze registers.
constexpr const char* kHelp =
    OTDRCLI_BATCH_INPUTS_HELP
    "\n"
    "options:\n" OTDRCLI_ANALYSIS_OPTIONS_HELP OTDRCLI_BATCH_OPTIONS_HELP;

// Thirteen columns, matching the thirteen fields that each row of csv writes; runBatch fills the
// last one, error, only for a file it could not read, and leaves that row's other columns empty.
const std::vector<std::string> kCsvColumns = {"file", "wavelength_nm", "pulse_width_ns", "event", "index", "type",
    "code", "distance_m", "loss_db", "reflectance_db", "attenuation_db_km", "total_loss_db", "error"};

// One character for the code column: an event without a code letter gets a blank, so the column is
// never an empty field.
std::string codeText(const EventItem& e)
{
    return std::string(1, e.codeLetter != 0 ? e.codeLetter : ' ');
}

// The parameters object mixes the trace's own values with the conditions the search used, so
// trace_refractive_index (from the record) and refractive_index (from the search parameters)
// appear side by side and may differ.
std::string json(const BatchContext& context, const std::string& path, const AnalysisSetup& setup,
                 const TraceRecord& record, const AutoSearchParameters& params)
{
    JsonWriter j = context.jsonWriter();
    j.beginObject();
    j.field("file", path);
    j.key("parameters").beginObject();
    j.field("settings", setup.source);
    j.field("method", analysisMethodName(params.method));
    j.field("wavelength_nm", record.wavelengthNm);
    j.field("pulse_width_ns", record.pulseWidthNs);
    j.field("sample_count", record.sampleCount);
    j.field("sampling_rate_mhz", record.sampleRateMHz);
    j.field("sample_spacing_m", record.sampleSpacing);
    j.field("trace_refractive_index", record.refractiveIndex);
    j.field("loss_threshold_db", params.lossThresholdDb);
    j.field("reflection_threshold_db", params.reflectionThresholdDb);
    j.field("end_threshold_db", params.endThresholdDb);
    j.field("backscatter_db", params.backscatterDb);
    j.field("refractive_index", params.refractiveIndex);
    j.endObject();
    j.key("events").beginArray();
    for (const EventItem& e : record.events) {
        j.beginObject();
        j.field("index", e.sampleIndex);
        j.field("type", e.eventType);
        j.field("distance_m", e.distance);
        j.field("loss_db", e.eventLoss);
        j.field("reflectance_db", e.reflectance);
        j.field("attenuation_db_km", e.attenuation);
        j.field("total_loss_db", e.totalLoss);
        j.field("code", codeText(e));
        j.endObject();
    }
    j.endArray();
    j.endObject();
    return j.str();
}

// One row per event, numbered from 1 in list order; a trace without events still gets one row, so
// every file read appears in the CSV.
std::string csv(const std::string& path, const TraceRecord& record)
{
    CsvWriter c;
    int number = 0;
    for (const EventItem& e : record.events) {
        c.field(path).integer(record.wavelengthNm).integer(record.pulseWidthNs).integer(++number);
        c.integer(e.sampleIndex).integer(e.eventType).field(codeText(e)).number(e.distance).number(e.eventLoss);
        // The trailing empty() is the error column, which makes 13 fields in the row, the same
        // count as the header.
        c.number(e.reflectance).number(e.attenuation).number(e.totalLoss).empty().endRow();
    }
    // Three fields plus ten empty ones also make 13 fields, with every event column blank.
    if (record.events.empty())
        c.field(path).integer(record.wavelengthNm).integer(record.pulseWidthNs).empty(10).endRow();
    return c.str();
}

// The event table of the program's event table view: reflectance only for reflective events.
std::string table(const std::string& path, const TraceRecord& record, const AutoSearchParameters& params)
{
    std::string text = "== " + path + "\n   " + std::to_string(record.wavelengthNm) + " nm, " +
        std::to_string(record.pulseWidthNs) + " ns, " + analysisMethodName(params.method) + " analysis, " +
        std::to_string(record.events.size()) + " events\n";
    TextTable t({{"No."}, {"Code", false}, {"Distance (km)"}, {"Loss (dB)"}, {"Refl. (dB)"}, {"Atten. (dB/km)"},
                 {"Total (dB)"}});
    int number = 0;
    for (const EventItem& e : record.events)
        t.addRow({std::to_string(++number), codeText(e), fixedText(e.distance / 1000.0, 4), fixedText(e.eventLoss, 3),
                  e.eventType != 0 && e.reflectance != 0 ? fixedText(e.reflectance, 3) : "--",
                  fixedText(e.attenuation, 3), fixedText(e.totalLoss, 3)});
    return text + t.render("   ");
}

// Parses the options first and stops with the usage exit code before touching any file when the
// arguments are bad or no path is given; otherwise the exit status comes from batchExitCode over
// the per-file results.
int runAnalyze(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    AnalysisOptions analysis;
    BatchOptions batch;
    CliArgs parser;
    addAnalysisOptions(parser, analysis);
    addBatchOptions(parser, batch);
    std::string problem = parser.parse(args, batch.paths);
    if (problem.empty() && batch.paths.empty())
        problem = "no file given";
    if (!problem.empty()) {
        err << "otdrcli analyze: " << problem << "\nusage: " << cliUsage(*findCliCommand("analyze")) << '\n';
        return kExitUsage;
    }

    // The setup is prepared once and captured by reference, so every file, on whichever thread it
    // runs, is analysed with the same settings.
    const AnalysisSetup setup = prepareAnalysis(analysis);
    const BatchCounts counts = runBatch(batch, kCsvColumns,
        [&setup](const std::string& path, const BatchContext& context) -> FileEntry {
            AutoSearchParameters params;
            std::string reason;
            // params receives the search parameters used for this file, which the JSON and table
            // outputs report; a null record means the file could not be read or analysed, with the
            // cause in reason.
            const TraceRecord* record = readAndAnalyse(path, setup, params, reason);
            if (!record)
                return FileEntry::unreadable(reason);
            switch (context.format) {
            case OutputFormat::Csv: return {FileEntry::Status::Done, csv(path, *record)};
            case OutputFormat::Table: return {FileEntry::Status::Done, table(path, *record, params)};
            // Json and JsonLines both land here; context.jsonWriter() chooses indented or one-line
            // output.
            default: return {FileEntry::Status::Done, json(context, path, setup, *record, params)};
            }
        },
        out, err);
    return batchExitCode(counts);
}

} // namespace

// Registers the command under the name that runAnalyze looks up with findCliCommand for its usage
// line.
OTDRCLI_COMMAND({"analyze", "FILE|FOLDER... [OPTIONS]",
                 "find the events of SOR files with the automatic analysis and print them", kHelp, &runAnalyze})
