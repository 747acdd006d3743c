#pragma once

// The xlsx report of the loaded traces, prepared with Qt Gui but no widgets: for every trace the
// texts its printout shows (job, measurement values, both ends of the link, comment, marker
// readouts, file name and date) and its events, and the picture of its graph as the printout
// draws it, encoded as PNG in memory; for the report its kind and layout, heading, language,
// distance unit, the event table's column titles and the folder of the templates. The program's
// Excel button and `otdrcli report --xlsx` write the workbook from this request.

#include "ReportPrinter.h"
#include "XlsxReport.h"

#include <QImage>
#include <QRect>

#include <string>

class TraceTable;
struct ReportSettings;

namespace xlsxexport {

// The picture of a trace: 642 x 350 pixels on white, the graph in (51, 17)-(629, 315), leaving 8 %
// of the width on the left, 2 % on the right, 5 % of the height above and 10 % below.
inline constexpr int kPictureWidth = 642;
inline constexpr int kPictureHeight = 350;
QRect pictureGraphRect();

// Draws the graph of slot's trace as the printout does, with the fonts at the fixed pixel heights
// 14, 14 (bold) and 12. The plot's markers are drawn only when the page holds one trace
// (onePerPage), as on the printed report pages. A slot out of range gives the white picture.
QImage tracePicture(const TraceTable& table, int slot, bool onePerPage, const ReportPrintSources& sources = {});
// The same picture as PNG bytes; empty when it cannot be encoded.
std::string tracePicturePng(const TraceTable& table, int slot, bool onePerPage, const ReportPrintSources& sources = {});

// The texts of slot's trace as its printout prepares them. The measurement values carry the unit
// the printout puts in their caption ("1550nm", "30000m", "0.200dB").
xlsxreport::TraceTexts traceTexts(const TraceTable& table, int slot, const ReportPrintSources& sources = {});

// The folder of the templates and cell maps: Excel/ in the application folder.
std::string excelFolder();

// The report of the loaded traces to targetPath: the trace report when the report settings'
// "Print" is 1 (the summary otherwise), at their layout ("WaveList"), headed by their heading (the
// printout's title when it is empty). Each trace's picture is drawn when the report asks for it,
// from `table`, which must outlive the request.
xlsxreport::ReportRequest xlsxReportRequest(const TraceTable& table, const ReportSettings& report,
                                            const std::string& targetPath, const ReportPrintSources& sources = {});

} // namespace xlsxexport
