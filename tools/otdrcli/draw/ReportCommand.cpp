// otdrcli report [--per-page 1|2|4|6|8] [--summary] [--language ch|en|pt] [--pdf OUT] [--xlsx OUT]
//                FILE...|FOLDER
// Writes the report of the program's report wizard (one block per trace, 1 to 8 a page, or the
// summary) for the traces named, as a PDF file of its pages, an xlsx workbook from the shipped
// Excel templates, or both, without a display. A folder stands for its SOR files in the order the
// wizard's file selection lists them. Files that cannot be read are named on stderr and left out;
// the report of the others is still written.
// A drawing command: its code is part of otdrcli-draw only (see Command.h).
#include "Command.h"

namespace {

constexpr const char* kHelp =
    "The pages are those of the program's report wizard, with the print settings, display settings,\n"
    "report texts and language of its configuration; no display is needed. The workbook is the one of\n"
    "the wizard's Excel button: the shipped template's sheet of the layout once per page, each trace's\n"
    "texts, picture and event table at the cells of the language's cell map. The traces are reported in\n"
    "the order given; a folder gives its SOR files in natural order (\"F2\" before \"F10\"). A file\n"
    "that cannot be read is named on stderr and left out, the others are still reported, and the\n"
    "exit code is 1; so it is when a file could not be written (an older file of that name stays).\n"
    "\n"
    "options:\n"
    "  --pdf OUT                  the PDF file to write\n"
    "  --xlsx OUT                 the xlsx workbook to write (\".xlsx\" is added to a name without it,\n"
    "                             \".xls\" becomes \".xlsx\"); --pdf, --xlsx or both\n"
    "  --per-page N               traces per page: 1, 2, 4, 6 or 8 (default: the configured layout)\n"
    "  --summary                  the summary page (heading and items of the configuration) instead\n"
    "                             of the trace pages; as many pages (sheets) as the trace pages\n"
    "                             would have\n"
    "  --language LANG            ch, en or pt (default: the configured language)\n";

} // namespace

#ifdef OTDRCLI_DRAWING
#include "CliArgs.h"
#include "ConfigStore.h"
#include "DrawingApplication.h"
#include "LanguageOption.h"
#include "ReportPrinter.h"
#include "XlsxReportRequest.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceFile.h"
#include "TraceFolder.h"
#include "TraceTable.h"

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

constexpr const char* kUsage =
    "usage: otdrcli report [--per-page 1|2|4|6|8] [--summary] [--language ch|en|pt] [--pdf OUT] [--xlsx OUT]\n"
    "                      FILE...|FOLDER\n";

struct ReportOptions {
    std::vector<std::string> inputs;
    std::string pdf;
    std::string xlsx;
    int waveList = -1;  // layout code; -1 keeps the configured one
    bool summary = false;
    int language = -1;
};

// The layout code of a number of traces per page; -1 for any other number.
int layoutCodeOf(const std::string& perPage)
{
    static const char* const kPerPage[] = {"1", "2", "4", "6", "8"};
    for (int code = 0; code < 5; ++code)
        if (perPage == kPerPage[code])
            return code;
    return -1;
}

std::string parseArguments(const std::vector<std::string>& args, ReportOptions& o)
{
    CliArgs parser;
    parser.flag("--summary", o.summary)
        .option("--pdf", [&o](const std::string& v) { o.pdf = v; return std::string(); })
        .option("--xlsx", [&o](const std::string& v) { o.xlsx = v; return std::string(); })
        .option("--per-page", [&o](const std::string& v) {
            o.waveList = layoutCodeOf(v);
            return o.waveList < 0 ? "traces per page must be 1, 2, 4, 6 or 8, not '" + v + "'" : std::string();
        })
        .option("--language", [&o](const std::string& v) { return parseLanguageOption(v, o.language); });
    if (std::string problem = parser.parse(args, o.inputs); !problem.empty())
        return problem;
    if (o.inputs.empty())
        return "no file or folder given";
    if (o.pdf.empty() && o.xlsx.empty())
        return "no output given (--pdf OUT, --xlsx OUT or both)";
    return {};
}

