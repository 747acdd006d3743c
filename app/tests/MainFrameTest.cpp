// The main frame driven like a user: languages, exit question, layout, report wizard entry,
// command enabling, open, save, help and the screen settings, with the dialogs answered
// through the prompts seam.
#include "ChildFrame.h"
#include "ConfigStore.h"
#include "MainFrame.h"
#include "OtdrIds.h"
#include "ProgramFolder.h"
#include "ScreenSettingsSheet.h"
#include "Settings.h"
#include "TestApplication.h"
#include "Texts.h"
#include "TraceTable.h"
#include "UiPrompts.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <filesystem>
#include <fstream>

namespace ids = otdr::ids;

namespace {

// Answers the dialogs as a test tells it and records what was shown.
class ScriptedPrompts : public CUiPrompts {
public:
    // Answers for confirm are taken from the front. Once the queue is empty, every further
    // question is answered No.
    std::deque<bool> confirmAnswers;
    // Every confirm text in the order asked, so a test can check both which question appeared and
    // how often.
    QStringList confirmTexts;
    QStringList errors;
    // Returned unchanged by every open dialog. openAsked counts the dialogs, so a test can tell
    // when Open refused before asking.
    QStringList openAnswer;
    int openAsked = 0;
    // The folder the frame proposed in the last open dialog.
    QString openDir;
    // An empty name is what the save test uses for Cancel.
    QString saveAnswer;
    QList<QUrl> opened;
    // Result of openUrl; setting it to false simulates a browser that does not start.
    bool openResult = true;
    // Colour handed back by the colour chooser; with no value the chooser returns none.
    std::optional<QColor> colour;

    QStringList openFileNames(QWidget*, const QString& dir, const QString&) override
    {
        ++openAsked;
        openDir = dir;
        return openAnswer;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return saveAnswer; }
    bool confirm(QWidget*, const QString& text) override
    {
        confirmTexts << text;
        if (confirmAnswers.empty())
            return false;
        const bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    void error(QWidget*, const QString& text) override { errors << text; }
    std::optional<QColor> chooseColour(QWidget*) override { return colour; }
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return openResult;
    }
};

// Reads the whole file as raw bytes. A missing file gives an empty string, so before/after
// comparisons of the configuration file work byte for byte.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MainFrameTest : public ::testing::Test {
protected:
    // Each test gets a scratch program folder, an empty trace table, Chinese and the scripted
    // prompts. The frame itself is made per test through startFrame.
    void SetUp() override
    {
        testApplication();
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(program.valid());
        root = program.path();
        traceTable().clearAllTraces();
        setLanguage(0);
        setUiPrompts(&prompts);
    }
    // Detaches the prompts before the fixture's prompts member is destroyed, and empties the
    // process-wide trace table so that no traces carry into the next test.
    void TearDown() override
    {
        setUiPrompts(nullptr);
        traceTable().clearAllTraces();
    }

    // Sizes the frame before finishStartup, so startup lays out for 1200 by 800. The frame is not
    // shown here; tests that need visibility or geometry show it themselves.
    std::unique_ptr<CMainFrame> startFrame()
    {
        auto f = std::make_unique<CMainFrame>();
        f->resize(1200, 800);
        f->finishStartup();
        return f;
    }

    // Samples come from the source tree, not the scratch folder, so the folder Open proposes first
    // differs from the folder it remembers afterwards.
    static QString sample(const char* name)
    {
        return QString::fromUtf8(OTDR_SOURCE_DIR) + QStringLiteral("/default/curve/") + QString::fromUtf8(name);
    }

    // Fires a command through its menu action, the same path a menu click takes.
    static void trigger(CMainFrame& f, int id)
    {
        QAction* a = f.menuAction(id);
        ASSERT_NE(a, nullptr) << id;
        a->trigger();
    }

    // A file of the scratch program folder.
    QString scratchFile(const char* name) const { return QString::fromStdString(program.file(name)); }

    ProgramFolder program;
    std::string root;
    ScriptedPrompts prompts;
};

