/*
 * Turns command-line options into analysis conditions and runs one file through them.
 * addAnalysisOptions() registers the overrides. prepareAnalysis() loads the shipped conditions
 * once, or built-in values when the shipped file is missing, and folds in the thresholds.
 * readAndAnalyse() reads a trace, derives its search parameters from the settings, and applies the
 * remaining overrides before running the search.
 */
#include "AnalysisRun.h"

#include "CliArgs.h"
#include "TraceInput.h"

#include "ConfigStore.h"
#include "Dravik.h"
#include "TraceTable.h"

#include <filesystem>
#include <memory>

void addAnalysisOptions(CliArgs& args, AnalysisOptions& options)
{
    args.number("--loss-threshold", options.lossThreshold);
    args.number("--reflection-threshold", options.reflectionThreshold);
    args.number("--backscatter", options.backscatter);
    args.number("--index", options.refractiveIndex);
    // An empty returned text accepts the value; otherwise it is the error for an unknown name.
    args.option("--method", [&options](const std::string& value) {
        options.method = parseAnalysisMethod(value);
        return options.method ? std::string() : badAnalysisMethodText(value);
    });
}

const char* analysisMethodName(AnalysisMethod method)
{
    return method == AnalysisMethod::Enhanced ? "enhanced" : "standard";
}

// Compares exactly with both names, so "Enhanced" or " standard" gives nullopt.
std::optional<AnalysisMethod> parseAnalysisMethod(std::string_view name)
{
    for (const AnalysisMethod method : {AnalysisMethod::Standard, AnalysisMethod::Enhanced})
        if (name == analysisMethodName(method))
            return method;
    return std::nullopt;
}

std::string badAnalysisMethodText(const std::string& value)
{
    return "option --method needs standard or enhanced, not '" + value + "'";
}

AnalysisSetup prepareAnalysis(const AnalysisOptions& options)
{
    AnalysisSetup setup;
    setup.options = options;
    AnalysisSettings& s = setup.settings;
    const ConfigStore store(shippedConfigDir());
    std::error_code ec;
    // A missing file, or an error while checking for it, selects the built-in values.
    if (std::filesystem::is_regular_file(store.configFilePath(), ec)) {
        loadAnalysisSettings(store, s);
        setup.source = store.configFilePath();
    } else {
        s.BendTH = 0;
        s.ReflectTH = 0;
        s.Termial = 0;
        s.BackScatter = -79.44f;
        s.BackScatter1550 = -79.0f;
        s.BackScatter1625 = -79.0f;
        s.Refraction = 1.4677f;
        s.Refraction1550 = 1.4682f;
        s.Refraction1625 = 1.4685f;
        s.Method = AnalysisSettings::kStandardAnalysis;
        setup.source = "built-in";
    }
    // Only the thresholds are folded in here. Method, backscatter and index are applied in
    // readAndAnalyse() after the trace's own parameters are known.
    if (options.lossThreshold)
        s.BendTH = static_cast<float>(*options.lossThreshold);
    if (options.reflectionThreshold)
        s.ReflectTH = static_cast<float>(*options.reflectionThreshold);
    return setup;
}

TraceRecord* readAndAnalyse(const std::string& path, const AnalysisSetup& setup, AutoSearchParameters& used,
                            std::string& reason)
{
    // One table per thread, reused file after file: a table is large to set up.
    thread_local const std::unique_ptr<TraceTable> table = std::make_unique<TraceTable>();
    CEndDravik engine;
    TraceRecord* const record = readCommandTrace(*table, engine, path, reason);
    if (!record)
        return nullptr;

    // The parameters come from the record and settings first, so the overrides below replace them.
    used = autoSearchParametersFor(*record, setup.settings);
    if (setup.options.method)
        used.method = *setup.options.method;
    if (setup.options.backscatter)
        used.backscatterDb = static_cast<float>(*setup.options.backscatter);
    // An index given here stands for the setting: one of 0 or below means the trace's own.
    if (setup.options.refractiveIndex)
        used.refractiveIndex =
            *setup.options.refractiveIndex > 0 ? static_cast<float>(*setup.options.refractiveIndex) : record->refractiveIndex;

    // A failed search gives nullptr with a fixed reason.
    if (!runAutoSearch(*record, engine, used)) {
        reason = "the event analysis failed";
        return nullptr;
    }
    return record;
}
