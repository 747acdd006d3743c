/*
 * Checks how DisplaySettings, AnalysisSettings, ReportSettings and InstrumentSettings are filled
 * from a ConfigStore and written back. Each test builds a Config.ini in a temporary folder. One
 * test copies the shipped file to check its defaults. The exit-save test points the process-wide
 * store at its folder and restores it at the end.
 */
#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "IniFile.h"
#include "Settings.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// The shipped file in the source tree, located through the OTDR_SOURCE_DIR macro given by the
// build.
std::string shippedConfigFile() { return std::string(OTDR_SOURCE_DIR) + "/Config/Config.ini"; }

} // namespace

TEST(Settings, NoConfigurationFileGivesTheEmptyReadings)
{
    TestFolder dir;
    ConfigStore store(dir.path());
    DisplaySettings d;
    // Preset to the opposite of the empty reading, so the checks below show that loading
    // overwrites them.
    d.gridShown = 1;
    d.multiTraceDisplay = 0;
    loadDisplaySettings(store, d);
    // An empty "MultiMode" counts as nonzero, so several traces are shown.
    EXPECT_EQ(d.multiTraceDisplay, 1);
    EXPECT_EQ(d.gridShown, 0); // an empty "Grid" is not "0"
    EXPECT_EQ(d.previewCursor, 0);
    for (uint32_t c : d.traceColour)
        EXPECT_EQ(c, 0u);
    EXPECT_EQ(d.storedBackgroundColour, 0u);
    EXPECT_EQ(d.dbDecimals, 0);
    EXPECT_EQ(d.distanceUnit, "");

    AnalysisSettings a;
    // Also overwritten: a missing key reads as 0, not as the preset.
    a.Refraction = 1.5f;
    loadAnalysisSettings(store, a);
    EXPECT_EQ(a.BendTH, 0.0f);
    EXPECT_EQ(a.Refraction, 0.0f);
    EXPECT_EQ(a.BackScatter1625, 0.0f);
}

TEST(Settings, DisplayKeysFeedTheirFields)
{
    TestFolder dir;
    dir.write("Config.ini",
              "[Color]\nTrace3=255\nBack=16777215\nCursor=65280\n"
              "[Condition]\nGrid=1\nCursor=0\nGhost=1\n"
              "[FileList]\nMultiMode=0\n"
              "[Unit]\nFigure=3\nDFigure=5\nDistance=mi\n");
    ConfigStore store(dir.path());
    DisplaySettings d;
    loadDisplaySettings(store, d);
    // Trace3 fills index 2, because key numbers start at 1 and array indices at 0.
    EXPECT_EQ(d.traceColour[2], 255u);
    EXPECT_EQ(d.storedTraceColour[2], 255u);
    EXPECT_EQ(d.backgroundColour, 0xFFFFFFu);
    EXPECT_EQ(d.storedCursorColour, 0x00FF00u);
    EXPECT_EQ(d.gridShown, 0); // "1" hides the grid
    // These condition flags are inverted the same way as Grid: Cursor=0 turns the preview cursor
    // on, and Ghost=1 turns the ghost preview off.
    EXPECT_EQ(d.previewCursor, 1);
    EXPECT_EQ(d.previewGhost, 0);
    EXPECT_EQ(d.multiTraceDisplay, 0);
    // Figure sets the dB decimals, and DFigure sets the distance decimals.
    EXPECT_EQ(d.dbDecimals, 3);
    EXPECT_EQ(d.distanceDecimals, 5);
    EXPECT_EQ(d.distanceUnit, "mi");

    // Grid=0 now shows the grid, after reloading into the same object.
    store.write("Condition", "Grid", "0");
    loadDisplaySettings(store, d);
    EXPECT_EQ(d.gridShown, 1);

    // Re-reading the active colours leaves the stored set alone.
    d.storedTraceColour[0] = 7;
    store.write("Color", "Trace1", "9");
    loadActiveColours(store, d);
    EXPECT_EQ(d.traceColour[0], 9u);
    EXPECT_EQ(d.storedTraceColour[0], 7u);
}