TEST_F(MainFrameTest, StartsInTheStoredLanguage)
{
    // stored is the option text written before startup. frameTitle is compared only where a fixed
    // text is given; otherwise the title is checked against loadText alone.
    const struct {
        const char* stored;
        int language;
        QString file, open, tooltip, frameTitle;
    } cases[] = {
        {"1", 1, "&File", "&Open File", "Open File", "Trace Window"},
        {"2", 2, "&Arquivo", "&Abrir Arquivo", "Arquivo Aberto", QString()},
        {"0", 0, QString::fromUtf8("文件(&F)"), QString::fromUtf8("打开文件"), QString::fromUtf8("打开文件"), QString()},
        {"9", 0, QString::fromUtf8("文件(&F)"), QString::fromUtf8("打开文件"), QString::fromUtf8("打开文件"), QString()},
    };
    for (const auto& c : cases) {
        // Reset before writing, so the invalid stored 9 shows as language 0 rather than the
        // previous case's language.
        setLanguage(0);
        writeConfig("Language", "LanguageOpt", c.stored);
        auto f = startFrame();
        EXPECT_EQ(currentLanguage(), c.language) << c.stored;
        // The first entry of the menu bar is the File menu in each language.
        EXPECT_EQ(f->menuBar()->actions().first()->text(), c.file) << c.stored;
        EXPECT_EQ(f->menuAction(ids::kCmdOpenFile)->text(), c.open) << c.stored;
        EXPECT_EQ(f->toolbarAction(ids::kCmdOpenFile)->toolTip(), c.tooltip) << c.stored;
        EXPECT_EQ(f->waveFrame()->windowTitle(), QString::fromStdString(loadText("IDS_FRM_WAVE_TITLE")));
        if (!c.frameTitle.isEmpty()) {
            EXPECT_EQ(f->waveFrame()->windowTitle(), c.frameTitle);
        }
        EXPECT_EQ(f->exitQuestion(), QString::fromStdString(loadText("IDS_OKORCANCEL")));
        EXPECT_FALSE(f->exitQuestion().isEmpty());
        EXPECT_FALSE(f->hasTraces());
    }
}

TEST_F(MainFrameTest, SwitchingToPortugueseAndBackRebuildsMenusAndStoresAtOnce)
{
    auto f = startFrame();
    // The menu command switches the language and rebuilds menus and toolbars in the same call.
    trigger(*f, ids::kCmdLanguagePortuguese);
    EXPECT_EQ(currentLanguage(), 2);
    EXPECT_EQ(readConfig("Language", "LanguageOpt"), "2"); // written at once, not at exit
    EXPECT_EQ(f->menuAction(ids::kCmdSaveFile)->text(), QStringLiteral("&Salvar Arquivo"));
    EXPECT_TRUE(f->menuAction(ids::kCmdLanguagePortuguese)->isChecked());
    EXPECT_EQ(f->toolbarAction(ids::kCmdRemoteSetting)->toolTip(), QString::fromUtf8("Configuração Remoto"));
    // The enabling update re-sets Save and Print to their own Portuguese texts.
    EXPECT_EQ(f->toolbarAction(ids::kCmdSaveFile)->toolTip(), QStringLiteral("Salve o arquivo"));
    EXPECT_EQ(f->toolbarAction(ids::kCmdPrint)->toolTip(), QString::fromUtf8("Impressão"));
    EXPECT_EQ(f->eventFrame()->windowTitle(), QString::fromStdString(loadText("IDS_FRM_EVENT_TITLE")));

    // A menu changed in between does not survive: menus come from their resources each time.
    f->menuAction(ids::kCmdOpenFile)->setText(QStringLiteral("changed"));
    f->menuBar()->addMenu(QStringLiteral("extra"));
    trigger(*f, ids::kCmdLanguageChinese);
    EXPECT_EQ(currentLanguage(), 0);
    EXPECT_EQ(readConfig("Language", "LanguageOpt"), "0");
    EXPECT_EQ(f->menuAction(ids::kCmdOpenFile)->text(), QString::fromUtf8("打开文件"));
    // The added menu is gone and the bar holds its seven menus again.
    EXPECT_EQ(f->menuBar()->actions().size(), 7);
    EXPECT_EQ(f->toolbarAction(ids::kCmdSaveFile)->toolTip(), QString::fromUtf8("保存轨迹文件"));
    EXPECT_EQ(f->toolbarAction(ids::kCmdRemoteConnect)->toolTip(), QString::fromUtf8("远程连接到设备"));
}

