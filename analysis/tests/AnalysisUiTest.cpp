// The numeric spin, the analysis-conditions sheet and the event table view.
#include "CEventSearchPageSheet.h"
#include "CEventlist.h"
#include "CNumericSpin.h"
#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "OtdrIds.h"
#include "Settings.h"
#include "TestApplication.h"
#include "TraceFile.h"
#include "TraceTable.h"
#include "TraceViewsHub.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace ids = otdr::ids;

namespace {

// Reads the whole file as text, so a test can compare the configuration file byte for byte before
// and after a cancelled sheet; a path that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// ---- Numeric spin -------------------------------------------------------------------------------

TEST(NumericSpin, FixedDecimalsArrowsStopAtTheLimitsTypedValuesAreNotClamped)
{
    // Each test and fixture calls testApplication() before building any widget.
    testApplication();
    CNumericSpin spin;
    // The two ids tag the edit box and the arrow widget, which the lookups just below find again
    // by id.
    spin.setIds(1551, 1552);
    // As the checks below show, the arguments are minimum, maximum, step and decimals: the range
    // is 0.01 to 32.00 in steps of 0.01, shown with two decimals.
    spin.setup(0.01, 32.00, 0.01, 2);
    EXPECT_EQ(otdrFindChild<QLineEdit>(&spin, 1551), spin.editBox());
    EXPECT_EQ(otdrFindChild<QWidget>(&spin, 1552), spin.arrows());

    spin.setValue(32);
    EXPECT_EQ(spin.text(), "32.00");
    // At the maximum the up arrow leaves 32.00 as it is, while one step down gives 32.00 - 0.01 =
    // 31.99.
    spin.upButton()->click();
    EXPECT_EQ(spin.text(), "32.00");
    spin.downButton()->click();
    EXPECT_EQ(spin.text(), "31.99");

    spin.setValue(0.01);
    // The down arrow likewise stops at the minimum of 0.01.
    spin.downButton()->click();
    EXPECT_EQ(spin.text(), "0.01");
    // Many small steps do not drift.
    for (int i = 0; i < 150; ++i)
        spin.stepUp();
    // 0.01 plus 150 steps of 0.01 must read 1.51, with no rounding error built up over the
    // repeated additions.
    EXPECT_EQ(spin.text(), "1.51");

    // 0 (automatic) lies below the range; the first step up lands on the minimum.
    spin.setValue(0);
    EXPECT_EQ(spin.text(), "0.00");
    spin.stepUp();
    EXPECT_EQ(spin.text(), "0.01");

    // The Up and Down keys in the edit box step as the arrows do.
    spin.setValue(5);
    // Each key press steps once: 5.00 goes up to 5.01, then two presses down give 5.00 and 4.99.
    QTest::keyClick(spin.editBox(), Qt::Key_Up);
    EXPECT_EQ(spin.text(), "5.01");
    QTest::keyClick(spin.editBox(), Qt::Key_Down);
    QTest::keyClick(spin.editBox(), Qt::Key_Down);
    EXPECT_EQ(spin.text(), "4.99");

    struct Typed {
        const char* text;
        double value;
    };
    // Typed text is read without clamping, up to the first character that cannot continue a
    // number. 40 and -3.5 lie outside 0.01..32.00 yet come back unchanged, and surrounding spaces
    // are ignored. "12abc" reads 12, and "1,5" reads 1 because the comma is not a decimal point.
    // Text with no leading number ("abc", empty, "nan") reads 0.
    for (const Typed& t : {Typed{"40", 40}, Typed{"-3.5", -3.5}, Typed{" 1.7 ", 1.7}, Typed{"abc", 0}, Typed{"", 0},
                           Typed{"12abc", 12}, Typed{"1,5", 1}, Typed{".5", 0.5}, Typed{"nan", 0}, Typed{"+2", 2}}) {
        spin.editBox()->setText(QString::fromUtf8(t.text));
        EXPECT_DOUBLE_EQ(spin.value(), t.value) << t.text;
        EXPECT_EQ(spin.text(), QString::fromUtf8(t.text));   // reading does not rewrite the text
    }
}

// With zero decimals the spin shows whole numbers and rounds what it is given; disabling it
// disables both of its parts and stops stepping.
TEST(NumericSpin, WholeNumbersAndDisabling)
{
    testApplication();
    CNumericSpin spin;
    spin.setup(3, 15, 1, 0);
    // 0 lies below the range 3..15, yet it is shown as "0" and is not raised to the minimum.
    spin.setValue(0);
    EXPECT_EQ(spin.text(), "0");
    // 14.6 rounds to 15 at zero decimals, which is also the maximum, so the up arrow then changes
    // nothing.
    spin.setValue(14.6);
    EXPECT_EQ(spin.text(), "15");
    spin.upButton()->click();
    EXPECT_EQ(spin.text(), "15");
    spin.setEnabled(false);
    EXPECT_FALSE(spin.editBox()->isEnabled());
    EXPECT_FALSE(spin.arrows()->isEnabled());
    // A step on a disabled spin leaves the value at 15.
    spin.stepDown();
    EXPECT_EQ(spin.text(), "15");
    // formatValue rounds first, so -0.001 at two decimals prints as "0.00" with no minus sign,
    // while -79.44 keeps its sign.
    EXPECT_EQ(CNumericSpin::formatValue(-0.001, 2), "0.00");
    EXPECT_EQ(CNumericSpin::formatValue(-79.44, 2), "-79.44");
}

// ---- Analysis-conditions sheet ------------------------------------------------------------------

class ConditionsSheetTest : public ::testing::Test {
protected:
    // Every test gets its own temporary directory as the configuration folder, and QTemporaryDir
    // removes it when the fixture is destroyed; the ASSERT ends the test if the directory could
    // not be made.
    void SetUp() override
    {
        testApplication();
        ASSERT_TRUE(dir.isValid());
        store.setConfigDir(dir.path().toStdString());
    }
    void writeConfig(const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // loadAnalysisSettings reads it into settings. A sheet built afterwards starts from both
        // the file and the record.
        std::ofstream(store.configFilePath()) << text;
        loadAnalysisSettings(store, settings);
    }
    // Returns the key's text as written in the [EventAnal] section, so tests can check the number
    // of decimals as well as the value.
    std::string stored(const char* key) const { return store.read(cfg::kEventAnal, key); }
    // Finds a sheet button by its id, such as OK, Cancel or Apply.
    QPushButton* button(CEventSearchPageSheet& sheet, int id) { return otdrFindChild<QPushButton>(&sheet, id); }

