/*
 * Turns the loaded traces into an xlsx report request. traceTexts copies one slot's printout
 * values (job, measurement values with their units, both link ends, comment, marker readouts and
 * events) into TraceTexts. tracePicture paints the slot's graph through CTracePrinter onto a white
 * image, and tracePicturePng encodes that image as PNG in memory. xlsxReportRequest fills the
 * request from the report settings and one TraceTexts per loaded slot. For the trace report only,
 * it installs a drawPicture callback that draws each picture on demand. Sources that are left
 * unset fall back to the program's current configuration store, language, display settings and
 * markers.
 */
#include "XlsxReportRequest.h"

#include "PrintText.h"
#include "TracePrinter.h"

#include "ConfigStore.h"
#include "EventTableFormat.h"
#include "PlotGeometry.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceTable.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include <filesystem>

namespace xlsxexport {

namespace {

// The printout's fonts at 300 dpi scaled by 0.4: 0.4 x 36 and 0.4 x 32 give the fixed heights
// 14 and 12 pixels of the picture's texts.
constexpr int kPictureDpi = 300;
constexpr double kPictureFontFactor = 0.4;

// A request without its own store reads from the program's configuration store.
const ConfigStore& storeOf(const ReportPrintSources& sources)
{
    return sources.store ? *sources.store : configStore();
}

// A negative language means the interface's current one; any value of 0 or more is passed on as
// given.
int languageOf(const ReportPrintSources& sources)
{
    return sources.language >= 0 ? sources.language : currentLanguage();
}

// A value with the unit its printed caption names; an empty value stays empty.
std::string withUnit(const std::string& value, const char* unit)
{
    // "1550" with "nm" gives "1550nm", while an unset value stays empty rather than becoming a
    // bare unit.
    return value.empty() ? value : value + unit;
}

} // namespace

QRect pictureGraphRect()
{
    // Left 51, top 17, width 578, height 298. These are the header's margins of 642 x 350: 51 is
    // about 8 % of 642, 642 - 629 = 13 is 2 %, 17 is 5 % of 350 and 350 - 315 = 35 is 10 %.
    return QRect(51, 17, 629 - 51, 315 - 17);
}

QImage tracePicture(const TraceTable& table, int slot, bool onePerPage, const ReportPrintSources& sources)
{
    // The image is filled white first, so whatever the printer does not paint stays white.
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The 300 dpi with the 0.4 factor fixes the text heights, and onePerPage decides whether the
    // plot's markers are drawn.
    CTracePrinter printer(painter, kPictureDpi, table, kPictureFontFactor, onePerPage);
    printer.setConfigStore(sources.store);
    printer.setDisplaySettings(sources.display);
    printer.setMarkerSnapshot(sources.markers);
    printer.setLanguage(sources.language);
    printer.DrawTraceGraph(slot, pictureGraphRect());
    // The painter is ended before the image is returned, so every drawing command has reached the
    // image.
    painter.end();
    return image;
}

std::string tracePicturePng(const TraceTable& table, int slot, bool onePerPage, const ReportPrintSources& sources)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer appends into `bytes`. A failed encode returns the empty string, which the report
    // treats as a trace without a picture.
    buffer.open(QIODevice::WriteOnly);
    if (!tracePicture(table, slot, onePerPage, sources).save(&buffer, "PNG"))
        return {};
    return bytes.toStdString();
}

