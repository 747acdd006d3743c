// The choice of a report's files (the file-selection dialog's rules), their loading into the
// trace table with the files left out named, the report kind and layout of the first page, and
// the wizard's writes to the configuration store.
#include "ReportFileSelect.h"
#include "ReportLoading.h"
#include "ReportPageOptions.h"

#include "ConfigStore.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceTable.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace reportfiles;
using Names = std::vector<std::string>;

namespace {

// A folder of ten (empty) SOR files f01.sor .. f10.sor and a text file.
class FileSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 10; ++i)
            folder.write("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".sor", "");
        folder.write("notes.txt", "");
    }
    static std::string name(int row) { return "f" + std::string(row < 9 ? "0" : "") + std::to_string(row + 1) + ".sor"; }

    TestFolder folder;
};

} // namespace

TEST_F(FileSelectTest, OpeningListsTheFolderOverTheEarlierChoice)
{
    FileSelectDialog dialog(folder.path(), {"old.sor"});
    EXPECT_EQ(dialog.folderFiles().size(), 10u);
    EXPECT_EQ(dialog.folderFiles().front(), "f01.sor");
    EXPECT_EQ(dialog.folderCountText(), "10");
    EXPECT_EQ(dialog.initialFolderRow(), 0);
    // The right list starts empty with no count, and the earlier choice stands until a new one.
    EXPECT_TRUE(dialog.dialogChoice().empty());
    EXPECT_EQ(dialog.choiceCountText(), "");
    EXPECT_EQ(dialog.chosenFiles(), Names{"old.sor"});
    EXPECT_TRUE(dialog.batchEnabled() && dialog.oneByOneEnabled());
    EXPECT_FALSE(dialog.clearAllEnabled() || dialog.clearOneEnabled());

    // A missing folder lists nothing and counts 0.
    FileSelectDialog missing(folder.file("nowhere"), {});
    EXPECT_TRUE(missing.folderFiles().empty());
    EXPECT_EQ(missing.folderCountText(), "0");
    EXPECT_EQ(missing.initialFolderRow(), -1);
}

TEST_F(FileSelectTest, OneByOneUpToTheFibreCount)
{
    FileSelectDialog dialog(folder.path(), {"old.sor"});
    for (int row : {4, 0, 7})
        dialog.addOne(row, 3);
    const Names three{name(4), name(0), name(7)};
    EXPECT_EQ(dialog.dialogChoice(), three);
    EXPECT_EQ(dialog.chosenFiles(), three);
    EXPECT_EQ(dialog.choiceCountText(), "3");
    EXPECT_TRUE(dialog.clearOneEnabled());
    EXPECT_TRUE(dialog.batchEnabled());

    // A fourth file is refused and the selection buttons go off.
    dialog.addOne(2, 3);
    EXPECT_EQ(dialog.chosenFiles(), three);
    EXPECT_FALSE(dialog.batchEnabled() || dialog.oneByOneEnabled());
    // Clearing one makes room again and renumbers the rest.
    dialog.clearOne(1);
    EXPECT_EQ(dialog.chosenFiles(), (Names{name(4), name(7)}));
    EXPECT_EQ(dialog.choiceCountText(), "2");

    // A file chosen already adds nothing and changes no button.
    FileSelectDialog again(folder.path(), {});
    again.addOne(3, 144);
    again.addOne(3, 144);
    EXPECT_EQ(again.chosenFiles(), Names{name(3)});
    EXPECT_TRUE(again.oneByOneEnabled() && again.clearOneEnabled());

    // Without a fibre count (an empty NumberOfFiber reads 0) nothing can be added.
    FileSelectDialog none(folder.path(), {"old.sor"});
    none.addOne(0, 0);
    EXPECT_EQ(none.chosenFiles(), Names{"old.sor"});
    EXPECT_FALSE(none.oneByOneEnabled());
}

TEST_F(FileSelectTest, BatchTakesRowOrderAndClearingEmptiesTheChoice)
{
    FileSelectDialog dialog(folder.path(), {"old.sor"});
    dialog.addSelected({5, 2, 9});
    EXPECT_EQ(dialog.chosenFiles(), (Names{name(2), name(5), name(9)}));
    EXPECT_EQ(dialog.dialogChoice(), dialog.chosenFiles());
    EXPECT_EQ(dialog.choiceCountText(), "3");
    EXPECT_FALSE(dialog.batchEnabled() || dialog.oneByOneEnabled());
    EXPECT_TRUE(dialog.clearAllEnabled() && dialog.clearOneEnabled());

    // Clearing the last one and clearing all both hand the selection buttons back.
    FileSelectDialog one(folder.path(), {});
    one.addSelected({1});
    one.clearOne(0);
    EXPECT_TRUE(one.chosenFiles().empty());
    EXPECT_TRUE(one.batchEnabled() && !one.clearOneEnabled());
    dialog.clearAll();
    EXPECT_TRUE(dialog.chosenFiles().empty());
    EXPECT_EQ(dialog.choiceCountText(), "0");
    EXPECT_TRUE(dialog.oneByOneEnabled() && !dialog.clearAllEnabled());
    // Clearing with no row of the right list selected does nothing.
    dialog.addSelected({0, 1});
    dialog.clearOne(-1);
    EXPECT_EQ(dialog.chosenFiles().size(), 2u);
}

