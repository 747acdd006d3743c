// The xlsx report's request from loaded traces: each trace's printout texts and events, the report's
// kind, layout, heading and event titles, and the trace pictures as the printout draws them (size,
// white margins, the graph, the markers only on one-trace pages); a workbook at one trace per page
// holds every trace's own picture.
#include "XlsxCheck.h"
#include "XlsxReportRequest.h"

#include "ConfigStore.h"
#include "EventTableFormat.h"
#include "PlotGeometry.h"
#include "PrintText.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceFile.h"
#include "TraceTable.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// The function-local static creates one QGuiApplication for the process on first use and keeps it,
// so each test that paints pictures has one. argc and argv are static because Qt requires them to
// stay valid for the application's whole lifetime.
QGuiApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "xlsx_request_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

class XlsxReportRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created before anything else in setup, since drawing the trace pictures depends on the
        // application object.
        guiApplication();
        ASSERT_TRUE(program.valid());
        setLanguage(kLanguageEnglish);
        // The config file is truncated and rewritten with English as the language option, so every
        // test starts from the same settings.
        std::ofstream(program.file("Config/Config.ini"), std::ios::trunc) << "[Language]\nLanguageOpt=1\n";
        // Each of the three traces must load as exactly one record; slots 0, 1 and 2 then follow
        // this order.
        for (const char* name : {"trunk-40km-1550nm.sor", "link-10km-1310nm.sor", "patchcords-1625nm.sor"})
            ASSERT_EQ(loadReportTrace(table, OTDR_SOURCE_DIR "/default/curve", name), 1) << name;
        display.gridShown = 1;
        display.distanceUnit = "m";
        // sources only points at fixture members, so the fixture must outlive every request built
        // from it.
        sources.display = &display;
        sources.markers = &markers;
        sources.printDate = QStringLiteral("2026-12-12 10:00:00");
    }
    // Puts the language back to Chinese so that later tests do not inherit the English set here.
    void TearDown() override { setLanguage(kLanguageChinese); }

    // Whether the picture has a pixel darker than light grey in the rectangle.
    static bool inked(const QImage& image, const QRect& area)
    {
        // Both bounds are inclusive, as QRect's bottom() and right() are. A pixel counts as ink
        // when its grey level is below 160.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    return true;
        return false;
    }

    ProgramFolder program;
    TraceTable table;
    DisplaySettings display;
    MarkerSnapshot markers;
    ReportPrintSources sources;
};

} // namespace

