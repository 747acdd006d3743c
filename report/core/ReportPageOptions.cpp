/*
 * Maps the report settings' Print, WaveList and ListFormat texts to the state of the wizard's
 * first page and back. Reading turns out-of-range codes into -1. The choose functions ignore
 * out-of-range codes, and only chooseTracesPerPage also writes to the store.
 */
#include "ReportPageOptions.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "Settings.h"


namespace reportoptions {

namespace {

int codeIn(const std::string& text, int count)
{
    const int code = configTextToInt(text);
    // E.g. with count 5, the text "4" gives 4, and "7" or "-1" gives -1.
    return code >= 0 && code < count ? code : -1;
}

} // namespace

PageOptions pageOptionsOf(const ReportSettings& report)
{
    PageOptions o;
    // Only the exact text "1" selects the trace kind; texts such as " 1" or "01" read as the
    // summary.
    o.kind = report.Print == "1" ? Kind::Trace : Kind::Summary;
    o.tracesPerPage = codeIn(report.WaveList, kTracesPerPageCodes);
    o.format = codeIn(report.ListFormat, kFormatCodes);
    return o;
}

int previewKindOf(Kind kind)
{
    return kind == Kind::Summary ? 1 : 0;
}

void chooseKind(ReportSettings& report, Kind kind)
{
    // The whole text is replaced by the single character.
    report.Print.assign(1, kind == Kind::Trace ? '1' : '0');
}

void chooseTracesPerPage(ReportSettings& report, const ConfigStore& store, int code)
{
    if (code < 0 || code >= kTracesPerPageCodes)
        return;
    report.WaveList = formatInt(code);
    store.write(cfg::kRepLayWaveLay, cfg::kWaveList, report.WaveList);
}

void chooseFormat(ReportSettings& report, int code)
{
    if (code < 0 || code >= kFormatCodes)
        return;
    report.ListFormat = formatInt(code);
}

} // namespace reportoptions