TEST_F(FileSelectTest, AnotherFolderStartsANewChoice)
{
    TestFolder other;
    other.write("g.SOR", "");
    FileSelectDialog dialog(folder.path(), {"old.sor"});
    dialog.chooseFolder(folder.path());  // the same folder again keeps the choice
    EXPECT_EQ(dialog.chosenFiles(), Names{"old.sor"});
    dialog.chooseFolder(other.path());
    EXPECT_EQ(dialog.browseFolder(), other.path());
    EXPECT_EQ(dialog.folderFiles(), Names{"g.SOR"});
    EXPECT_TRUE(dialog.chosenFiles().empty());
    dialog.addOne(0, 5);
    EXPECT_EQ(dialog.chosenFiles(), Names{"g.SOR"});
    // The browser returning nothing changes nothing.
    dialog.chooseFolder("");
    EXPECT_EQ(dialog.browseFolder(), other.path());
}

namespace {

// Ten readable report files (copies of the shipped sample traces under ten names) and files
// that cannot be read, in a scratch program folder.
class ReportLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.valid());
        const std::filesystem::path samples = std::filesystem::path(OTDR_SOURCE_DIR) / "default" / "curve";
        const char* sampleNames[3] = {"link-10km-1310nm.sor", "trunk-40km-1550nm.sor", "patchcords-1625nm.sor"};
        for (int i = 0; i < 10; ++i) {
            const std::string name = "trace" + std::to_string(i + 1) + ".sor";
            std::filesystem::copy_file(samples / sampleNames[i % 3], folder.file(name));
            names.push_back(name);
        }
        folder.write("broken.sor", "not a trace");
        table.clearAllTraces();
        setLanguage(kLanguageEnglish);
    }
    void TearDown() override { setLanguage(kLanguageChinese); }

    ProgramFolder program;
    TestFolder folder;
    Names names;
    TraceTable table;
};

} // namespace

TEST_F(ReportLoadingTest, LoadsInChoiceOrderAndNamesTheFilesLeftOut)
{
    // The master-event step: the first eight, with an unreadable and a missing file among them
    // whose slots the next files take.
    Names chosen = names;
    chosen.insert(chosen.begin() + 1, "broken.sor");
    chosen.insert(chosen.begin() + 3, "gone.sor");
    const LoadOutcome master = loadChosenFiles(table, folder.path(), chosen, kMasterStepTraces);
    EXPECT_EQ(master.loaded, 6);
    EXPECT_EQ(table.loadedCount, 6);
    EXPECT_EQ(table.traceSlots[0].fileName, "trace1.sor");
    EXPECT_EQ(table.traceSlots[1].fileName, "trace2.sor");
    EXPECT_EQ(table.traceSlots[5].fileName, "trace6.sor");
    ASSERT_EQ(master.leftOut.size(), 2u);
    EXPECT_EQ(master.leftOut[0].name, "broken.sor");
    EXPECT_EQ(master.leftOut[1].name, "gone.sor");

    // Preview, print and export: the table emptied, then every chosen file.
    const LoadOutcome all = reloadChosenFiles(table, folder.path(), chosen);
    EXPECT_EQ(all.loaded, 10);
    EXPECT_EQ(table.loadedCount, 10);
    EXPECT_EQ(table.traceSlots[9].fileName, "trace10.sor");
    EXPECT_EQ(all.leftOut.size(), 2u);
    // The current trace is not moved by report loading.
    EXPECT_EQ(table.currentTrace, 0);

    // Nothing chosen: an empty table.
    EXPECT_EQ(reloadChosenFiles(table, folder.path(), {}).loaded, 0);
    EXPECT_EQ(table.loadedCount, 0);
}

