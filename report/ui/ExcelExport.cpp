/*
 * Builds an xlsx report request from the loaded traces and the report settings, lets the user pick
 * the target file, and hands the request to the xlsx writer. The writer's progress callback drives
 * a modal dialog. A cancel ends quietly; any other failure ends in an error prompt.
 */
#include "ExcelExport.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "ReportUiSupport.h"
#include "Settings.h"
#include "TextKeys.h"
#include "TraceTable.h"
#include "UiPrompts.h"
#include "UiText.h"
#include "XlsxReportRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

bool exportReportToExcel(QWidget* parent)
{
    const TraceTable& table = traceTable();
    if (table.loadedCount == 0)
        return false;  // the load has said which files were left out

    const QString start = qs(readConfig(cfg::kExcelOut, cfg::kPath));
    const QString chosen = uiPrompts().saveFileName(parent, start, QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx"));
    if (chosen.isEmpty())
        return false;
    // Only the folder is stored, in native separators, and it is stored before writing, so a
    // failed or cancelled export still starts there next time.
    writeConfig(cfg::kExcelOut, cfg::kPath, QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()).toStdString());

    const xlsxreport::ReportRequest request = xlsxexport::xlsxReportRequest(table, reportSettings(), chosen.toStdString());
    const int count = static_cast<int>(request.traces.size());
    // The dialog's range is the number of traces in the request. Its label is the file-name part
    // of what xlsxTargetName makes of the chosen path.
    QProgressDialog progress(QFileInfo(qs(xlsxreport::xlsxTargetName(request.targetPath))).fileName(),
                             uiTextOr("IDS_REPORT_STEP5_CANCEL", "取消"), 0, count, parent);
    progress.setWindowTitle(QStringLiteral("Excel Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With auto close and reset off, reaching the maximum neither hides nor rewinds the dialog; it
    // is closed explicitly once the writer returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The callback ignores the total, since the range is already set, and returns false once
    // Cancel has been pressed.
    const xlsxreport::ReportResult result = xlsxreport::writeXlsxReport(request, [&](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.close();

    if (result.ok || result.cancelled)
        return result.ok;
    // Only a missing file names the file; every other failure shows the install-Excel text and
    // then the writer's message.
    if (result.textKey == tk::IDS_CANNOT_FIND_FILE)
        uiPrompts().error(parent, uiText(tk::IDS_CANNOT_FIND_FILE) + qs(result.file) + uiText(tk::IDS_CHECK_FILE));
    else
        uiPrompts().error(parent, uiText(tk::IDS_INSTALL_EXCEL) + QStringLiteral("\n\n") + qs(result.message));
    return false;
}