TEST_F(MainFrameTest, CancelledExitKeepsRunningAndWritesNothing)
{
    // English is stored, so startup runs in English and a confirmed exit writes the _EN report
    // section.
    writeConfig("Language", "LanguageOpt", "1");
    auto f = startFrame();
    f->show();
    // Changed in memory only; the file must stay as it is until a confirmed exit.
    reportSettings().ListFormat = "7";
    // Snapshot of the configuration file's bytes, used to show that a cancelled close wrote
    // nothing.
    const std::string before = readFile(configFilePath());

    // The exit question is answered No, so close() returns false and the frame stays visible.
    prompts.confirmAnswers = {false};
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(prompts.confirmTexts, QStringList{f->exitQuestion()});
    EXPECT_EQ(readFile(configFilePath()), before);

    prompts.confirmAnswers = {true};
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isVisible());
    // The settings of the current language are written on exit.
    EXPECT_EQ(readConfig("RepLayListLay_EN", "ListFormat"), "7");
}

TEST_F(MainFrameTest, ChildFramesFollowTheResizeRule)
{
    auto f = startFrame();
    f->show();
    for (QSize size : {QSize(1000, 700), QSize(1300, 900)}) {
        f->resize(size);
        // Handles the resize so the child frames are laid out before their geometry is read.
        QApplication::processEvents();
        const otdr::shell::Rect client = f->clientRect();
        // The wave frame takes the upper two thirds of the client height; a client height of 600
        // puts the border at 400.
        const int border = client.height() * 2 / 3;
        EXPECT_EQ(f->waveFrame()->geometry(), QRect(0, 0, client.width(), border));
        EXPECT_EQ(f->eventFrame()->geometry().top(), border);
        // The event frame ends, and the thumbnail frame starts, at three quarters of the client
        // width: 750 for a width of 1000.
        EXPECT_EQ(f->eventFrame()->geometry().right() + 1, client.width() * 3 / 4);
        EXPECT_EQ(f->thumbnailFrame()->geometry().left(), client.width() * 3 / 4);
        // The lower frames end where the MDI area ends.
        EXPECT_EQ(f->eventFrame()->geometry().bottom() + 1, f->centralWidget()->height());
    }
    EXPECT_TRUE(f->waveFrame()->isVisible());
    EXPECT_TRUE(f->eventFrame()->isVisible());
    EXPECT_TRUE(f->thumbnailFrame()->isVisible());
    EXPECT_FALSE(f->reportFrame()->isVisible());
    EXPECT_FALSE(f->mainSettingFrame()->isVisible());
    // Child frames offer no close button.
    EXPECT_FALSE(f->waveFrame()->windowFlags() & Qt::WindowSystemMenuHint);
}

TEST_F(MainFrameTest, FramesToggleAndOriginalSettingRestoresThem)
{
    auto f = startFrame();
    f->show();
    QApplication::processEvents();
    // The starting geometry, which Original Setting must bring back after the frame is moved.
    const QRect waveRect = f->waveFrame()->geometry();
    // Each window command toggles its frame and its checked menu entry.
    trigger(*f, ids::kCmdWaveWindow);
    trigger(*f, ids::kCmdThumbnailWindow);
    EXPECT_FALSE(f->waveFrame()->isVisible());
    EXPECT_FALSE(f->menuAction(ids::kCmdWaveWindow)->isChecked());
    EXPECT_FALSE(f->thumbnailFrameVisible());
    // Moved by hand, so that restoring the geometry is really exercised.
    f->waveFrame()->move(40, 40);

    trigger(*f, ids::kCmdOriginalSetting);
    EXPECT_TRUE(f->waveFrame()->isVisible());
    EXPECT_TRUE(f->thumbnailFrame()->isVisible());
    EXPECT_TRUE(f->menuAction(ids::kCmdWaveWindow)->isChecked());
    EXPECT_TRUE(f->menuAction(ids::kCmdThumbnailWindow)->isChecked());
    EXPECT_EQ(f->waveFrame()->geometry(), waveRect);
}