TEST_F(XlsxReportRequestTest, TextsEventsAndReportValues)
{
    const ConfigStore& store = configStore();
    store.write("PrintSetting", "Job", "J-17");
    store.write("PrintSetting", "Operator", "Ana");
    store.write("PrintSetting", "EndCable", "C2");
    store.write("PrintSetting", "Comment", "spliced twice");
    store.write("PrintSetting", "SelfDefine", "0");
    markers.aDistanceText = "1.500miles";
    markers.bDistanceText = "0.500miles";
    markers.aLevelText = "10.00dB";
    markers.bLevelText = "12.50dB";

    // Print "1" selects the trace report and WaveList "2" the layout code 2; Heading is left
    // empty.
    ReportSettings report;
    report.Print = "1";
    report.WaveList = "2";
    const xlsxreport::ReportRequest r = xlsxexport::xlsxReportRequest(table, report, "/tmp/out.xls", sources);
    EXPECT_EQ(r.kind, xlsxreport::ReportKind::Trace);
    EXPECT_EQ(r.waveList, 2);
    EXPECT_EQ(r.language, kLanguageEnglish);
    EXPECT_EQ(r.targetPath, "/tmp/out.xls");
    EXPECT_EQ(r.excelFolder, (std::filesystem::path(program.path()) / "Excel").string());
    // With an empty report heading, the request falls back to the print title kept in the store.
    EXPECT_EQ(r.heading, printout::printTitle(store, kLanguageEnglish));  // no heading of the report's own
    EXPECT_EQ(r.printDate, "2026-12-12 10:00:00");
    EXPECT_EQ(r.distanceUnit, "m");
    const auto titles = evtable::columnTitles("m", [](std::string_view key) { return loadText(key); });
    EXPECT_EQ(std::vector<std::string>(r.eventTitles.begin(), r.eventTitles.end()),
              std::vector<std::string>(titles.begin(), titles.end()));
    EXPECT_TRUE(r.drawPicture);

    ASSERT_EQ(r.traces.size(), 3u);
    for (int slot = 0; slot < 3; ++slot) {
        const xlsxreport::TraceTexts& t = r.traces[static_cast<std::size_t>(slot)];
        const TraceRecord& record = table.record(slot);
        EXPECT_EQ(t.fileName, table.traceSlots[static_cast<std::size_t>(slot)].fileName);
        // Each slot's texts come from its own record, so a mismatch in slot order fails here.
        EXPECT_EQ(t.date, printout::formatTimeStamp(record.timeStamp));
        EXPECT_EQ(t.wavelength, std::to_string(record.wavelengthNm) + "nm");
        EXPECT_EQ(t.pulse, std::to_string(record.pulseWidthNs) + "ns");
        EXPECT_EQ(t.index, printout::traceMeasurementValues(record, 3)[printout::Index]);
        EXPECT_EQ(t.events.size(), record.events.size());
        EXPECT_TRUE(t.picturePng.empty());  // drawn when the report asks
    }
    const xlsxreport::TraceTexts& t = r.traces[1];
    EXPECT_EQ(t.jobId, "J-17");
    EXPECT_EQ(t.operatorName, "Ana");
    EXPECT_EQ(t.endCable, "C2");
    EXPECT_EQ(t.comment, "spliced twice");
    EXPECT_EQ(t.aLocation, "1.500miles");
    EXPECT_EQ(t.bLoss, "12.50dB");
    // Derived from the marker texts: 1.500 - 0.500 gives 1.000, and the unit miles is taken from
    // the text's suffix.
    EXPECT_EQ(t.distanceAB, "1.000");
    EXPECT_EQ(t.distanceABUnit, "miles");
    // 12.50 dB - 10.00 dB gives 2.50, with two decimals.
    EXPECT_EQ(t.lossAB, "2.50");

    // Measurement values of the print settings, the report's own heading, the summary kind.
    store.write("PrintSetting", "SelfDefine", "1");
    // With SelfDefine set to 1, the measurement values come from the print settings: 1625 becomes
    // "1625nm", and an empty loss threshold stays empty.
    store.write("PrintSetting", "Wavelength", "1625");
    store.write("PrintSetting", "LossThreshold", "");
    // Print "0" selects the summary kind, and a summary request draws no pictures.
    report.Print = "0";
    report.Heading = "Route 7";
    const xlsxreport::ReportRequest summary = xlsxexport::xlsxReportRequest(table, report, "/tmp/s.xlsx", sources);
    EXPECT_EQ(summary.kind, xlsxreport::ReportKind::Summary);
    EXPECT_EQ(summary.heading, "Route 7");
    EXPECT_FALSE(summary.drawPicture);
    EXPECT_EQ(summary.traces[0].wavelength, "1625nm");
    EXPECT_EQ(summary.traces[0].lossThreshold, "");
}

