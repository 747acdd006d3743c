#pragma once

// The report pages on the print view: what the report wizard's Preview and Print (and the
// preview's PDF button) go through while the view is in report mode (singleTraceMode 0).

#include "ReportPrinter.h"

class CPrintView;
class TraceTable;
struct ReportSettings;

// Installs the report's prepare, page-count and page hooks on the view: A4 in the layout's
// orientation, one page per `traces per page` loaded traces of `table`, each page drawn by
// paintReportPage. The records are read when each job runs (so later changes of the layout apply)
// and must outlive the view's jobs. The view prints the report only while singleTraceMode is 0.
void attachReportPages(CPrintView& view, const TraceTable& table, const ReportSettings& report,
                       const ReportPrintSources& sources = {});