    QTemporaryDir dir;
    ConfigStore store;
    AnalysisSettings settings;
};

TEST_F(ConditionsSheetTest, FreshConfigurationShowsAutomaticThresholdsAndZeros)
{
    // A configuration with no [EventAnal] section: the sheet opens with every threshold automatic
    // and every backscatter value at zero.
    writeConfig("[Unit]\nDFigure=3\n");
    CEventSearchPageSheet sheet(store, settings);
    CEventSearchCon* page = sheet.searchPage();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(page->autoBox(i)->isChecked()) << i;
        EXPECT_FALSE(page->thresholdSpin(i)->editBox()->isEnabled()) << i;
        EXPECT_FALSE(page->thresholdSpin(i)->arrows()->isEnabled()) << i;
        EXPECT_EQ(page->backscatterSpin(i)->text(), "0.00") << i;
    }
    // The fibre-end threshold (index 2) shows whole numbers, while the other two thresholds show
    // two decimals.
    EXPECT_EQ(page->thresholdSpin(0)->text(), "0.00");
    EXPECT_EQ(page->thresholdSpin(2)->text(), "0");
    // Apply starts disabled on a freshly opened sheet.
    EXPECT_FALSE(button(sheet, ids::kSheetApply)->isEnabled());
    // The fibre-end automatic box carries id 1007.
    EXPECT_EQ(otdrFindChild<QCheckBox>(&sheet, 1007), page->autoBox(2));

