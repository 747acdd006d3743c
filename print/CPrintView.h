#pragma once

// The print view: prints and previews the current trace on one A4 portrait page (more pages only
// when its event table is longer than the page), and saves the same printout as a PDF file. The
// report pages use the same view: the report's pages take over while single-trace mode is off
// (attachReportPages in ReportPrintout.h installs them).

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;
class TraceTable;

class CPrintView : public QObject {
public:
    explicit CPrintView(QObject* parent = nullptr, TraceTable* table = nullptr);

    int printDirect = 0;       // 1 for "打印", 0 for "打印预览"
    int singleTraceMode = 1;   // 1: the current trace; 0: report pages (see setReportPages)

    // Report pages: prepare sets paper and orientation on the device, pageCount says how many
    // pages the job has, paintPage draws page `page` (from 1) over the page rectangle of a device
    // of `dpi` dots per inch.
    struct ReportPages {
        std::function<void(QPagedPaintDevice& device)> prepare;
        std::function<int()> pageCount;
        std::function<void(QPainter& painter, const QRect& pageRect, int dpi, int page)> paintPage;
    };
    void setReportPages(ReportPages pages);
    // True while the report's pages are printed: report mode with the pages installed.
    bool printsReport() const;

    // "打印": the print dialog, then the pages. Returns false when the dialog was cancelled.
    bool print(QWidget* parent);
    // "打印预览": the preview window (with a button that saves the pages as PDF).
    void printPreview(QWidget* parent);
    // Asks for a file name and saves the printout as PDF. Returns true when a file was written.
    bool printToPdf(QWidget* parent);
    // Saves the printout (in report mode the whole report) as PDF without asking. The old file
    // stays when the write fails or the report has no page.
    bool writePdf(const QString& path, QString* error = nullptr);

    // Paper and orientation for the job: A4, portrait for single traces.
    void preparePrinter(QPagedPaintDevice& device) const;
    // Draws the pages of the job on the device (a printer's page range is honoured); false when
    // the device could not be opened or the report has no page.
    bool paintPages(QPagedPaintDevice& device);

    // The preview window while it is open (tests).
    QPrintPreviewDialog* previewDialog() const { return m_preview; }

private:
    TraceTable& m_table;
    ReportPages m_report;
    QPrintPreviewDialog* m_preview = nullptr;
};