TEST_F(MainFrameTest, ReportWizardWithoutTracesAsksNothingAndDisablesCommands)
{
    auto f = startFrame();
    f->show();
    // No traces are loaded, so the wizard opens without asking anything.
    trigger(*f, ids::kCmdReportWizard);
    EXPECT_TRUE(prompts.confirmTexts.isEmpty());
    EXPECT_TRUE(f->reportMode());
    EXPECT_FALSE(f->waveFrame()->isVisible());
    EXPECT_FALSE(f->eventFrame()->isVisible());
    EXPECT_FALSE(f->thumbnailFrame()->isVisible());
    EXPECT_TRUE(f->reportFrame()->isVisible());
    EXPECT_EQ(f->reportFrame()->geometry(), f->centralWidget()->rect());

    // In report mode the file, language, report, screen and remote commands are disabled, while
    // about, exit, help and print setting stay usable.
    for (int id : {ids::kCmdOpenFile, ids::kCmdSaveFile, ids::kCmdLanguageEnglish, ids::kCmdReportWizard,
                   ids::kCmdWaveScreenSetting, ids::kCmdRemoteConnect})
        EXPECT_FALSE(f->menuAction(id)->isEnabled()) << id;
    for (int id : {ids::kCmdAbout, ids::kCmdExit, ids::kCmdHelpContent, ids::kCmdPrintSetting})
        EXPECT_TRUE(f->menuAction(id)->isEnabled()) << id;
    EXPECT_FALSE(f->toolbarAction(ids::kCmdOpenFile)->isEnabled());
    EXPECT_TRUE(f->toolbarAction(ids::kCmdAbout)->isEnabled());

    // Leaving through the report pages restores the normal frames beside the panel.
    f->setReportLayout(true);
    EXPECT_FALSE(f->reportFrame()->isVisible());
    EXPECT_TRUE(f->mainSettingFrame()->isVisible());
    // With the panel shown, the normal frames start 250 pixels from the left and end at 490.
    EXPECT_EQ(f->waveFrame()->geometry().left(), 250);
    EXPECT_EQ(f->waveFrame()->geometry().bottom() + 1, 490);
}