    // The analysis page counts as visited only once its tab has been selected, and OK writes that
    // page's keys only then, as the following tests check.
    EXPECT_FALSE(sheet.pageVisited(1));
    sheet.tabs()->setCurrentIndex(1);
    EXPECT_TRUE(sheet.pageVisited(1));
    // Refractive indices show four decimals; here they are all zero because the file holds none.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheet.analysisPage()->refractionSpin(i)->text(), "0.0000") << i;
}

TEST_F(ConditionsSheetTest, OkWritesWhatThePagesHold)
{
    // BendTH is nonzero, so the loss threshold opens out of automatic, while ReflectTH and Termial
    // at 0 open automatic.
    writeConfig("[EventAnal]\nBendTH=0.20\nReflectTH=32.00\nTermial=0\nBackScatter=-79.44\n"
                "BackScatter1550=-79.00\nBackScatter1625=-79.00\nRefraction=1.4677\n"
                "Refraction1550=1.4682\nRefraction1625=1.4685\n");
    CEventSearchPageSheet sheet(store, settings);
    CEventSearchCon* page = sheet.searchPage();
    EXPECT_FALSE(page->autoBox(0)->isChecked());
    EXPECT_TRUE(page->thresholdSpin(0)->isEnabled());
    EXPECT_EQ(page->thresholdSpin(0)->text(), "0.20");
    EXPECT_EQ(page->backscatterSpin(0)->text(), "-79.44");

    // Loss threshold to automatic: its row is disabled.
    page->autoBox(0)->click();
    EXPECT_FALSE(page->thresholdSpin(0)->editBox()->isEnabled());
    // The reflection threshold's up arrow stops at 32.00.
    page->thresholdSpin(1)->upButton()->click();
    EXPECT_EQ(page->thresholdSpin(1)->text(), "32.00");
    // Fibre end out of automatic, then 7 with the arrows (3 .. 7).
    page->autoBox(2)->click();
    EXPECT_TRUE(page->thresholdSpin(2)->editBox()->isEnabled());
    // Termial starts at 0, below the whole-number range, so the first click lands on 3 and the
    // next four give 4, 5, 6 and 7.
    for (int i = 0; i < 5; ++i)
        page->thresholdSpin(2)->upButton()->click();
    EXPECT_EQ(page->thresholdSpin(2)->text(), "7");
    // Backscatter row 1 is the one stored under BackScatter1550.
    page->backscatterSpin(1)->setText("-70.5");

    sheet.tabs()->setCurrentIndex(1);
    sheet.analysisPage()->refractionSpin(0)->setText("1.7");
    // OK writes both pages, because the analysis page has been visited, and it updates settings as
    // well as the file.
    button(sheet, ids::kSheetOk)->click();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // An automatic threshold is written as "0" with no decimals and held as 0 in the record.
    EXPECT_EQ(stored("BendTH"), "0");
    EXPECT_EQ(settings.BendTH, 0.0f);
    EXPECT_EQ(stored("ReflectTH"), "32.00");
    // Termial is written with two decimals, although the whole-number spin showed "7".
    EXPECT_EQ(stored("Termial"), "7.00");
    EXPECT_FLOAT_EQ(settings.Termial, 7.0f);
    EXPECT_EQ(stored("BackScatter1550"), "-70.50");
    EXPECT_EQ(stored("Refraction"), "1.7000");   // beyond the arrow range, stored as typed
    EXPECT_FLOAT_EQ(settings.Refraction, 1.7f);
    // Refraction1625 was not edited and keeps its text.
    EXPECT_EQ(stored("Refraction1625"), "1.4685");

    // The next opening shows the loss threshold automatic.
    CEventSearchPageSheet again(store, settings);
    // BendTH is now 0, so the loss threshold opens automatic again; Termial is 7, so the fibre end
    // does not.
    EXPECT_TRUE(again.searchPage()->autoBox(0)->isChecked());
    EXPECT_FALSE(again.searchPage()->autoBox(2)->isChecked());
}