// A report file: its folder and its name, joined only when it is read.
struct ReportFile {
    std::string folder, name;
};

// The files of the inputs in order: a folder's SOR files in natural order, a file as named. An
// input that yields no file is reported on err. Returns false when one did.
bool collectFiles(const std::vector<std::string>& inputs, std::vector<ReportFile>& files, std::ostream& err)
{
    namespace fs = std::filesystem;
    bool all = true;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            std::string error;
            const std::vector<std::string> names = listSorFiles(input, &error);
            if (!error.empty() || names.empty()) {
                err << "otdrcli: " << input << ": " << (error.empty() ? "no SOR files in this folder" : error) << '\n';
                all = false;
            }
            for (const std::string& name : names)
                files.push_back({input, name});
            continue;
        }
        const fs::path path(input);
        files.push_back({path.parent_path().string(), path.filename().string()});
    }
    return all;
}

// Why a report file was left out.
std::string reasonOf(const TraceReadResult& result)
{
    switch (result.status) {
    case TraceReadStatus::NoFreeSlot:
        return "left out: a report holds at most " + std::to_string(TRACE_SLOT_COUNT) + " traces";
    case TraceReadStatus::AlreadyLoaded:
        return "left out: named twice";
    default:
        return result.detail.empty() ? "not a readable SOR file" : result.detail;
    }
}


int runReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    ReportOptions o;
    if (const std::string problem = parseArguments(args, o); !problem.empty()) {
        err << "otdrcli report: " << problem << '\n' << kUsage;
        return kExitUsage;
    }

    std::vector<ReportFile> files;
    bool allRead = collectFiles(o.inputs, files, err);
    auto table = std::make_unique<TraceTable>();
    for (const ReportFile& f : files) {
        TraceReadResult result;
        const std::string shown = f.folder.empty() ? f.name : (std::filesystem::path(f.folder) / f.name).string();
        if (loadReportTrace(*table, f.folder, f.name, &result) == 0 || !result.loaded()) {
            err << "otdrcli: " << shown << ": " << reasonOf(result) << '\n';
            allRead = false;
        }
    }
    if (table->loadedCount == 0) {
        err << "otdrcli: no trace could be read; no report written\n";
        return kExitFailure;
    }

    loadDisplaySettings(configStore(), displaySettings());
    if (o.language >= 0)
        setLanguage(o.language);
    else
        loadLanguageOption();
    loadReportSettings(currentLanguage());
    ReportSettings& report = reportSettings();
    report.Print = o.summary ? "0" : "1";
    if (o.waveList >= 0)
        report.WaveList = std::to_string(o.waveList);

    const auto app = startDrawingApplication();
    bool allWritten = true;
    if (!o.pdf.empty()) {
        QString error;
        if (writeReportPdf(QString::fromStdString(o.pdf), *table, report, {}, &error)) {
            out << o.pdf << '\n';
        } else {
            err << "otdrcli: " << error.toStdString() << '\n';
            allWritten = false;
        }
    }
    if (!o.xlsx.empty()) {
        const xlsxreport::ReportResult result =
            xlsxreport::writeXlsxReport(xlsxexport::xlsxReportRequest(*table, report, o.xlsx));
        if (result.ok) {
            out << result.savedPath << '\n';
        } else {
            err << "otdrcli: " << result.message << '\n';
            allWritten = false;
        }
    }
    return allRead && allWritten ? kExitOk : kExitFailure;
}

} // namespace

#endif

OTDRCLI_COMMAND({"report",
                 "[--per-page 1|2|4|6|8] [--summary] [--language ch|en|pt] [--pdf OUT] [--xlsx OUT] FILE...|FOLDER",
                 "write the report of SOR files or a folder (1 to 8 traces a page, or the summary) as PDF or xlsx",
                 kHelp, OTDRCLI_DRAWING_RUN(runReport)})