TEST(Settings, ShippedConfigurationHasSensibleDefaults)
{
    TestFolder dir;
    dir.write("Config.ini", TestFolder::readFile(shippedConfigFile()));
    ConfigStore store(dir.path());

    DisplaySettings d;
    loadDisplaySettings(store, d);
    std::set<uint32_t> colours(d.traceColour.begin(), d.traceColour.end());
    // All eight trace colours differ from each other, and each fits in 24 bits.
    EXPECT_EQ(colours.size(), 8u);
    for (uint32_t c : d.traceColour) {
        EXPECT_LE(c, 0xFFFFFFu);
        EXPECT_NE(c, d.backgroundColour);
        EXPECT_NE(c, d.gridColour);
    }
    EXPECT_NE(d.cursorColour, d.backgroundColour);
    EXPECT_NE(d.gridColour, d.backgroundColour);
    EXPECT_NE(d.eventMarkerColour, d.backgroundColour);
    EXPECT_EQ(d.gridShown, 1);
    EXPECT_EQ(d.multiTraceDisplay, 1);
    EXPECT_EQ(d.dbDecimals, 2);
    EXPECT_EQ(d.distanceDecimals, 3);
    EXPECT_EQ(d.distanceUnit, "m");

    AnalysisSettings a;
    loadAnalysisSettings(store, a);
    EXPECT_EQ(a.BendTH, 0.0f);
    EXPECT_EQ(a.ReflectTH, 0.0f);
    EXPECT_EQ(a.Termial, 0.0f);
    EXPECT_GE(a.BackScatter, -81.5f);
    EXPECT_LE(a.BackScatter, -52.0f);
    for (float b : {a.BackScatter1550, a.BackScatter1625}) {
        EXPECT_GE(b, -79.0f);
        EXPECT_LE(b, -52.0f);
    }
    for (float n : {a.Refraction, a.Refraction1550, a.Refraction1625}) {
        EXPECT_GT(n, 1.44f);
        EXPECT_LT(n, 1.49f);
    }
    // The program ships with the standard analysis.
    EXPECT_EQ(store.read(cfg::kEventAnal, cfg::kMethod), "0");
    EXPECT_EQ(a.Method, AnalysisSettings::kStandardAnalysis);

    EXPECT_EQ(store.read(cfg::kLanguage, cfg::kLanguageOpt), "1");

    // For every language, the shipped report sections give a trace report, one trace per page, a
    // positive fibre count and non-empty captions.
    for (int language : {0, 1, 2}) {
        ReportSettings r;
        loadReportSettings(store, language, r);
        EXPECT_EQ(r.Print, "1") << language;  // trace report
        EXPECT_EQ(r.WaveList, "0") << language; // one trace per page
        EXPECT_GT(configTextToInt(r.NumberOfFiber), 0) << language;
        EXPECT_FALSE(r.Heading.empty()) << language;
        EXPECT_FALSE(r.captions.JobTitle.empty()) << language;
        EXPECT_FALSE(r.captions.TraceTitle.empty()) << language;
        EXPECT_FALSE(r.captions.ConfigEndFiberTH.empty()) << language;
    }
}

TEST(Settings, AnalysisMethodReadsOneAsEnhancedAndAnythingElseAsStandard)
{
    TestFolder dir;
    struct Case { const char* line; int method; } cases[] = {
        {"", AnalysisSettings::kStandardAnalysis},   // no key
        {"Method=0\n", AnalysisSettings::kStandardAnalysis},
        {"Method=1\n", AnalysisSettings::kEnhancedAnalysis},
        {"Method = 1 \n", AnalysisSettings::kEnhancedAnalysis},
        {"Method=2\n", AnalysisSettings::kStandardAnalysis},
        {"Method=1.0\n", AnalysisSettings::kStandardAnalysis},
        {"Method=enhanced\n", AnalysisSettings::kStandardAnalysis},
    };
    for (const Case& c : cases) {
        dir.write("Config.ini", std::string("[EventAnal]\nBendTH=0.50\n") + c.line);
        const ConfigStore store(dir.path());   // a store of its own: nothing cached from the last case
        AnalysisSettings a;
        // 7 is no method, so each case shows that the loader always sets Method.
        a.Method = 7;
        loadAnalysisSettings(store, a);
        EXPECT_EQ(a.Method, c.method) << c.line;
        EXPECT_FLOAT_EQ(a.BendTH, 0.5f) << c.line;
    }

    // Written "%d"; a value that is no method is written as the standard analysis.
    for (const auto& [method, text] : {std::pair{AnalysisSettings::kEnhancedAnalysis, "1"},
                                       std::pair{AnalysisSettings::kStandardAnalysis, "0"}, std::pair{5, "0"}}) {
        dir.write("Config.ini", "[EventAnal]\nBendTH=0.50\n");
        const ConfigStore store(dir.path());
        EXPECT_TRUE(saveAnalysisMethod(store, method));
        EXPECT_EQ(store.read(cfg::kEventAnal, cfg::kMethod), text) << method;
        EXPECT_EQ(store.read(cfg::kEventAnal, cfg::kBendTH), "0.50");
    }
}

