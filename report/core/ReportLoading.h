#pragma once

// Loading the report's chosen files into the trace table, without widgets: the master-event step
// loads the first eight, every preview, print and export all of them, in the order of the choice.
// A file that cannot be read is left out and the next one takes its place; each load returns the
// files it left out and why, so that the caller can name them in one message. Also the two
// configuration writes of the wizard: the fibre numbers of the file page and the report folder.

#include "TraceFile.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

class ConfigStore;
class TraceTable;
struct ReportSettings;

namespace reportfiles {

// Traces the master-event step shows.
inline constexpr std::size_t kMasterStepTraces = 8;

struct LeftOutFile {
    std::string name;
    TraceReadStatus reason = TraceReadStatus::FileError;
    std::string detail;  // the file reader's own description, when it gave one
};

struct LoadOutcome {
    int loaded = 0;
    std::vector<LeftOutFile> leftOut;
};

// Loads the first `limit` names, in order, each from `folder` into the lowest free slot.
LoadOutcome loadChosenFiles(TraceTable& table, const std::string& folder, const std::vector<std::string>& names,
                            std::size_t limit = std::numeric_limits<std::size_t>::max());

// Before a preview, print or export: empties the table, then loads every chosen file (nothing
// when none is chosen).
LoadOutcome reloadChosenFiles(TraceTable& table, const std::string& folder, const std::vector<std::string>& names);

// The message naming the files a load left out, one line each with its reason, in the current
// language; empty when none was left out.
std::string leftOutMessage(const std::vector<LeftOutFile>& leftOut);

// NEXT on the file page: "NumberOfFiber" and "StartOfFiberNo" become the decimal texts of their
// integer values (an empty or non-numeric text becomes "0").
void rewriteFiberNumbers(ReportSettings& report);

// Leaving the wizard: the report folder goes to "Folder1" of the sections "RepLayWaveLay",
// "RepLayWaveLay_EN" and "RepLayWaveLay_PT", in one write.
bool writeReportFolder(const ConfigStore& store, const std::string& folder);

} // namespace reportfiles