xlsxreport::TraceTexts traceTexts(const TraceTable& table, int slot, const ReportPrintSources& sources)
{
    using namespace printout;
    // The values come from the chosen store for this slot; the index names below (Wavelength,
    // Pulse and so on) come from printout.
    const PrintValues v = loadPrintValues(storeOf(sources), table, slot);
    xlsxreport::TraceTexts t;
    // The job entries 0..3 are job id, contractor, customer and operator, in that order.
    t.jobId = v.job[0];
    t.contractor = v.job[1];
    t.customer = v.job[2];
    t.operatorName = v.job[3];
    t.fileName = v.fileName;
    t.date = v.testTime;

    const auto& m = v.measurement;
    t.wavelength = withUnit(m[Wavelength], "nm");
    t.pulse = withUnit(m[Pulse], "ns");
    t.range = withUnit(m[Range], "m");
    t.lossThreshold = withUnit(m[LossTh], "dB");
    t.reflectThreshold = withUnit(m[ReflectionTh], "dB");
    t.endThreshold = withUnit(m[EndTh], "dB");
    t.backscatter = withUnit(m[Backscatter], "dB");
    t.index = m[Index];
    t.average = m[Average];

    // link entries 0..3 describe the origin (location, cable, fiber, colour) and 4..7 the far end
    // in the same order.
    t.originLocation = v.link[0];
    t.originCable = v.link[1];
    t.originFiber = v.link[2];
    t.originColor = v.link[3];
    t.endLocation = v.link[4];
    t.endCable = v.link[5];
    t.endFiber = v.link[6];
    t.endColor = v.link[7];
    t.comment = v.comment;

    // The readout depends only on the snapshot, not on the slot, so every trace of one request
    // carries the same marker texts.
    const MarkerReadout r = markerReadout(sources.markers ? *sources.markers : markerSnapshot());
    t.aLocation = r.aDistance;
    t.aLoss = r.aLevel;
    t.bLocation = r.bDistance;
    t.bLoss = r.bLevel;
    t.distanceAB = r.abDistance;
    t.lossAB = r.abLevel;
    t.slopeAB = r.slope;
    // The maps give the A-B distance in km; miles and kilofeet name their own unit.
    if (r.abUnit != "km")
        t.distanceABUnit = r.abUnit;

    // A slot outside the table leaves the event list empty.
    if (TraceTable::validSlot(slot))
        t.events = table.record(slot).events;
    return t;
}

std::string excelFolder()
{
    // The "Excel" subfolder is joined with the platform's separator.
    return (std::filesystem::path(applicationFolder()) / "Excel").string();
}

xlsxreport::ReportRequest xlsxReportRequest(const TraceTable& table, const ReportSettings& report,
                                            const std::string& targetPath, const ReportPrintSources& sources)
{
    const int language = languageOf(sources);
    const DisplaySettings& display = sources.display ? *sources.display : displaySettings();
    xlsxreport::ReportRequest r;
    // A "Print" value of 1 selects the trace report; any other value, including text that is not a
    // number, selects the summary.
    r.kind = configTextToInt(report.Print) == 1 ? xlsxreport::ReportKind::Trace : xlsxreport::ReportKind::Summary;
    r.waveList = configTextToInt(report.WaveList);
    r.language = language;
    r.excelFolder = excelFolder();
    r.targetPath = targetPath;
    r.heading = !report.Heading.empty() ? report.Heading : printout::printTitle(storeOf(sources), language);
    // An empty print date lets the report writer use the local time at writing.
    r.printDate = sources.printDate.toStdString();
    r.distanceUnit = display.distanceUnit;
    // The column titles are looked up as text keys in the interface language, with the distance
    // unit passed in for the distance columns.
    r.eventTitles = evtable::columnTitles(display.distanceUnit, [](std::string_view key) { return loadText(key); });
    // There is one TraceTexts per loaded slot, in slot order 0..loadedCount-1, which the report
    // treats as slot order.
    for (int slot = 0; slot < table.loadedCount; ++slot)
        r.traces.push_back(traceTexts(table, slot, sources));
    if (r.kind == xlsxreport::ReportKind::Trace) {
        // Markers are drawn only for layout code 0, the one trace per page.
        const bool onePerPage = xlsxreport::tracesPerPage(r.waveList) == 1;
        // The table is captured by reference and sources by value. Both the table and whatever the
        // sources point to (store, display settings, markers) must therefore still exist when the
        // report calls drawPicture.
        r.drawPicture = [&table, onePerPage, sources](int index) {
            return tracePicturePng(table, index, onePerPage, sources);
        };
    }
    return r;
}

} // namespace xlsxexport
