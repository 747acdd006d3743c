// otdrcli print FILE --pdf OUT [--analyze [--method standard|enhanced]] [--language ch|en|pt]
// Writes the one-page printout of a trace (the program's File > Print, with the print settings,
// display settings and language of the program's configuration) as a PDF file, without a display.
// --analyze runs the automatic event search first, with the configured analysis conditions and
// method (--method chooses another).
// A drawing command: its code is part of otdrcli-draw only (see Command.h).
#include "Command.h"

namespace {

// Kept outside the OTDRCLI_DRAWING block because the registration at the end of the file uses it
// in every build.
constexpr const char* kHelp =
    "The printout is the program's File > Print, with the print settings, display settings and\n"
    "language of its configuration; no display is needed.\n"
    "\n"
    "options:\n"
    "  --pdf OUT                  the PDF file to write\n"
    "  --analyze                  run the automatic event search first, with the configured conditions\n"
    "  --method NAME              standard or enhanced analysis for --analyze (default: the configured one)\n"
    "  --language LANG            ch, en or pt (default: the configured language)\n";

} // namespace

#ifdef OTDRCLI_DRAWING
#include "AnalysisRun.h"
#include "TraceInput.h"

#include "CliArgs.h"
#include "ConfigStore.h"
#include "DrawingApplication.h"
#include "LanguageOption.h"
#include "Dravik.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceAnalysis.h"
#include "TraceFile.h"
#include "TracePrinter.h"

#include <QString>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace {

constexpr const char* kUsage =
    "usage: otdrcli print FILE --pdf OUT [--analyze [--method standard|enhanced]] [--language ch|en|pt]\n";

// language stays -1 unless --language is given, which tells runPrint to load the configured
// language.
struct PrintOptions {
    std::string file;
    std::string pdf;
    bool analyze = false;
    std::optional<AnalysisMethod> method;  // the configured one when not given
    int language = -1;
};

// Checks run in order: parser errors, then the file count, then --pdf; so "a.sor b.sor" without
// --pdf reports the extra file first.
std::string parseArguments(const std::vector<std::string>& args, PrintOptions& o)
{
    CliArgs parser;
    parser.flag("--analyze", o.analyze)
        .option("--pdf", [&o](const std::string& v) { o.pdf = v; return std::string(); })
        .option("--method", [&o](const std::string& v) {
            // An unknown name leaves method empty, which turns into the error text for that name.
            o.method = parseAnalysisMethod(v);
            return o.method ? std::string() : badAnalysisMethodText(v);
        })
        .option("--language", [&o](const std::string& v) { return parseLanguageOption(v, o.language); });
    std::vector<std::string> files;
    if (std::string problem = parser.parse(args, files); !problem.empty())
        return problem;
    if (files.size() > 1)
        return "more than one file given";
    if (files.empty())
        return "no file given";
    o.file = files.front();
    if (o.pdf.empty())
        return "no output given (--pdf OUT)";
    return {};
}


int runPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    PrintOptions o;
    if (const std::string problem = parseArguments(args, o); !problem.empty()) {
        err << "otdrcli print: " << problem << '\n' << kUsage;
        return kExitUsage;
    }

    // The table is emptied and filled with the file in slot 0; record refers into it, so the table
    // must outlive every use of record.
    auto table = std::make_unique<TraceTable>();
    CEndDravik engine;
    TraceRecord* const read = readCommandTrace(*table, engine, o.file, err);
    if (!read)
        return kExitFailure;
    TraceRecord& record = *read;

    // Display settings come from the configuration before the language is chosen.
    loadDisplaySettings(configStore(), displaySettings());
    // --language overrides the configuration; otherwise the configured language option is loaded.
    if (o.language >= 0)
        setLanguage(o.language);
    else
        loadLanguageOption();
    // Must follow the language choice, as the report settings are loaded for currentLanguage().
    loadReportSettings(currentLanguage());

    if (o.analyze) {
        AnalysisSettings settings;
        loadAnalysisSettings(configStore(), settings);
        // Analysis parameters are derived from the record and the configured conditions; --method
        // replaces only the method.
        AutoSearchParameters params = autoSearchParametersFor(record, settings);
        if (o.method)
            params.method = *o.method;
        if (!runAutoSearch(record, engine, params)) {
            err << "otdrcli: " << o.file << ": the event analysis failed\n";
            return kExitFailure;
        }
    }

    // Created only after the trace is read and analysed, and held in app until return so it stays
    // alive while the PDF is written.
    const auto app = startDrawingApplication();
    QString error;
    // Writes slot 0 of the table, the slot readCommandTrace filled.
    if (!writeTracePdf(QString::fromStdString(o.pdf), *table, 0, &error)) {
        err << "otdrcli: " << error.toStdString() << '\n';
        return kExitFailure;
    }
    // On success the PDF path is printed on stdout.
    out << o.pdf << '\n';
    return kExitOk;
}

} // namespace

#endif

// Registered in every build; runPrint is passed through OTDRCLI_DRAWING_RUN because it exists only
// when OTDRCLI_DRAWING is defined.
OTDRCLI_COMMAND({"print", "FILE --pdf OUT [--analyze [--method standard|enhanced]] [--language ch|en|pt]",
                 "write the one-page printout of a SOR file (print settings of the configuration) as PDF",
                 kHelp, OTDRCLI_DRAWING_RUN(runPrint)})