TEST_F(MainFrameTest, OpenReadsChosenFilesAndEnablesTraceCommands)
{
    auto f = startFrame();
    // Save stays disabled until a trace is loaded.
    EXPECT_FALSE(f->menuAction(ids::kCmdSaveFile)->isEnabled());
    prompts.openAnswer = {sample("link-10km-1310nm.sor"), sample("trunk-40km-1550nm.sor")};
    trigger(*f, ids::kCmdOpenFile);
    // With nothing remembered yet, Open proposes the program folder's default/curve folder, with a
    // trailing slash.
    EXPECT_EQ(prompts.openDir, QString::fromStdString(root) + QStringLiteral("/default/curve/"));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(traceTable().loadedCount, 2);
    // The second file becomes current. Indices count from zero, as record(2) maps to Trace3 in the
    // colour test.
    EXPECT_EQ(traceTable().currentTrace, 1);
    EXPECT_TRUE(f->hasTraces());
    EXPECT_TRUE(f->menuAction(ids::kCmdSaveFile)->isEnabled());
    EXPECT_TRUE(f->toolbarAction(ids::kCmdPrint)->isEnabled());
    // The folder is remembered for the next Open.
    EXPECT_EQ(readRegistryText("filepathrpt"), QString::fromUtf8(OTDR_SOURCE_DIR "/default/curve").toStdString());
    // An empty answer loads nothing; it is used here to see that the remembered folder, stored
    // without a trailing slash, is proposed next.
    prompts.openAnswer.clear();
    trigger(*f, ids::kCmdOpenFile);
    EXPECT_EQ(prompts.openDir, QString::fromUtf8(OTDR_SOURCE_DIR "/default/curve"));

    // Opening the same file again is skipped silently.
    prompts.openAnswer = {sample("link-10km-1310nm.sor")};
    trigger(*f, ids::kCmdOpenFile);
    EXPECT_EQ(traceTable().loadedCount, 2);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(MainFrameTest, OpenReportsUnreadableFilesAndTheTraceLimit)
{
    auto f = startFrame();
    // A file in the scratch folder holding text that is not a trace.
    const QString broken = scratchFile("broken.sor");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a trace file");
    }
    prompts.openAnswer = {broken, sample("patchcords-1625nm.sor")};
    trigger(*f, ids::kCmdOpenFile);
    ASSERT_EQ(prompts.errors.size(), 1);
    const QString fileError = QString::fromStdString(loadText("IDS_OPEN_FILE_ERROR"));
    const QString dataInvalid = QString::fromStdString(loadText("IDS_OPEN_DATA_INVALID"));
    // Either message is accepted, depending on whether reading the file or checking its data
    // fails. Either way the message must name the file.
    EXPECT_TRUE(prompts.errors[0].startsWith(fileError) || prompts.errors[0].startsWith(dataInvalid));
    EXPECT_TRUE(prompts.errors[0].contains(broken));
    EXPECT_EQ(traceTable().loadedCount, 1); // the failed file left its slot to the next one

    // Eight traces: Open refuses before the dialog.
    QStringList copies;
    // Nine copies of one sample under different paths, so none is skipped as the same file and
    // only the limit stops them.
    for (int i = 0; i < 9; ++i) {
        const QString copy = QString::fromStdString(program.file("copy" + std::to_string(i) + ".sor"));
        ASSERT_TRUE(QFile::copy(sample("link-10km-1310nm.sor"), copy));
        copies << copy;
    }
    prompts.errors.clear();
    prompts.openAnswer = copies; // only seven fit
    trigger(*f, ids::kCmdOpenFile);
    // Files past the limit are dropped without a message: 1 loaded plus 7 reaches 8.
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_EQ(traceTable().loadedCount, 8);
    // With eight traces loaded, Open shows the limit text and no dialog, so openAsked does not
    // grow.
    const int asked = prompts.openAsked;
    trigger(*f, ids::kCmdOpenFile);
    EXPECT_EQ(prompts.openAsked, asked);
    EXPECT_EQ(prompts.errors, QStringList{QString::fromStdString(loadText("IDS_MAX_CURVE"))});
}

TEST_F(MainFrameTest, SaveWritesTheCurrentTraceAndReportsFailure)
{
    auto f = startFrame();
    f->openTraceFilePaths({sample("link-10km-1310nm.sor")});
    ASSERT_EQ(traceTable().loadedCount, 1);

    prompts.saveAnswer.clear(); // Cancel
    trigger(*f, ids::kCmdSaveFile);
    EXPECT_TRUE(prompts.errors.isEmpty());

    prompts.saveAnswer = scratchFile("saved.sor");
    trigger(*f, ids::kCmdSaveFile);
    EXPECT_TRUE(prompts.errors.isEmpty());
    // More than 1000 bytes, so a real trace was written rather than an empty file.
    EXPECT_GT(QFile(prompts.saveAnswer).size(), 1000);
    // The saved file opens again as a trace.
    f->openTraceFilePaths({prompts.saveAnswer});
    EXPECT_EQ(traceTable().loadedCount, 2);

    // The missing folder makes writing fail, and the error names the path.
    prompts.saveAnswer = scratchFile("no-such-folder/saved.sor");
    trigger(*f, ids::kCmdSaveFile);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(prompts.saveAnswer));
}