TEST_F(ConditionsSheetTest, UnvisitedPageIsNotAppliedAndCancelChangesNothing)
{
    // Refractive indices written with other decimals show whether the keys were rewritten.
    writeConfig("[EventAnal]\nBendTH=0\nReflectTH=0\nTermial=0\nBackScatter=-79.44\n"
                "BackScatter1550=-79.00\nBackScatter1625=-79.00\nRefraction=1.46770\n"
                "Refraction1550=1.46820\nRefraction1625=1.46850\n");
    {
        // Only the search page is edited, and the analysis tab is never selected.
        CEventSearchPageSheet sheet(store, settings);
        sheet.searchPage()->backscatterSpin(0)->setText("-75");
        button(sheet, ids::kSheetOk)->click();
    }
    // The search page's keys are rewritten, and BackScatter gets two decimals.
    EXPECT_EQ(stored("BackScatter"), "-75.00");
    EXPECT_EQ(stored("BendTH"), "0");
    // The refractive indices keep their five decimals, which shows that OK did not rewrite the
    // keys of the unvisited page.
    EXPECT_EQ(stored("Refraction"), "1.46770");
    EXPECT_EQ(stored("Refraction1625"), "1.46850");

    // The file text and a copy of the record are taken before a sheet that changes both pages and
    // is then cancelled.
    const std::string before = readFile(store.configFilePath());
    const AnalysisSettings record = settings;
    {
        CEventSearchPageSheet sheet(store, settings);
        sheet.searchPage()->autoBox(1)->click();
        sheet.searchPage()->backscatterSpin(2)->setText("-60");
        sheet.tabs()->setCurrentIndex(1);
        sheet.analysisPage()->refractionSpin(1)->setText("1.5");
        // Cancel rejects the dialog even though both pages were changed, the analysis page
        // included.
        button(sheet, ids::kSheetCancel)->click();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_EQ(readFile(store.configFilePath()), before);
    // The record is compared byte for byte with memcmp, so any changed member fails the test.
    EXPECT_EQ(std::memcmp(&record, &settings, sizeof record), 0);
}

TEST_F(ConditionsSheetTest, MethodIsWrittenOnOkOfItsPageAndNeverOnCancel)
{
    // The file has no Method key.
    writeConfig("[EventAnal]\nBendTH=0\nReflectTH=0\nTermial=0\nRefraction=1.4677\n"
                "Refraction1550=1.4682\nRefraction1625=1.4685\n");
    {
        CEventSearchPageSheet sheet(store, settings);
        sheet.tabs()->setCurrentIndex(1);
        CEventAnalCon* page = sheet.analysisPage();
        // The radio button for method choice 1 is found by the id listed in
        // anacon::kMethodChoices.
        EXPECT_EQ(otdrFindChild<QRadioButton>(&sheet, anacon::kMethodChoices[1].buttonId), page->methodButton(1));
        // No "Method" key: the standard analysis.
        EXPECT_TRUE(page->methodButton(0)->isChecked());
        EXPECT_FALSE(page->methodButton(1)->isChecked());
        // The method buttons are exclusive, so choosing 1 clears 0.
        page->methodButton(1)->click();
        EXPECT_FALSE(page->methodButton(0)->isChecked());
        button(sheet, ids::kSheetOk)->click();
    }
    // After OK on the visited page, the key holds "1" and the record holds kEnhancedAnalysis.
    EXPECT_EQ(stored("Method"), "1");
    EXPECT_EQ(settings.Method, AnalysisSettings::kEnhancedAnalysis);
    EXPECT_EQ(stored("Refraction"), "1.4677");

    // Cancel after choosing the standard analysis again changes neither the file nor the record.
    const std::string before = readFile(store.configFilePath());
    {
        CEventSearchPageSheet sheet(store, settings);
        sheet.tabs()->setCurrentIndex(1);
        // The stored "1" reopens as choice 1.
        EXPECT_TRUE(sheet.analysisPage()->methodButton(1)->isChecked());
        sheet.analysisPage()->methodButton(0)->click();
        button(sheet, ids::kSheetCancel)->click();
    }
    // Cancel leaves the file text and the record's Method unchanged, even though choice 0 was
    // clicked.
    EXPECT_EQ(readFile(store.configFilePath()), before);
    EXPECT_EQ(settings.Method, AnalysisSettings::kEnhancedAnalysis);

    // OK without opening the page leaves the method as it was.
    {
        CEventSearchPageSheet sheet(store, settings);
        // OK with the analysis tab never selected leaves the stored method at "1".
        button(sheet, ids::kSheetOk)->click();
    }
    EXPECT_EQ(stored("Method"), "1");
    EXPECT_EQ(settings.Method, AnalysisSettings::kEnhancedAnalysis);

    // Choosing the standard analysis on OK writes "0".
    {
        CEventSearchPageSheet sheet(store, settings);
        sheet.tabs()->setCurrentIndex(1);
        sheet.analysisPage()->methodButton(0)->click();
        button(sheet, ids::kSheetOk)->click();
    }
    EXPECT_EQ(stored("Method"), "0");
    EXPECT_EQ(settings.Method, AnalysisSettings::kStandardAnalysis);
}

// ---- Event table view ---------------------------------------------------------------------------

class EventTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from an empty trace table, with distances in metres at three decimals;
        // the table is global, so TearDown empties it again for the tests that follow.
        testApplication();
        traceTable().clearAllTraces();
        DisplaySettings& d = displaySettings();
        d.distanceUnit = "m";
        d.distanceDecimals = 3;
    }
    void TearDown() override { traceTable().clearAllTraces(); }

    // Puts a record with the given events into slot 0 as the current trace.
    TraceRecord& loadEvents(const std::vector<EventItem>& events)
    {
        TraceTable& t = traceTable();
        // Marks slot 0 as loaded and current, with one trace loaded in all, so the views see
        // exactly one trace; its record's events are replaced wholesale.
        t.traceSlots[0].loaded = 1;
        t.loadedCount = 1;
        t.currentTrace = 0;
        TraceRecord& r = t.record(0);
        r.events = events;
        return r;
    }
    // Builds an event at a distance with its code letter and type; every event gets the same loss
    // of 0.25, which the table shows as "0.250".
    static EventItem event(float distance, char code, int type)
    {
        EventItem e;
        e.distance = distance;
        e.codeLetter = code;
        e.eventType = type;
        e.eventLoss = 0.25f;
        return e;
    }
};

