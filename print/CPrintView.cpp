/*
 * Prints, previews and saves as PDF either the current trace or a set of installed report pages,
 * and printsReport decides which of the two jobs runs. Print, preview and PDF each build their own
 * paged device, call preparePrinter on it first and then paintPages, so paper, orientation and
 * page range are set in one place. While the preview dialog's exec runs, m_preview points at that
 * dialog.
 */
#include "CPrintView.h"

#include "PdfFile.h"
#include "TracePrinter.h"

#include "TraceTable.h"
#include "UiText.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>

CPrintView::CPrintView(QObject* parent, TraceTable* table)
    : QObject(parent), m_table(table ? *table : traceTable())
{
}

void CPrintView::setReportPages(ReportPages pages)
{
    m_report = std::move(pages);
}

bool CPrintView::printsReport() const
{
    // prepare is optional, but pageCount and paintPage are both called unchecked in report mode,
    // so both must be set before report mode counts.
    return !singleTraceMode && m_report.pageCount && m_report.paintPage;
}

void CPrintView::preparePrinter(QPagedPaintDevice& device) const
{
    device.setPageSize(QPageSize(QPageSize::A4));
    // A report's prepare runs after A4 is set, so it decides orientation and may also change the
    // paper; without it the job is portrait.
    if (printsReport() && m_report.prepare)
        m_report.prepare(device);
    else
        device.setPageOrientation(QPageLayout::Portrait);
}

bool CPrintView::paintPages(QPagedPaintDevice& device)
{
    // The page rectangle is in device pixels from the origin and is handed unchanged to the report
    // or trace painter.
    const QRect page(0, 0, device.width(), device.height());
    if (printsReport()) {
        const int pages = m_report.pageCount();
        int first = 1, last = pages;
        // Only a QPrinter carries a user page range, so a PDF writer always gets every page;
        // fromPage() 0 means no range was chosen. Example: 5 pages and range 2 to 9 paint pages 2
        // to 5.
        if (const auto* printer = dynamic_cast<const QPrinter*>(&device);
            printer && printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
            first = std::max(first, printer->fromPage());
            last = std::min(last, printer->toPage());
        }
        // Nothing loaded: no page at all, not even a blank one.
        if (first > last)
            return false;
        // The painter starts only after the range check, so an empty job, or a range such as 7 to
        // 9 of 5 pages, opens no page on the device.
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        for (int p = first; p <= last; ++p) {
            // The device already stands on a page, so a new page is started before every page but
            // the first; a failed newPage stops the job with false.
            if (p > first && !device.newPage())
                return false;
            // Pages are numbered from 1 for paintPage, and the device's horizontal logical DPI
            // serves as its dpi.
            m_report.paintPage(painter, page, device.logicalDpiX(), p);
        }
        return painter.end();
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // With no trace loaded, slot 0 is printed.
    const int slot = m_table.loadedCount > 0 ? m_table.currentTrace : 0;
    // The callback lets the trace printout start a new page when its event table runs past the
    // page.
    paintTracePrintout(painter, page, device.logicalDpiX(), m_table, slot, [&device] { return device.newPage(); });
    return painter.end();
}

bool CPrintView::print(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    // The dialog offers only the report's pages; std::max keeps the range valid at 1 to 1 when the
    // report has no page.
    if (printsReport())
        dialog.setMinMax(1, std::max(1, m_report.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Once the dialog is accepted this returns true whatever paintPages returns.
    paintPages(printer);
    return true;
}

void CPrintView::printPreview(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    // Cleared again once exec returns, so previewDialog() is non-null only while the window is
    // open.
    m_preview = &dialog;
    // The preview asks for its pages through paintRequested each time it repaints, so every redraw
    // runs paintPages again on the preview's printer.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { paintPages(*p); });
    // Reports go out as PDF more often than on paper: the preview saves them directly.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        // The button goes on the first toolbar findChild returns; with no toolbar the preview has
        // no PDF button.
        bar->addSeparator();
        const QString caption = uiText("IDS_PRINT_TO_PDF");
        // When the text lookup yields an empty string, "PDF" labels the button.
        QAction* pdf = bar->addAction(caption.isEmpty() ? QStringLiteral("PDF") : caption);
        pdf->setObjectName(QStringLiteral("printToPdf"));
        pdf->setToolTip(pdf->text());
        // The dialog is the connection's context and the parent of the file and warning dialogs
        // printToPdf opens.
        connect(pdf, &QAction::triggered, &dialog, [this, &dialog] { printToPdf(&dialog); });
    }
    dialog.exec();
    m_preview = nullptr;
}

bool CPrintView::writePdf(const QString& path, QString* error)
{
    // writePdfFile hands over an A4 portrait writer; preparePrinter then sets the job's own
    // layout, and paintPages' result decides whether the file replaces the old one.
    const bool written = writePdfFile(path, [this](QPdfWriter& writer) {
        preparePrinter(writer);
        return paintPages(writer);
    });
    if (!written && error)
        *error = path;
    return written;
}

bool CPrintView::printToPdf(QWidget* parent)
{
    QString path = QFileDialog::getSaveFileName(parent, uiText("IDS_PRINT_TO_PDF"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    // A name without suffix gets ".pdf"; a name such as "a.txt" keeps its own suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(path, &error)) {
        // The warning shows the save-error text with the path from writePdf on the next line.
        QMessageBox::warning(parent, QStringLiteral("VOVA Vuvaru"),
                             uiText("IDS_SAVE_FILE_ERROR") + QStringLiteral("\n") + error);
        return false;
    }
    return true;
}