TEST(Settings, ReportSettingsComeFromTheSectionsOfTheLanguage)
{
    TestFolder dir;
    dir.write("Config.ini",
              "[RepLayWaveLay]\nWaveList=2\nPrint=1\nFolder1=/plain\n"
              "[RepLayWaveLay_EN]\nWaveList=4\nPrint=0\nFolder1=/english\n"
              "[RepLayListLay_EN]\nTotalLossOnOff=1\n"
              "[RepLayListTitle_PT]\nItem12=doze\nComboBox16=dezesseis\n"
              "[RepLayWaveHeader_EN]\nEdit6=six\n"
              "[RepLayListTotalList]\nAdd=carried\n"
              "[NewReport_CH]\nJobTitle=任务信息\n[NewReport_EN]\nJobTitle=Job\n[NewReport_PT]\nJobTitle=Trabalho\n");
    ConfigStore store(dir.path());

    ReportSettings r;
    loadReportSettings(store, 1, r);
    // WaveList is read from the plain section even in English, where the _EN section says 4.
    EXPECT_EQ(r.WaveList, "2"); // always from the plain section
    EXPECT_EQ(r.Print, "0");
    EXPECT_EQ(r.Folder1, "/english");
    EXPECT_EQ(r.TotalLossOnOff, "1");
    EXPECT_EQ(r.HeaderEdit[5], "six");
    // Add comes from the plain RepLayListTotalList section.
    EXPECT_EQ(r.Add, "carried");
    EXPECT_EQ(r.captions.JobTitle, "Job");

    loadReportSettings(store, 2, r);
    // There is no _PT section for Print; the result is empty rather than the plain section's "1".
    EXPECT_EQ(r.Print, "");
    EXPECT_EQ(r.Item[11], "doze");
    EXPECT_EQ(r.ComboBox[15], "dezesseis");
    // Loading language 2 clears what language 1 put in HeaderEdit, since there is no _PT section
    // with Edit6.
    EXPECT_EQ(r.HeaderEdit[5], "");
    EXPECT_EQ(r.captions.JobTitle, "Trabalho");

    loadReportSettings(store, 0, r);
    // Language 0 uses the plain section names, and its captions come from NewReport_CH.
    EXPECT_EQ(r.Folder1, "/plain");
    EXPECT_EQ(r.captions.JobTitle, "任务信息");

    // Section names take no suffix for 0, _EN for 1 and _PT for 2.
    EXPECT_EQ(reportSection("RepLayWaveLay", 0), "RepLayWaveLay");
    EXPECT_EQ(reportSection("RepLayWaveLay", 2), "RepLayWaveLay_PT");
    EXPECT_EQ(reportCaptionSection(1), "NewReport_EN");
}

TEST(Settings, ExitSaveWritesTheLanguageSectionsAndLeavesTheOthers)
{
    TestFolder dir;
    const std::string plain = "[RepLayListLay]\nTotalLossOnOff=0\nListFormat=2\n";
    dir.write("Config.ini", "; keep me\n" + plain);
    const std::string previous = configStore().configDir();
    setConfigDir(dir.path());

    // Loads through the process-wide store, which now points at the test folder.
    loadReportSettings(1);
    reportSettings().TotalLossOnOff = "1";
    reportSettings().WaveList = "3";
    reportSettings().Item[0] = "Route";
    reportSettings().HeaderItem[0] = "not written";
    reportSettings().captions.TraceTitle = "not written";
    instrumentSettings().TestRange = "160000";
    instrumentSettings().PluseWidth = "50000";
    // Saving for language 1 writes the _EN sections.
    saveExitSettings(1);

    ConfigStore store(dir.path());
    // The language-0 sections are untouched.
    EXPECT_EQ(dir.read("Config.ini").substr(0, 10 + plain.size()), "; keep me\n" + plain);
    EXPECT_EQ(store.read("RepLayListLay_EN", "TotalLossOnOff"), "1");
    // WaveList goes to the plain section, which is where it is read from.
    EXPECT_EQ(store.read("RepLayWaveLay", "WaveList"), "3");
    EXPECT_EQ(store.read("RepLayWaveLay_EN", "WaveList"), "");
    EXPECT_EQ(store.read("RepLayListTitle_EN", "Item1"), "Route");
    EXPECT_EQ(store.read("OTDR", "TestRange"), "160000");
    // The test range is saved under both TestRange and strTestRange.
    EXPECT_EQ(store.read("OTDR", "strTestRange"), "160000");
    EXPECT_EQ(store.read("OTDR", "PluseWidth"), "50000");
    // Wave-header and caption keys are read, never written back.
    const IniDocument doc = IniDocument::load(store.configFilePath());
    EXPECT_FALSE(doc.get("RepLayWaveHeader_EN", "Item1").has_value());
    EXPECT_FALSE(doc.get("NewReport_EN", "TraceTitle").has_value());

    // What was written at exit is what the next report load reads.
    reportSettings() = ReportSettings{};
    loadReportSettings(1);
    EXPECT_EQ(reportSettings().TotalLossOnOff, "1");
    EXPECT_EQ(reportSettings().Item[0], "Route");

    instrumentSettings() = InstrumentSettings{};
    writeConfigUInt("Color", "Trace8", 0x123456u);
    std::array<uint32_t, 8> slotColours{};
    // The callback receives each slot and its colour; .at throws on a slot outside 0–7, which
    // fails the test.
    loadStartupSettings([&](int slot, uint32_t colour) { slotColours.at(size_t(slot)) = colour; });
    EXPECT_EQ(instrumentSettings().TestRange, "160000");
    EXPECT_EQ(displaySettings().traceColour[7], 0x123456u);
    EXPECT_EQ(slotColours[7], 0x123456u);

    // Restores the folder taken at the start, so later tests use their own store.
    setConfigDir(previous);
}
