// otdrcli check FILE|FOLDER... [--criteria FILE] [limits] [--analyze [analysis options]] [batch options]
// Judges each trace against acceptance limits: a verdict per file, the events and link values
// beyond a limit named, and a summary line. Exit status 0 when every file passes, 3 when any
// fails, 1 when any could not be read or judged, 2 on bad arguments.
#include "AnalysisRun.h"
#include "Batch.h"
#include "CliArgs.h"
#include "Command.h"
#include "Criteria.h"
#include "SorInput.h"

#include "TraceRecord.h"

#include <climits>
#include <cmath>
#include <ostream>
#include <type_traits>

namespace {

// Unlike analyze, check has its own paragraph on inputs, since it writes tables by default and
// prints a summary line.
constexpr const char* kHelp =
    "Each argument is a SOR file or a folder, whose .sor files are read in natural order of their\n"
    "names. The limits come from a criteria file (sections [All] and one per wavelength in nm, e.g.\n"
    "[1550]) and from options, which win over the file. Common limits ship as Config/Criteria.ini\n"
    "in the program's data folder (/usr/share/otdr once installed).\n"
    "\n"
    "The events judged are those stored in the file (the instrument's, or as last saved), or with\n"
    "--analyze those the automatic analysis finds. The fibre runs from the start event (else from\n"
    "the start of the fibre in the file) to the first end event after it (else the last event).\n"
    "Non-reflective events count as splices and reflective ones as connectors; the start and end of\n"
    "the fibre and events outside it are not judged. Every section along the fibre is judged against\n"
    "the attenuation limit. The link loss is the file's end-to-end loss, or the cumulative loss at\n"
    "the end, or else the sum of the event and section losses. Reflectances are negative dB.\n"
    "\n"
    "The default output is a table per file and a summary line; with json, jsonl or csv the\n"
    "summary goes to standard error. Exit status: 0 every file passes, 3 any fails, 1 any could not\n"
    "be read or judged (over 3), 2 bad arguments.\n"
    "\n"
    "options:\n"
    "  --criteria FILE            limits from a criteria file\n"
    "  --max-splice-loss DB       largest loss of a non-reflective event\n"
    "  --max-connector-loss DB    largest loss of a reflective event\n"
    "  --max-reflectance DB       highest reflectance of a reflective event, e.g. -35\n"
    "  --max-link-loss DB         largest loss from the start to the end of the fibre\n"
    "  --max-attenuation DB/KM    largest attenuation of a fibre section\n"
    "  --length M                 expected fibre length in metres\n"
    "  --length-tolerance M|P%    largest deviation from it, in metres or percent\n"
    "  --analyze                  judge the events the automatic analysis finds\n" OTDRCLI_ANALYSIS_OPTIONS_HELP
        OTDRCLI_BATCH_OPTIONS_HELP;

// Sixteen columns: the file's verdict, length, link loss and link breaches repeat on each event
// row, followed by the event's fields, its verdict and breaches, and the error column that only
// runBatch fills.
const std::vector<std::string> kCsvColumns = {"file", "wavelength_nm", "pulse_width_ns", "file_verdict", "length_m",
    "link_loss_db", "link_breaches", "event", "code", "distance_m", "loss_db", "reflectance_db", "attenuation_db_km",
    "event_verdict", "event_breaches", "error"};

// The command's own options; the batch options live apart in BatchOptions. limits holds only what
// options gave and is laid over the criteria file's limits for each file.
struct CheckOptions {
    std::string criteriaFile;
    Limits limits;
    bool analyze = false;
    AnalysisOptions analysis;
};

// What one file gave the check.
struct CheckedTrace {
    int wavelengthNm = 0;
    int pulseWidthNs = 0;
    bool fromAnalysis = false;
    AnalysisMethod method = AnalysisMethod::Standard;  // of the analysis, when fromAnalysis
    std::vector<CheckedEvent> events;
    // The start of the fibre in the file, passed to judgeEvents; it stays 0 for events from the
    // analysis.
    double fibreStartM = 0;
    double linkLossDb = 0;   // the file's own end-to-end loss; 0 when it has none
};

// The key events of the file. The start is the event coded as start, or a first event at time 0.
std::string fileEvents(const std::string& path, CheckedTrace& t)
{
    // Fails with the reader's reason, or when the file stores no key events, in which case the
    // message points to --analyze.
    SORDATA d;
    if (std::string reason = readSorFile(path, d); !reason.empty())
        return reason;
    if (d.keyEvents.empty())
        return "the file holds no events (--analyze finds them)";
    t.wavelengthNm = d.wavelength;
    t.pulseWidthNs = d.pulseWidth;
    t.fibreStartM = sorEventDistance(d, 0);
    // The file stores these values in thousandths of a dB, hence the division: 1250 becomes 1.25
    // dB. Loss, reflectance and attenuation below are scaled the same way.
    t.linkLossDb = d.carried.eventSummary.endToEndLoss / 1000.0;
    bool startSeen = false;
    for (std::size_t i = 0; i < d.keyEvents.size(); ++i) {
        const SorKeyEvent& k = d.keyEvents[i];
        CheckedEvent e;
        e.code = k.eventCode;
        // The code's second character is its letter (S start, E end), and a code shorter than two
        // characters has none; a first character other than '0' marks the event as reflective.
        const char letter = k.eventCode.size() > 1 ? k.eventCode[1] : ' ';
        e.reflective = !k.eventCode.empty() && k.eventCode[0] != '0';
        // Only one event becomes the start: the first one coded S, or the event at index 0 when
        // its time is 0 or less, whichever comes first; later S events are not starts.
        e.start = !startSeen && (letter == 'S' || (i == 0 && k.propagationTime <= 0));
        startSeen = startSeen || e.start;
        e.end = letter == 'E';
        // Distances are kept as float, the type the analysed events use.
        e.distanceM = static_cast<float>(sorEventDistance(d, k.propagationTime));
        e.lossDb = k.eventLoss / 1000.0;
        // 0 and the smallest number are what instruments write for a reflectance not measured.
        if (k.reflectance != 0 && k.reflectance != INT32_MIN)
            e.reflectanceDb = k.reflectance / 1000.0;
        e.attenuationDbKm = k.attenuation / 1000.0;
        t.events.push_back(std::move(e));
    }
    return {};
}

// The events of the automatic analysis. It gives a reflectance as a positive number of dB
// (0: none), which the check takes as negative.
std::string analysedEvents(const std::string& path, const AnalysisSetup& setup, CheckedTrace& t)
{
    AutoSearchParameters used;
    std::string reason;
    // used receives the search parameters; only its method is kept, for the output.
    const TraceRecord* record = readAndAnalyse(path, setup, used, reason);
    if (!record)
        return reason;
    t.fromAnalysis = true;
    t.method = used.method;
    t.wavelengthNm = record->wavelengthNm;
    t.pulseWidthNs = record->pulseWidthNs;
    for (const EventItem& item : record->events) {
        CheckedEvent e;
        // The same one-character code as analyze writes; start and end come only from the code
        // letters, and fibreStartM and linkLossDb stay 0.
        e.code = std::string(1, item.codeLetter != 0 ? item.codeLetter : ' ');
        e.reflective = item.eventType != 0;
        e.start = item.codeLetter == 'S';
        e.end = item.codeLetter == 'E';
        e.distanceM = item.distance;
        e.lossDb = item.eventLoss;
        if (item.reflectance != 0)
            e.reflectanceDb = -std::fabs(item.reflectance);
        e.attenuationDbKm = item.attenuation;
        e.totalLossDb = item.totalLoss;
        t.events.push_back(std::move(e));
    }
    // An analysis without events is treated like an unreadable file.
    if (t.events.empty())
        return "the analysis found no events";
    return {};
}

// Values the program keeps as float (distances, the analysis's results) are written as the float
// they are, so that they read as in the other commands' output; the rest in full double precision.
template <typename Writer>
Writer& number(Writer& w, double value)
{
    // A value survives the float round trip only if it was a float or is exact in float: 0.5 is
    // written through the float overload, 0.1 through the double one.
    const auto single = static_cast<float>(value);
    const bool isFloat = static_cast<double>(single) == value;
    // JsonWriter takes a value through value() after key(), while CsvWriter takes it through
    // number().
    if constexpr (std::is_same_v<Writer, JsonWriter>)
        return isFloat ? w.value(single) : w.value(value);
    else
        return isFloat ? w.number(single) : w.number(value);
}

const char* verdictText(EventVerdict v)
{
    switch (v) {
    case EventVerdict::Pass: return "pass";
    case EventVerdict::Fail: return "fail";
    case EventVerdict::Start: return "start";
    case EventVerdict::End: return "end";
    case EventVerdict::Outside: return "outside";
    }
    // Empty text only for a value outside the five cases.
    return "";
}

// Names of the limits an event (0: the link) breaks, joined by ';'.
std::string breachNames(const Verdict& v, int event)
{
    // Keeps the order of v.breaches: two link breaches give "A;B", and an event without breaches
    // gives an empty string.
    std::string names;
    for (const Breach& b : v.breaches)
        if (b.event == event)
            names += (names.empty() ? "" : ";") + b.limit;
    return names;
}

// "connector loss 0.652 dB > 0.5 dB", "length 3.7392 km, 0.2392 km from 3.5 km (at most 0.05 km)"
std::string breachText(const Breach& b, const Limits& limits)
{
    // Length is shown in km with four decimals against the expected length and the allowed
    // deviation in metres, e.g. "<label> 3.7392 km, expected 3.5 km within 50 m"; other limits are
    // shown as value > allowed, in dB/km for attenuation and in dB otherwise.
    const std::string label = limitLabel(b.limit);
    if (b.limit == "length_m")
        return label + " " + fixedText(b.value / 1000.0, 4) + " km, expected " +
            shortestText(limits.expectedLengthM.value_or(0) / 1000.0) + " km within " + shortestText(b.allowed) + " m";
    const char* unit = b.limit == "max_attenuation_db_km" ? " dB/km" : " dB";
    return label + " " + fixedText(b.value, 3) + unit + " > " + shortestText(b.allowed) + unit;
}

void writeLimits(JsonWriter& j, const Limits& l)
{
    j.key("limits").beginObject();
    // A table of names and pointers keeps the keys in one fixed order; limits that are not set are
    // left out.
    const std::pair<const char*, const std::optional<double>*> values[] = {
        {"max_splice_loss_db", &l.maxSpliceLossDb}, {"max_connector_loss_db", &l.maxConnectorLossDb},
        {"max_reflectance_db", &l.maxReflectanceDb}, {"max_link_loss_db", &l.maxLinkLossDb},
        {"max_attenuation_db_km", &l.maxAttenuationDbKm}, {"expected_length_m", &l.expectedLengthM}};
    for (const auto& [name, value] : values)
        if (*value)
            j.field(name, **value);
    if (l.lengthTolerance)
        j.field(l.lengthTolerance->percent ? "length_tolerance_percent" : "length_tolerance_m", l.lengthTolerance->value);
    j.endObject();
}

std::string json(const BatchContext& context, const std::string& path, const CheckedTrace& t, const Limits& limits,
                 const Verdict& v)
{
    JsonWriter j = context.jsonWriter();
    j.beginObject();
    j.field("file", path);
    j.field("wavelength_nm", t.wavelengthNm);
    j.field("pulse_width_ns", t.pulseWidthNs);
    j.field("events_from", t.fromAnalysis ? "analysis" : "file");
    if (t.fromAnalysis)
        j.field("method", analysisMethodName(t.method));
    j.field("verdict", v.pass() ? "pass" : "fail");
    // Length and link loss come from the verdict, not from the trace.
    number(j.key("length_m"), v.lengthM);
    number(j.key("link_loss_db"), v.linkLossDb);
    writeLimits(j, limits);
    j.key("breaches").beginArray();
    for (const Breach& b : v.breaches) {
        j.beginObject();
        j.field("limit", b.limit);
        number(j.key("value"), b.value);
        number(j.key("allowed"), b.allowed);
        // Event numbers count from 1 in the event list, so b.event - 1 indexes t.events; a breach
        // with number 0 belongs to the link and is written without event fields.
        if (b.event > 0) {
            j.field("event", b.event);
            j.field("code", t.events[static_cast<std::size_t>(b.event - 1)].code);
            number(j.key("distance_m"), b.distanceM);
        }
        j.endObject();
    }
    j.endArray();
    j.endObject();
    return j.str();
}

std::string csv(const std::string& path, const CheckedTrace& t, const Verdict& v)
{
    CsvWriter c;
    // events is never empty here, since both readers refuse a trace without events; the link
    // breaches are computed once and repeated on every row.
    const std::string linkBreaches = breachNames(v, 0);
    for (std::size_t i = 0; i < t.events.size(); ++i) {
        const CheckedEvent& e = t.events[i];
        c.field(path).integer(t.wavelengthNm).integer(t.pulseWidthNs).field(v.pass() ? "pass" : "fail");
        number(number(c, v.lengthM), v.linkLossDb).field(linkBreaches);
        number(number(c.integer(static_cast<long long>(i + 1)).field(e.code), e.distanceM), e.lossDb);
        // An unmeasured reflectance leaves its column empty.
        if (e.reflectanceDb)
            number(c, *e.reflectanceDb);
        else
            c.empty();
        number(c, e.attenuationDbKm).field(verdictText(v.events[i])).field(breachNames(v, static_cast<int>(i + 1)));
        // The final empty field is the error column.
        c.empty().endRow();
    }
    return c.str();
}

std::string table(const std::string& path, const CheckedTrace& t, const Limits& limits, const Verdict& v)
{
    const std::string source =
        t.fromAnalysis ? std::string("events of the ") + analysisMethodName(t.method) + " analysis" : "events of the file";
    // The heading line gives the verdict, the source of the events, the fibre length in km and the
    // link loss.
    std::string text = "== " + path + ": " + (v.pass() ? "PASS" : "FAIL") + "\n   " + std::to_string(t.wavelengthNm) +
        " nm, " + std::to_string(t.pulseWidthNs) + " ns, " + source +
        "; fibre " + fixedText(v.lengthM / 1000.0, 4) + " km, link loss " + fixedText(v.linkLossDb, 3) + " dB\n";
    TextTable events({{"No."}, {"Code", false}, {"Distance (km)"}, {"Loss (dB)"}, {"Refl. (dB)"}, {"Atten. (dB/km)"},
                      {"Verdict", false}});
    for (std::size_t i = 0; i < t.events.size(); ++i) {
        const CheckedEvent& e = t.events[i];
        // An event that breaks limits shows "FAIL: " and each breach text, separated by commas, in
        // place of its plain verdict.
        std::string verdict = verdictText(v.events[i]);
        std::string reasons;
        for (const Breach& b : v.breaches)
            if (b.event == static_cast<int>(i + 1))
                reasons += (reasons.empty() ? "" : ", ") + breachText(b, limits);
        if (!reasons.empty())
            verdict = "FAIL: " + reasons;
        events.addRow({std::to_string(i + 1), e.code, fixedText(e.distanceM / 1000.0, 4), fixedText(e.lossDb, 3),
                       e.reflective && e.reflectanceDb ? fixedText(*e.reflectanceDb, 3) : "--",
                       fixedText(e.attenuationDbKm, 3), verdict});
    }
    text += events.render("   ");
    // Link breaches (event 0) go below the table, one line each.
    for (const Breach& b : v.breaches)
        if (b.event == 0)
            text += "   FAIL: " + breachText(b, limits) + "\n";
    return text;
}

// Every set of limits a file may be judged by names a tolerance with its expected length.
std::string checkLengthLimits(const Criteria& criteria, const Limits& options)
{
    // The All section and every wavelength section, each with the options laid over it, are the
    // sets a file can be judged by; checking them all before any file is read makes a missing
    // tolerance a usage error rather than one error per file.
    std::vector<Limits> sets = {criteria.all.overlaidWith(options)};
    for (const auto& [nm, limits] : criteria.byWavelength)
        sets.push_back(criteria.forWavelength(nm).overlaidWith(options));
    for (const Limits& l : sets)
        if (l.expectedLengthM && !l.lengthTolerance)
            return "an expected length needs a tolerance (--length-tolerance or LengthTolerance)";
    return {};
}

std::string parseArguments(const std::vector<std::string>& args, CheckOptions& o, BatchOptions& batch)
{
    CliArgs parser;
    // Any file name is accepted here; it is only read later by loadCriteria.
    parser.option("--criteria", [&o](const std::string& v) {
        o.criteriaFile = v;
        return std::string();
    });
    // Each limit option fills an optional in o.limits, and an unset one stays empty.
    parser.number("--max-splice-loss", o.limits.maxSpliceLossDb);
    parser.number("--max-connector-loss", o.limits.maxConnectorLossDb);
    parser.number("--max-reflectance", o.limits.maxReflectanceDb);
    parser.number("--max-link-loss", o.limits.maxLinkLossDb);
    parser.number("--max-attenuation", o.limits.maxAttenuationDbKm);
    parser.number("--length", o.limits.expectedLengthM);
    parser.option("--length-tolerance", [&o](const std::string& v) -> std::string {
        o.limits.lengthTolerance = parseLengthTolerance(v);
        // A value that parseLengthTolerance rejects leaves the tolerance empty and reports the
        // error.
        return o.limits.lengthTolerance ? std::string() : "option --length-tolerance needs metres or a percentage, not '" + v + "'";
    });
    parser.flag("--analyze", o.analyze);
    addAnalysisOptions(parser, o.analysis);
    addBatchOptions(parser, batch);
    if (std::string problem = parser.parse(args, batch.paths); !problem.empty())
        return problem;
    if (batch.paths.empty())
        return "no file given";
    return {};
}

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CheckOptions o;
    BatchOptions batch;
    // Table is check's default, set before parsing so that --format or --jsonl can replace it.
    batch.format = OutputFormat::Table;
    Criteria criteria;
    std::string problem = parseArguments(args, o, batch);
    // Each step runs only while no problem has been found, so the first one is reported: the
    // criteria file is loaded, then at least one limit is required, then every expected length
    // needs a tolerance.
    if (problem.empty() && !o.criteriaFile.empty())
        problem = loadCriteria(o.criteriaFile, criteria);
    if (problem.empty() && !criteria.any() && !o.limits.any())
        problem = "no limits given (--criteria FILE or a --max-... option)";
    if (problem.empty())
        problem = checkLengthLimits(criteria, o.limits);
    if (!problem.empty()) {
        err << "otdrcli check: " << problem << "\nusage: " << cliUsage(*findCliCommand("check")) << '\n';
        return kExitUsage;
    }