TEST_F(EventTableTest, FillSelectsRowZeroAndSelectionMovesTheMarker)
{
    CTraceViewsHub hub;
    CEventlist view(hub);
    std::vector<int> moved;
    // Records each event index the hub asks the marker to move to.
    QObject::connect(&hub, &CTraceViewsHub::moveActiveMarkerToEvent, [&](int i) { moved.push_back(i); });
    QTableWidget* list = view.table();
    EXPECT_EQ(otdrFindChild<QTableWidget>(&view, ids::kEventTableList), list);
    // The table has seven columns, and column 3 is 137 pixels wide.
    EXPECT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->columnWidth(3), 137);

    view.fill();   // no trace: empty
    EXPECT_EQ(list->rowCount(), 0);
    // An empty fill selects nothing, so the marker is not moved.
    EXPECT_TRUE(moved.empty());

    loadEvents({event(120, 'S', 0), event(1000, 'F', 1), event(2500, 'E', 1)});
    view.fill();
    ASSERT_EQ(list->rowCount(), 3);
    // The first column shows the 1-based event number with its code letter in brackets.
    EXPECT_EQ(list->item(0, 0)->text(), "1(S)");
    EXPECT_EQ(list->item(2, 0)->text(), "3(E)");
    EXPECT_EQ(list->item(0, 1)->text(), "0.000");
    EXPECT_EQ(list->item(2, 2)->text(), "1.500");
    // Column 3 shows the 0.25 loss as "0.250".
    EXPECT_EQ(list->item(1, 3)->text(), "0.250");
    // Rows 1 and 2 are reflective and carry the other icon than row 0.
    const QImage nonReflective = list->item(0, 0)->icon().pixmap(16).toImage();
    const QImage reflective = list->item(1, 0)->icon().pixmap(16).toImage();
    EXPECT_FALSE(nonReflective.isNull());
    EXPECT_FALSE(reflective.isNull());
    EXPECT_NE(nonReflective, reflective);
    EXPECT_EQ(list->item(2, 0)->icon().pixmap(16).toImage(), reflective);
    // A fill with events selects row 0 and asks the marker to move to event 0, once.
    EXPECT_EQ(view.selectedRow(), 0);
    EXPECT_EQ(moved, (std::vector<int>{0}));

    // A click on a row moves the marker to that event.
    view.resize(800, 300);
    view.show();
    // The view must be shown and exposed for visualItemRect to give the on-screen place of the
    // cell the click targets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect r = list->visualItemRect(list->item(2, 4));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(view.selectedRow(), 2);
    EXPECT_EQ(moved.back(), 2);

    // The list follows the view's size.
    view.resize(700, 260);
    // processEvents lets the resize reach the view before the sizes are checked.
    QApplication::processEvents();
    // The list keeps a 4-pixel margin in width and ends 2 pixels above the view's bottom edge: a
    // width of 700 gives 696, and a height of 260 puts the bottom at 258.
    EXPECT_EQ(list->width(), 700 - 4);
    EXPECT_EQ(list->y() + list->height(), 260 - 2);

    // Units: the titles and cells change with the display settings.
    displaySettings().distanceUnit = "ft";
    view.onDisplaySettingsChanged();
    EXPECT_TRUE(list->horizontalHeaderItem(1)->text().endsWith("(kft)"));
    EXPECT_TRUE(list->horizontalHeaderItem(2)->text().endsWith("(kft)"));
    // The event at 1000 m reads 3.281 in kft: 1000 / 304.8 = 3.2808, rounded to three decimals.
    EXPECT_EQ(list->item(1, 1)->text(), "3.281");

    // Closing every trace empties the table.
    traceTable().clearAllTraces();
    view.onTracesChanged();
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(EventTableTest, AutoSearchOnARealFileFillsTheTable)
{
    // The fixture folder is optional; without it the test is skipped rather than failed.
    const std::string folder = std::string(OTDR_FIXTURES) + "/sor";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no fixtures";
    CEndDravik engine;
    // Loads demo_ab.sor into slot 0, then clears its events, so the table can only show what the
    // automatic search finds.
    ASSERT_TRUE(readTraceIntoSlot(traceTable(), engine, folder + "/demo_ab.sor", "demo_ab.sor", 0).loaded());
    TraceRecord& record = traceTable().record(0);
    record.events.clear();

    // A fresh configuration: automatic thresholds and no refractive index.
    const AnalysisSettings saved = analysisSettings();
    // analysisSettings() is global state; it is reset to defaults for the search and put back at
    // the end.
    analysisSettings() = AnalysisSettings{};

    CTraceViewsHub hub;
    CEventlist view(hub);
    std::vector<int> moved;
    QObject::connect(&hub, &CTraceViewsHub::moveActiveMarkerToEvent, [&](int i) { moved.push_back(i); });
    // autoSearch reports success and fills the record's events, which fill then copies into the
    // table.
    ASSERT_TRUE(view.autoSearch());
    EXPECT_FALSE(QApplication::overrideCursor());   // the busy cursor is gone again
    ASSERT_FALSE(record.events.empty());
    view.fill();
    EXPECT_EQ(view.table()->rowCount(), static_cast<int>(record.events.size()));
    // The first row is event 1, with code letter S.
    EXPECT_EQ(view.table()->item(0, 0)->text(), "1(S)");
    EXPECT_EQ(view.selectedRow(), 0);
    EXPECT_EQ(moved, (std::vector<int>{0}));
    analysisSettings() = saved;
}
