// The automatic event search as the commands run it (analyze, check --analyze): the analysis
// conditions shipped with the program, the options that override them, and the reading and
// analysis of one file on any thread.
#pragma once

#include "Settings.h"
#include "TraceAnalysis.h"

#include <optional>
#include <string>
#include <string_view>

class CliArgs;
struct TraceRecord;

// Options that override the shipped analysis conditions.
struct AnalysisOptions {
    std::optional<double> lossThreshold;
    std::optional<double> reflectionThreshold;
    std::optional<double> backscatter;
    std::optional<double> refractiveIndex;
    std::optional<AnalysisMethod> method;
};

#define OTDRCLI_ANALYSIS_OPTIONS_HELP \
    "  --method NAME              standard or enhanced analysis (default: the shipped one)\n" \
    "  --loss-threshold DB        smallest event loss to find (0: automatic)\n" \
    "  --reflection-threshold DB  smallest reflection to find (0: automatic)\n" \
    "  --backscatter DB           backscatter coefficient (default: the shipped one for the wavelength)\n" \
    "  --index N                  refractive index (default: the shipped one; 0: the trace's own)\n"

void addAnalysisOptions(CliArgs& args, AnalysisOptions& options);

// "standard" or "enhanced", the names of --method.
const char* analysisMethodName(AnalysisMethod method);
// The method of a --method value; nullopt when it names none.
std::optional<AnalysisMethod> parseAnalysisMethod(std::string_view name);
// The error text of a --method value that names no method.
std::string badAnalysisMethodText(const std::string& value);

// The conditions of one run: read once, then shared by every file.
struct AnalysisSetup {
    AnalysisSettings settings;
    std::string source;       // the configuration file read, or "built-in"
    AnalysisOptions options;
};

// The shipped analysis conditions (the built-in values stand in when the shipped configuration
// file is missing), with the options' thresholds folded in.
AnalysisSetup prepareAnalysis(const AnalysisOptions& options);

// Reads the file as the Open command does and runs the automatic search on it, with the
// conditions for its wavelength. Uses a trace table and engine of the calling thread; the record
// stays valid until the thread's next call. On failure returns nullptr and sets `reason`.
TraceRecord* readAndAnalyse(const std::string& path, const AnalysisSetup& setup, AutoSearchParameters& used,
                            std::string& reason);