TEST_F(MainFrameTest, ReportWizardQuestionCancelKeepsTracesAndOkEmptiesThem)
{
    auto f = startFrame();
    f->openTraceFilePaths({sample("link-10km-1310nm.sor")});
    ASSERT_TRUE(f->hasTraces());

    // With traces loaded the wizard first asks the IDS_DELETE_EDITEDVIEW question. No leaves
    // report mode off and keeps the trace and the Save command.
    prompts.confirmAnswers = {false};
    trigger(*f, ids::kCmdReportWizard);
    EXPECT_EQ(prompts.confirmTexts, QStringList{QString::fromStdString(loadText("IDS_DELETE_EDITEDVIEW"))});
    EXPECT_FALSE(f->reportMode());
    EXPECT_TRUE(f->hasTraces());
    EXPECT_EQ(traceTable().loadedCount, 1);
    EXPECT_TRUE(f->menuAction(ids::kCmdSaveFile)->isEnabled());

    // Yes empties the trace table and enters report mode.
    prompts.confirmAnswers = {true};
    trigger(*f, ids::kCmdReportWizard);
    EXPECT_TRUE(f->reportMode());
    EXPECT_FALSE(f->hasTraces());
    EXPECT_EQ(traceTable().loadedCount, 0);
}

TEST_F(MainFrameTest, HelpOpensTheShippedGuideOfEachLanguage)
{
    auto f = startFrame();
    // Switches to Portuguese first, while the scratch folder has no help folder yet.
    trigger(*f, ids::kCmdLanguagePortuguese);
    trigger(*f, ids::kCmdHelpContent);
    // No guide at all: a message naming where it belongs, nothing opened.
    EXPECT_TRUE(prompts.opened.isEmpty());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith(QString::fromStdString(loadText("IDS_HELP_NOT_FOUND"))));
    EXPECT_TRUE(prompts.errors[0].endsWith(QStringLiteral("/help/pt_BR/index.html")));

    // Links the source tree's help folder into the scratch program folder, so each language's
    // index.html exists.
    std::filesystem::create_directory_symlink(std::string(OTDR_SOURCE_DIR) + "/help", root + "/help");
    const struct {
        int command;
        const char* guide;
    } cases[] = {
        {ids::kCmdLanguageChinese, "/help/zh_CN/index.html"},
        {ids::kCmdLanguageEnglish, "/help/en/index.html"},
        {ids::kCmdLanguagePortuguese, "/help/pt_BR/index.html"},
    };
    // Each language switch changes the guide folder. The earlier error stays the only one.
    for (const auto& c : cases) {
        prompts.opened.clear();
        trigger(*f, c.command);
        trigger(*f, ids::kCmdHelpContent);
        ASSERT_EQ(prompts.opened.size(), 1) << c.guide;
        EXPECT_EQ(prompts.opened[0].toLocalFile(), QString::fromStdString(root + c.guide));
        EXPECT_TRUE(QFileInfo(prompts.opened[0].toLocalFile()).isFile()) << c.guide;
    }
    EXPECT_EQ(prompts.errors.size(), 1);

    // A browser that does not start: the message tells where the guide is.
    prompts.openResult = false;
    trigger(*f, ids::kCmdHelpContent);
    ASSERT_EQ(prompts.errors.size(), 2);
    // The text is IDS_HELP_NOT_OPENED, a line break, and the guide's path under the program
    // folder.
    EXPECT_EQ(prompts.errors[1], QString::fromStdString(loadText("IDS_HELP_NOT_OPENED") + "\n" + root +
                                                        "/help/pt_BR/index.html"));
}