TEST_F(XlsxReportRequestTest, PictureOfEachTrace)
{
    markers.shown = true;
    markers.aFraction = 0.5f;
    const QRect graph = xlsxexport::pictureGraphRect();
    // QRect built from two corner points is inclusive, so this graph is 578 pixels wide and 298
    // high.
    EXPECT_EQ(graph, QRect(QPoint(51, 17), QPoint(628, 314)));  // (51, 17)-(629, 315), right and bottom open

    // The boolean is true for a page holding one trace.
    const QImage onePerPage = xlsxexport::tracePicture(table, 0, true, sources);
    EXPECT_EQ(onePerPage.size(), QSize(642, 350));
    EXPECT_EQ(onePerPage.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(onePerPage.pixel(641, 349), qRgb(255, 255, 255));
    EXPECT_FALSE(inked(onePerPage, QRect(632, 0, 10, 350)));   // right margin
    EXPECT_FALSE(inked(onePerPage, QRect(0, 0, 642, 15)));     // above the graph
    EXPECT_TRUE(inked(onePerPage, QRect(0, 17, 50, 298)));     // the level labels
    EXPECT_TRUE(inked(onePerPage, QRect(51, 318, 578, 30)));   // the distance labels
    EXPECT_TRUE(inked(onePerPage, graph.adjusted(2, 2, -2, -2)));  // the trace
    // Marker A halfway across: only on a page that holds one trace.
    const int markerX = graph.left() + graph.width() / 2;
    const QRect markerLine(markerX, graph.top() + graph.height() / 2, 1, graph.height() / 4);
    const QImage fourPerPage = xlsxexport::tracePicture(table, 0, false, sources);
    EXPECT_NE(onePerPage, fourPerPage);
    int markerRows = 0, rowsWithout = 0;
    for (int y = markerLine.top(); y <= markerLine.bottom(); ++y) {
        markerRows += qGray(onePerPage.pixel(markerX, y)) < 160;
        rowsWithout += qGray(fourPerPage.pixel(markerX, y)) < 160;
    }
    // On the one-trace page every sampled row is inked. On the four-trace page fewer than 37 are,
    // which leaves room for the trace crossing that column.
    EXPECT_EQ(markerRows, markerLine.height());
    EXPECT_LT(rowsWithout, markerLine.height() / 2);

    // The PNG holds that picture; another trace draws another one; a slot out of range, no graph.
    QImage decoded;
    const std::string png = xlsxexport::tracePicturePng(table, 0, true, sources);
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), onePerPage);
    EXPECT_NE(xlsxexport::tracePicture(table, 1, true, sources), onePerPage);
    // Slot -1 still gives an image, but one with no ink anywhere.
    EXPECT_FALSE(inked(xlsxexport::tracePicture(table, -1, true, sources), QRect(0, 0, 642, 350)));
}

// One trace per page: every sheet shows its own trace's picture.
TEST_F(XlsxReportRequestTest, OneTracePerPageDrawsEveryTrace)
{
    SKIP_WITHOUT_CHECKER();
    ScratchFolder scratch;
    ReportSettings report;
    report.Print = "1";
    report.WaveList = "0";
    // Layout code 0 puts one trace on each page, and the target name has no extension.
    xlsxreport::ReportRequest r = xlsxexport::xlsxReportRequest(table, report, scratch.file("one"), sources);
    // The request is pointed at the shipped template folder.
    r.excelFolder = shippedExcelFolder();
    const xlsxreport::ReportResult result = xlsxreport::writeXlsxReport(r);
    ASSERT_TRUE(result.ok) << result.message;
    const WorkbookDump dump = dumpWorkbook(result.savedPath);
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    ASSERT_EQ(dump.pictures.size(), 3u);
    std::set<std::string> contents;
    for (int sheet = 0; sheet < 3; ++sheet) {
        // Every sheet holds exactly one picture, at A22, and its E4 names that sheet's own trace
        // file.
        EXPECT_EQ(dump.pictureCells(sheet), std::vector<std::string>{"A22"}) << sheet;
        EXPECT_EQ(dump.cell(sheet, "E4"), "File:" + table.traceSlots[static_cast<std::size_t>(sheet)].fileName);
    }
    // entries maps each package part name to a sha256 of its content. Three distinct hashes show
    // that the three pictures differ.
    for (const WorkbookDump::Picture& p : dump.pictures)
        contents.insert(dump.entries.at(p.part));
    EXPECT_EQ(contents.size(), 3u);
}
