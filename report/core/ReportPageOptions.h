#pragma once

// The report kind and page layout of the wizard's first page, without widgets: what the page
// shows for the report settings in memory, and what each choice changes. The traces-per-page
// choice is written to the configuration store at once; the others reach it at exit.

#include <string>

class ConfigStore;
struct ReportSettings;

namespace reportoptions {

enum class Kind {
    Trace,    // one block per trace, 1 to 8 blocks a page ("Print" = "1")
    Summary,  // the summary page (any other "Print")
};

// Layout codes ("WaveList") 0..4 give 1, 2, 4, 6 and 8 traces per page; format codes
// ("ListFormat") 0..3 are and B-1.
inline constexpr int kTracesPerPageCodes = 5;
inline constexpr int kFormatCodes = 4;

// What the page shows: the kind, and the checked traces-per-page and format choices (-1 when the
// stored code is out of range, so that no choice is checked).
struct PageOptions {
    Kind kind = Kind::Summary;
    int tracesPerPage = -1;
    int format = -1;
    bool operator==(const PageOptions&) const = default;
};

// The page's state for the settings: the trace kind when "Print" is "1", else the
// summary kind; the codes of "WaveList" and "ListFormat" as integers (an empty text reads 0).
PageOptions pageOptionsOf(const ReportSettings& report);

// The preview's kind code for a kind: 0 trace report, 1 summary.
int previewKindOf(Kind kind);

// The choices of the page.
// The kind: "Print" = "1" for the trace report, "0" for the summary.
void chooseKind(ReportSettings& report, Kind kind);
// Traces per page: "WaveList" = the code, written at once to "RepLayWaveLay", the one section
// every language shares. Codes outside 0..4 are ignored.
void chooseTracesPerPage(ReportSettings& report, const ConfigStore& store, int code);
// The summary format: "ListFormat" = the code. Codes outside 0..3 are ignored.
void chooseFormat(ReportSettings& report, int code);

} // namespace reportoptions
