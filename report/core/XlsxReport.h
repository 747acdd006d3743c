#pragma once

// The report as an xlsx workbook, without widgets: the shipped template workbook of the report
// kind keeps the sheet of the chosen layout, copied once per page, and each trace's texts, event
// table and picture go to the cells its cell map names, 60 rows further down for every trace
// above it on the page. A last page with fewer traces prints only their blocks. The caller prepares
// the texts and the PNG pictures (or draws each picture when the report asks for it); one call
// writes the workbook or says why it could not, leaving the target as it was.

#include "TraceRecord.h"
#include "XlsxWorkbook.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xlsxreport {

enum class ReportKind { Trace, Summary };

// Rows between two trace blocks on a sheet.
inline constexpr int kBlockRows = 60;
// Row of the event table's header in the first block.
inline constexpr int kEventHeaderRow = 41;

// Traces per page of the layout code (0..4 -> 1, 2, 4, 6, 8); 0 for any other code.
int tracesPerPage(int waveList);
// "Temp1.xlsx" for the trace report, "Temp2.xlsx" for the summary.
const char* templateFileName(ReportKind kind);
// "Wave.xml", "WaveEn.xml", "WavePt.xml" for the languages 0, 1, 2 (Chinese for any other);
// "Rpt.xml" for the summary.
const char* mapFileName(ReportKind kind, int language);
// The name a chosen file is saved under: always an xlsx workbook, so a name without an extension
// or with ".xls" gets ".xlsx" (any case of ".xlsx" stays as it is).
std::string xlsxTargetName(std::string_view chosen);

// The cell of trace `traceNumber` (1-based) at position `pos` of its page: the map's anchor for
// the first trace, otherwise "A" followed by the integer of the anchor's last two characters plus
// 60 x pos ("A12" -> "A72" at pos 1; "B7" reads 0 -> "A60").
std::string pictureAnchor(std::string_view fromCell, int traceNumber, int pos);

// The label of event `number` (1-based): the number, the reflectivity word of the language
// (0 " 非反射" / " 反射", 1 " NoReflect" / " Reflect", 2 none) and the code "(S)", "(E)",
// "(A)", "(F)" or "(O)".
std::string eventLabel(int number, const EventItem& event, int language);

// The seven texts of each event row: label, distance and section in the display unit ("%.3f";
// the first event counts as lying at 0), event loss and total loss ("--" when 0), attenuation
// ("--" when 0 or its magnitude exceeds 0.5), reflectance ("--" for a non-reflective event or 0).
std::vector<std::array<std::string, 7>> eventRowTexts(const std::vector<EventItem>& events,
                                                      std::string_view distanceUnit, int language);

// The texts of one trace, as its printout shows them.
struct TraceTexts {
    // job
    std::string jobId, fileName, date, contractor, customer, operatorName;
    // measurement
    std::string wavelength, range, backscatter, pulse, average, lossThreshold, reflectThreshold,
        endThreshold, index;
    // the link's two ends
    std::string originLocation, originCable, originFiber, originColor;
    std::string endLocation, endCable, endFiber, endColor;
    std::string comment;
    // marker readouts: A and B distance and level, A-B distance, level difference and slope
    std::string aLocation, aLoss, bLocation, bLoss, distanceAB, lossAB, slopeAB;
    // The unit of the A-B distance when it is not the map's "unit" of DistanceAB (the marker
    // texts in miles or kilofeet); empty keeps the map's unit.
    std::string distanceABUnit;
    std::vector<EventItem> events;
    std::string picturePng;  // the trace's picture as PNG bytes; empty for none
};

struct ReportRequest {
    ReportKind kind = ReportKind::Trace;
    int waveList = 0;           // layout code 0..4; also sets the page count of the summary
    int language = 0;           // 0 Chinese, 1 English, 2 Portuguese
    std::string excelFolder;    // the folder of the templates and cell maps
    std::string targetPath;     // the file chosen; saved under xlsxTargetName() of it
    std::string heading;        // the report heading, the trace report's title
    std::string printDate;      // "%Y-%m-%d %H:%M:%S"; empty for the local time now
    std::string distanceUnit;   // "m" kilometres, "mi" miles, "ft" kilofeet
    // Titles of the event table's columns in the interface language (with the unit suffix on
    // the distance columns), as the event table shows them.
    std::array<std::string, 7> eventTitles;
    std::vector<TraceTexts> traces;  // in slot order; the summary uses only their number
    // Draws the picture of trace `index` (0-based) as PNG bytes, for a trace whose picturePng is
    // empty; called just before that trace is written, so only one picture is held at a time.
    // None, or an empty result, leaves the trace without a picture.
    std::function<std::string(int index)> drawPicture;
    xlsx::StringStorage storage = xlsx::StringStorage::Shared;
};

struct ReportResult {
    bool ok = false;
    // Text key of the message to show: "IDS_CANNOT_FIND_FILE" when the template is missing (the
    // message adds the file and "IDS_CHECK_FILE"), "IDS_INSTALL_EXCEL" for any other failure.
    std::string textKey;
    std::string file;       // the file the failure concerns
    std::string message;    // what went wrong, naming the file and the element
    std::string savedPath;  // the workbook written
    bool cancelled = false; // the progress callback stopped the export; nothing was written
};

// Called with 0 before the first trace and with i after trace i. Returning false stops the
// export before the workbook is saved: the target keeps what it held.
using ReportProgress = std::function<bool(int done, int total)>;

ReportResult writeXlsxReport(const ReportRequest& request, const ReportProgress& progress = {});

} // namespace xlsxreport