TEST_F(MainFrameTest, HelpFileOfTheLanguageGoesBeforeTheGuide)
{
    auto f = startFrame();
    std::filesystem::create_directory_symlink(std::string(OTDR_SOURCE_DIR) + "/help", root + "/help");
    // Help files in the program folder's root for English and Chinese only.
    for (const char* name : {"OTDR_EN.chm", "OTDR_CH.chm"})
        std::ofstream(root + "/" + name) << "help";
    // Portuguese has no help file of its own and opens the English one ahead of the guide; Chinese
    // opens its own.
    trigger(*f, ids::kCmdLanguagePortuguese);
    trigger(*f, ids::kCmdHelpContent);
    trigger(*f, ids::kCmdLanguageChinese);
    trigger(*f, ids::kCmdHelpContent);
    ASSERT_EQ(prompts.opened.size(), 2);
    EXPECT_EQ(prompts.opened[0].toLocalFile(), QString::fromStdString(root + "/OTDR_EN.chm"));
    EXPECT_EQ(prompts.opened[1].toLocalFile(), QString::fromStdString(root + "/OTDR_CH.chm"));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(MainFrameTest, AppliedTraceColourReachesTheLoadedTrace)
{
    auto f = startFrame();
    f->openTraceFilePaths({sample("link-10km-1310nm.sor"), sample("trunk-40km-1550nm.sor"),
                           sample("patchcords-1625nm.sor")});
    ASSERT_EQ(traceTable().loadedCount, 3);
    // The colour chooser answers with red 0x12, green 0x34 and blue 0x56.
    prompts.colour = QColor(0x12, 0x34, 0x56);
    bool sawSheet = false;
    // trigger blocks while the modal sheet runs, so this zero-delay timer fires inside the sheet's
    // event loop. It presses the third colour button and then OK. If no sheet is up, sawSheet
    // stays false.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CConfigSheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        sawSheet = true;
        otdrFindChild<QPushButton>(sheet, ids::kColourButtonFirst + 2)->click();
        otdrFindChild<QPushButton>(sheet, ids::kSheetOk)->click();
    });
    trigger(*f, ids::kCmdWaveScreenSetting);
    ASSERT_TRUE(sawSheet);
    // The stored value has red in the low byte and blue in the high byte, so 0x12, 0x34, 0x56
    // become 0x563412.
    EXPECT_EQ(traceTable().record(2).colour, 0x563412u);
    EXPECT_EQ(traceTable().traceColours[2], 0x563412u);
    // Written in decimal under Trace3 for index 2.
    EXPECT_EQ(readConfig("Color", "Trace3"), std::to_string(0x563412u));
}

} // namespace

namespace {

TEST_F(MainFrameTest, RemoteConnectShowsTheHiddenConnectionDialog)
{
    auto f = startFrame();
    f->show();
    // The connection dialog exists as a hidden child from startup; the command only shows it.
    auto* dialog = otdrFindChild<QWidget>(f.get(), ids::kRemoteConnDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    trigger(*f, ids::kCmdRemoteConnect);
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
}

} // namespace

namespace {

TEST_F(MainFrameTest, KeyMissingFromOneLanguageFileLeavesOnlyThatLabelEmpty)
{
    // Drop the exit question from the Portuguese file only.
    const std::string port = root + "/Config/Multi_port.ini";
    std::string text = readFile(port);
    // Erases from the key through its newline and leaves the other entries of the file in place.
    const auto at = text.find("IDS_OKORCANCEL=");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find('\n', at) - at + 1);
    std::ofstream(port, std::ios::binary | std::ios::trunc) << text;
    // Texts are read again, so the edited file takes effect before the frame is built.
    reloadTexts();

    auto f = startFrame();
    trigger(*f, ids::kCmdLanguagePortuguese);
    EXPECT_TRUE(f->exitQuestion().isEmpty());
    // Other Portuguese texts still load, so only the removed key comes back empty.
    EXPECT_FALSE(f->reportFrame()->windowTitle().isEmpty());
    trigger(*f, ids::kCmdLanguageEnglish);
    EXPECT_EQ(f->exitQuestion(), QStringLiteral("Do you really want to exit the program?"));
}

TEST_F(MainFrameTest, AboutBoxShowsTitleAndVersion)
{
    auto f = startFrame();
    QString title, texts;
    // Runs once the modal about box is up. It records the title and every label's text joined with
    // |, then accepts the dialog found by its id.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        title = box->windowTitle();
        for (QLabel* l : box->findChildren<QLabel*>())
            texts += l->text() + QLatin1Char('|');
        otdrFindChild<QDialog>(f.get(), ids::kAboutDialog)->accept();
    });
    trigger(*f, ids::kCmdAbout);
    EXPECT_EQ(title, QStringLiteral("About Viewer"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 2.01(2016.08.07)")));
}

} // namespace
