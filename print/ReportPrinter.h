#pragma once

// The report pages on any QPainter (printer, PDF writer, preview), without widgets: A4, portrait
// for 1 and 4 traces per page and landscape for 2, 6 and 8; one page per `perPage` loaded traces;
// each page cut into cells that show the trace blocks in report form (no comment box and no marker
// section, fonts scaled by the layout's font factor), or, for the summary kind, the summary page
// on every page. The layout itself is reportlayout's (ReportLayout.h).

#include <QRect>
#include <QString>

class ConfigStore;
class QPagedPaintDevice;
class QPainter;
class TraceTable;
struct DisplaySettings;
struct MarkerSnapshot;
struct ReportSettings;

// Where the trace blocks take their records from; what is left unset is the process-wide record
// (configuration store, display settings, marker snapshot, interface language, local time now).
struct ReportPrintSources {
    const ConfigStore* store = nullptr;
    const DisplaySettings* display = nullptr;
    const MarkerSnapshot* markers = nullptr;
    int language = -1;
    QString printDate;  // the blocks' date line, "%Y-%m-%d %H:%M:%S"
};

// Paper and orientation of the report on a paged device.
void prepareReportDevice(QPagedPaintDevice& device, const ReportSettings& report);
// ceil(loaded traces / traces per page), for both kinds; 0 with nothing loaded.
int reportPageCount(const TraceTable& table, const ReportSettings& report);
// Draws page `page` (from 1) of the report over pageRect, on a device of `dpi` dots per inch.
void paintReportPage(QPainter& painter, const QRect& pageRect, int dpi, const TraceTable& table,
                     const ReportSettings& report, int page, const ReportPrintSources& sources = {});

// Writes every page of the report as a PDF file; the old file stays when the write fails or there
// is no page (nothing loaded). Returns false with a reason in that case.
bool writeReportPdf(const QString& path, const TraceTable& table, const ReportSettings& report,
                    const ReportPrintSources& sources = {}, QString* error = nullptr);