    const AnalysisSetup setup = o.analyze ? prepareAnalysis(o.analysis) : AnalysisSetup{};
    const BatchCounts counts = runBatch(batch, kCsvColumns,
        [&](const std::string& path, const BatchContext& context) -> FileEntry {
            CheckedTrace t;
            // fileEvents or analysedEvents fills t; a failure reason makes the file unreadable.
            if (std::string reason = o.analyze ? analysedEvents(path, setup, t) : fileEvents(path, t); !reason.empty())
                return FileEntry::unreadable(std::move(reason));
            // Limits are chosen per file by its wavelength, with the options on top; a wavelength
            // without any limit makes the file unreadable rather than letting it pass.
            const Limits limits = criteria.forWavelength(t.wavelengthNm).overlaidWith(o.limits);
            if (!limits.any())
                return FileEntry::unreadable("no limits for " + std::to_string(t.wavelengthNm) + " nm");
            const Verdict v = judgeEvents(t.events, limits, t.fibreStartM, t.linkLossDb);
            // A failed verdict becomes Rejected, which counts as fail and gives exit status 3
            // unless some file was unreadable.
            const auto status = v.pass() ? FileEntry::Status::Done : FileEntry::Status::Rejected;
            switch (context.format) {
            case OutputFormat::Csv: return {status, csv(path, t, v)};
            case OutputFormat::Table: return {status, table(path, t, limits, v)};
            default: return {status, json(context, path, t, limits, v)};
            }
        },
        out, err);

    // With json, jsonl or csv the summary goes to err, so out holds only the entries; with tables
    // it follows after a blank line, e.g. "checked 3 files: 2 pass, 1 fail, 0 not checked".
    std::ostream& summary = batch.format == OutputFormat::Table ? out : err;
    summary << (batch.format == OutputFormat::Table ? "\n" : "") << "checked " << counts.total()
            << (counts.total() == 1 ? " file: " : " files: ") << counts.done << " pass, " << counts.rejected
            << " fail, " << counts.unreadable << " not checked\n";
    return batchExitCode(counts);
}

} // namespace

// Registers the command under the name that runCheck looks up with findCliCommand for its usage
// line.
OTDRCLI_COMMAND({"check", "FILE|FOLDER... [--criteria FILE] [LIMITS] [OPTIONS]",
                 "judge SOR files against acceptance limits: a verdict per file and a summary", kHelp, &runCheck})