TEST_F(ReportLoadingTest, TheMessageNamesEachFileWithItsReason)
{
    EXPECT_EQ(leftOutMessage({}), "");
    const std::string message = leftOutMessage({
        {"a.sor", TraceReadStatus::DataInvalid, ""},
        {"b.sor", TraceReadStatus::FileError, "bad checksum"},
        {"B.SOR", TraceReadStatus::AlreadyLoaded, ""},
        {"c.sor", TraceReadStatus::NoFreeSlot, ""},
    });
    EXPECT_EQ(message, loadText("IDS_REPORT_FILES_LEFT_OUT") + "\n"
                           "a.sor: " + loadText("IDS_OPEN_DATA_INVALID") + "\n"
                           "b.sor: " + loadText("IDS_OPEN_FILE_ERROR") + " (bad checksum)\n"
                           "B.SOR: " + loadText("IDS_REPORT_FILE_TWICE") + "\n"
                           "c.sor: " + loadText("IDS_REPORT_NO_FREE_SLOT"));
    EXPECT_NE(loadText("IDS_REPORT_FILE_TWICE"), "");

    // A chosen file whose name differs only in case from one loaded is left out as a repeat.
    folder.write("TRACE1.SOR", TestFolder::readFile(folder.file("trace1.sor")));
    const LoadOutcome twice = loadChosenFiles(table, folder.path(), {"trace1.sor", "TRACE1.SOR"});
    ASSERT_EQ(twice.leftOut.size(), 1u);
    EXPECT_EQ(twice.leftOut[0].reason, TraceReadStatus::AlreadyLoaded);
}

TEST_F(ReportLoadingTest, WizardWritesToTheConfigurationStore)
{
    // QUIT: the folder goes to all three language sections and nothing else changes.
    const std::string before = configStore().read("RepLayWaveLay_EN", "NumberOfFiber");
    ASSERT_TRUE(writeReportFolder(configStore(), "/data/job 7"));
    for (const char* section : {"RepLayWaveLay", "RepLayWaveLay_EN", "RepLayWaveLay_PT"})
        EXPECT_EQ(configStore().read(section, "Folder1"), "/data/job 7") << section;
    EXPECT_EQ(configStore().read("RepLayWaveLay_EN", "NumberOfFiber"), before);

    // NEXT on the file page: the fibre numbers as the decimal text of their integer values.
    const struct {
        const char* stored;
        const char* rewritten;
    } numbers[] = {{"", "0"}, {"abc", "0"}, {"12", "12"}, {"12 fibres", "12"}, {"-3", "-3"}};
    for (const auto& c : numbers) {
        ReportSettings r;
        r.NumberOfFiber = c.stored;
        r.StartOfFiberNo = c.stored;
        rewriteFiberNumbers(r);
        EXPECT_EQ(r.NumberOfFiber, c.rewritten) << c.stored;
        EXPECT_EQ(r.StartOfFiberNo, c.rewritten) << c.stored;
    }

    // Traces per page are stored at once, in the one section all languages share.
    ReportSettings r;
    reportoptions::chooseTracesPerPage(r, configStore(), 1);
    EXPECT_EQ(r.WaveList, "1");
    EXPECT_EQ(configStore().read("RepLayWaveLay", "WaveList"), "1");
    reportoptions::chooseTracesPerPage(r, configStore(), 5);
    EXPECT_EQ(configStore().read("RepLayWaveLay", "WaveList"), "1");
}

TEST(ReportPageOptions, ThePageShowsTheSettingsInMemory)
{
    using reportoptions::Kind;
    using reportoptions::PageOptions;
    const struct {
        const char *print, *waveList, *listFormat;
        PageOptions shown;
    } cases[] = {
        // A fresh configuration: summary, A-1, one trace per page.
        {"", "", "", {Kind::Summary, 0, 0}},
        {"1", "3", "2", {Kind::Trace, 3, 2}},
        {"0", "4", "3", {Kind::Summary, 4, 3}},
        {"2", "1", "1", {Kind::Summary, 1, 1}},
        // Codes out of range check nothing.
        {"1", "5", "4", {Kind::Trace, -1, -1}},
        {"1", "-1", "x", {Kind::Trace, -1, 0}},
    };
    for (const auto& c : cases) {
        ReportSettings r;
        r.Print = c.print;
        r.WaveList = c.waveList;
        r.ListFormat = c.listFormat;
        EXPECT_EQ(reportoptions::pageOptionsOf(r), c.shown) << c.print << "/" << c.waveList << "/" << c.listFormat;
    }

    ReportSettings r;
    reportoptions::chooseKind(r, Kind::Trace);
    EXPECT_EQ(r.Print, "1");
    reportoptions::chooseKind(r, Kind::Summary);
    EXPECT_EQ(r.Print, "0");
    reportoptions::chooseFormat(r, 2);
    reportoptions::chooseFormat(r, 9);
    EXPECT_EQ(r.ListFormat, "2");
}
