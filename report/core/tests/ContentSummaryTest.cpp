// The content page's summary of the print settings: labels with their values, the values of the
// current trace when the settings do not define their own, and the last values kept while no
// trace is loaded.
#include "ContentSummary.h"

#include "ConfigStore.h"
#include "ProgramFolder.h"
#include "Texts.h"
#include "TraceFile.h"
#include "TraceTable.h"

#include <gtest/gtest.h>

#include <fstream>

using reportcontent::ContentSummary;
using reportcontent::ContentTexts;

namespace {

// Each test starts from a scratch program folder with English texts, an empty trace table and a
// configuration that holds only the language, so the summary finds no print settings.
class ContentSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration write below goes into this folder, so the test stops here if the
        // folder could not be set up.
        ASSERT_TRUE(program.valid());
        setLanguage(kLanguageEnglish);
        // A configuration without print settings.
        std::ofstream(program.file("Config/Config.ini"), std::ios::trunc) << "[Language]\nLanguageOpt=1\n";
    }
    void TearDown() override { setLanguage(kLanguageChinese); }

    ProgramFolder program;
    TraceTable table;
};

} // namespace

TEST_F(ContentSummaryTest, FreshConfigurationShowsEveryBlockAndEmptyValues)
{
    ContentSummary summary;
    const ContentTexts t = summary.fill(configStore(), table);
    for (bool printed : t.blockPrinted)
        EXPECT_TRUE(printed);
    // With nothing stored, each label still shows its caption, followed by a bare colon or just
    // its unit.
    EXPECT_EQ(t.blockCaptions[0], loadText("IDC_CHECK_PROP_CONTENT_LOGO"));
    EXPECT_EQ(t.contentGroup, loadText("IDS_CNT_SELECT"));
    EXPECT_EQ(t.wavelength, loadText("IDS_CFG_WAVE") + ":nm");
    EXPECT_EQ(t.job[0], loadText("IDS_JOB_ID") + ":");
    EXPECT_EQ(t.job[3], loadText("IDS_JOB_FILE") + ":");
    EXPECT_EQ(t.originLink[2], "  " + loadText("IDS_CFG_FIBER") + ":");
    EXPECT_EQ(t.origin, loadText("IDS_CFG_ORIGIN"));
    EXPECT_EQ(t.lossThreshold, loadText("IDS_CFG_LOSS_TH") + ":dB");
    EXPECT_EQ(t.comment, "");
    // This caption is compared with a fixed English text rather than a loaded one.
    EXPECT_EQ(t.modifyButton, "Modify");
}

TEST_F(ContentSummaryTest, ValuesFromTheSettingsOrFromTheCurrentTrace)
{
    const ConfigStore& store = configStore();
    // "SelectEvent" 0 is expected to turn off block 5 alone; block 4 stays printed.
    store.write("PrintSetting", "SelectEvent", "0");
    store.write("PrintSetting", "Job", "J-17");
    store.write("PrintSetting", "EndCable", "C2");
    store.write("PrintSetting", "Comment", "spliced twice");
    // "SelfDefine" 1 makes the stored wavelength and index the shown values, the index exactly as
    // written ("1.4680").
    store.write("PrintSetting", "SelfDefine", "1");
    store.write("PrintSetting", "Wavelength", "1550");
    store.write("PrintSetting", "Index", "1.4680");

    ContentSummary summary;
    ContentTexts t = summary.fill(store, table);
    EXPECT_FALSE(t.blockPrinted[5]);
    EXPECT_TRUE(t.blockPrinted[4]);
    EXPECT_EQ(t.job[0], loadText("IDS_JOB_ID") + ":J-17");
    EXPECT_EQ(t.endLink[1], "  " + loadText("IDS_CFG_CABLE") + ":C2");
    EXPECT_EQ(t.comment, "spliced twice");
    EXPECT_EQ(t.wavelength, loadText("IDS_CFG_WAVE") + ":1550nm");
    EXPECT_EQ(t.index, loadText("IDS_CFG_INDEX") + ":1.4680");

    // With "SelfDefine" 0 the current trace gives the values, the index with six decimals.
    store.write("PrintSetting", "SelfDefine", "0");
    // The sample trace comes from the source tree; the call is expected to report one trace
    // loaded.
    ASSERT_EQ(loadReportTrace(table, OTDR_SOURCE_DIR "/default/curve", "trunk-40km-1550nm.sor"), 1);
    ASSERT_EQ(table.loadedCount, 1);
    t = summary.fill(store, table);
    const TraceRecord& r = table.record(0);
    EXPECT_EQ(t.wavelength, loadText("IDS_CFG_WAVE") + ":" + std::to_string(r.wavelengthNm) + "nm");
    EXPECT_EQ(t.index, loadText("IDS_CFG_INDEX") + ":" + formatFixed(r.groupIndex, 6));
    EXPECT_EQ(t.job[3], loadText("IDS_JOB_FILE") + ":trunk-40km-1550nm.sor");
    // The time depends on the file, so the test checks only that a value follows the label.
    EXPECT_NE(t.job[4], loadText("IDS_JOB_TIME") + ":");

    // The table emptied: the trace's texts stay as they were.
    const ContentTexts withTrace = t;
    table.clearAllTraces();
    // The same summary object is reused, since it keeps the last trace texts between calls to fill
    // when the table has no trace.
    t = summary.fill(store, table);
    EXPECT_EQ(t.wavelength, withTrace.wavelength);
    EXPECT_EQ(t.job[3], withTrace.job[3]);
    EXPECT_EQ(t.job[4], withTrace.job[4]);
}
