/*
 * Connects the print view's report hooks to the report printer's device setup, page count and page
 * drawing, which the view calls for each job.
 */
#include "ReportPrintout.h"

#include "CPrintView.h"

void attachReportPages(CPrintView& view, const TraceTable& table, const ReportSettings& report,
                       const ReportPrintSources& sources)
{
    CPrintView::ReportPages pages;
    pages.prepare = [&report](QPagedPaintDevice& device) { prepareReportDevice(device, report); };
    pages.pageCount = [&table, &report] { return reportPageCount(table, report); };
    // `sources` is copied into the hook, so the caller's struct may go away, but the records it
    // points to may not; `table` and `report` are held by reference.
    pages.paintPage = [&table, &report, sources](QPainter& painter, const QRect& pageRect, int dpi, int page) {
        paintReportPage(painter, pageRect, dpi, table, report, page, sources);
    };
    view.setReportPages(std::move(pages));
}
