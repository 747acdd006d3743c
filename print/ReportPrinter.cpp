/*
 * Paints report pages and writes a whole report as a PDF file. reportlayout::reportPaging derives
 * orientation, traces per page, font factor and the summary flag from the ReportSettings, and each
 * function recomputes it from the settings it is given. paintReportPage draws either the summary
 * page or a page of trace blocks through CTracePrinter, each block in its own layout cell.
 * writeReportPdf counts the pages first, then inside writePdfFile sets title and orientation and
 * paints every page in turn.
 */
#include "ReportPrinter.h"

#include "PdfFile.h"
#include "PrintText.h"
#include "TracePrinter.h"

#include "ConfigStore.h"
#include "ReportLayout.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceTable.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

QRect toQRect(const reportlayout::Rect& r)
{
    // The layout rectangle keeps edges; QRect takes a position and a size.
    return QRect(r.left, r.top, r.width(), r.height());
}

// The summary page: its ruled lines and texts in the text font of the layout's font factor.
void paintSummaryPage(QPainter& painter, const QRect& pageRect, int dpi, const ReportSettings& report,
                      const reportlayout::ReportPaging& paging)
{
    using namespace reportlayout;
    // The translation makes the layout's coordinates relative to the page's top-left corner.
    const int W = pageRect.width(), H = pageRect.height();
    painter.save();
    painter.translate(pageRect.topLeft());
    // The pen widens with resolution: 1 pixel up to 599 dpi, 2 pixels at 600 dpi.
    painter.setPen(QPen(Qt::black, std::max(1, dpi / 300)));
    for (const Line& l : summaryPageLines(W, H))
        painter.drawLine(l.from.x, l.from.y, l.to.x, l.to.y);
    painter.setFont(makePrintFonts(dpi, paging.fontFactor).text);
    const QFontMetrics fm = painter.fontMetrics();
    // The line height of the chosen font goes to the layout, so its text rows match the font that
    // paints them.
    for (const PlacedText& t : summaryPageTexts(W, H, report, dpi, fm.height())) {
        const QString text = QString::fromStdString(t.text);
        switch (t.placement) {
        case TextPlacement::Centred:
            painter.drawText(toQRect(t.rect), Qt::AlignCenter | Qt::TextSingleLine, text);
            break;
        case TextPlacement::LeftMiddle:
            painter.drawText(toQRect(t.rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            break;
        case TextPlacement::Clipped:
            painter.save();
            // The text gets a box as wide as itself plus 2 from its origin, and the clip cuts
            // whatever leaves the rectangle; restore drops the clip again.
            painter.setClipRect(toQRect(t.rect));
            painter.drawText(QRect(t.origin.x, t.origin.y, fm.horizontalAdvance(text) + 2, fm.height()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            painter.restore();
            break;
        }
    }
    painter.restore();
}

} // namespace

void prepareReportDevice(QPagedPaintDevice& device, const ReportSettings& report)
{
    // Only the orientation comes from the settings; the paper is always A4.
    const reportlayout::ReportPaging paging = reportlayout::reportPaging(report);
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(paging.orientation == reportlayout::Orientation::Landscape
                                  ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int reportPageCount(const TraceTable& table, const ReportSettings& report)
{
    // The count follows the number of loaded traces.
    return reportlayout::reportPaging(report).pages(table.loadedCount);
}

void paintReportPage(QPainter& painter, const QRect& pageRect, int dpi, const TraceTable& table,
                     const ReportSettings& report, int page, const ReportPrintSources& sources)
{
    const reportlayout::ReportPaging paging = reportlayout::reportPaging(report);
    // A page outside 1 to the page count, page 0 included, paints nothing.
    if (page < 1 || page > paging.pages(table.loadedCount))
        return;
    // With the summary flag set, every valid page is the summary page.
    if (paging.summary) {
        paintSummaryPage(painter, pageRect, dpi, report, paging);
        return;
    }
    // The markers belong to a page that holds one trace.
    CTracePrinter printer(painter, dpi, table, paging.fontFactor, paging.perPage == 1);
    printer.setConfigStore(sources.store);
    printer.setDisplaySettings(sources.display);
    printer.setMarkerSnapshot(sources.markers);
    printer.setLanguage(sources.language);
    printer.setPrintDate(sources.printDate);
    printer.setTitle(QString::fromStdString(report.Heading));
    // The area is given as its left and top edges and the edges found by adding width and height.
    const reportlayout::Rect area{pageRect.left(), pageRect.top(), pageRect.left() + pageRect.width(),
                                  pageRect.top() + pageRect.height()};
    const std::vector<reportlayout::Rect> cells = reportlayout::pageCells(area, paging.perPage);
    for (int k = 0; k < static_cast<int>(cells.size()); ++k) {
        // A negative slot means no trace for this cell; painting stops at the first empty cell, as
        // on a last page only partly filled.
        const int slot = reportlayout::cellSlot(page, paging.perPage, k, table.loadedCount);
        if (slot < 0)
            break;
        // Event rows that do not fit in the cell are left out: a cell has no further page.
        printer.DrawTraceBlock(slot, false, toQRect(cells[static_cast<std::size_t>(k)]));
    }
}

bool writeReportPdf(const QString& path, const TraceTable& table, const ReportSettings& report,
                    const ReportPrintSources& sources, QString* error)
{
    const int pages = reportPageCount(table, report);
    // With no page, writePdfFile is never called, so no file is touched and the old one stays.
    if (pages == 0) {
        if (error)
            *error = QStringLiteral("cannot write %1: no trace to report").arg(path);
        return false;
    }
    return writePdfFile(path, [&](QPdfWriter& writer) {
        // The report's own heading wins; otherwise printTitle uses the given store and language,
        // or the global store and current language when the store is null or the language
        // negative.
        const std::string title = !report.Heading.empty() ? report.Heading
            : printout::printTitle(sources.store ? *sources.store : configStore(),
                                   sources.language >= 0 ? sources.language : currentLanguage());
        writer.setTitle(QString::fromStdString(title));
        // Set before the painter begins, so the first page already has the report's orientation in
        // place of the writer's portrait default.
        prepareReportDevice(writer, report);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        // The page rectangle is the paint area inside the writer's margins at kPdfDpi, from the
        // origin the painter starts at.
        const QRect pageRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(kPdfDpi).size());
        for (int page = 1; page <= pages; ++page) {
            // Every page after the first needs a new page; a failed newPage cancels the file.
            if (page > 1 && !writer.newPage())
                return false;
            paintReportPage(painter, pageRect, kPdfDpi, table, report, page, sources);
        }
        return painter.end();
    }, error);
}
