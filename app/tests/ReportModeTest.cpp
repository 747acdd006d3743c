// Report mode driven through the main frame like a user: the wizard walked end to end on a folder
// of real and generated traces, the master-event step, the output page, QUIT back to the normal
// layout, and the wizard's captions in the three languages. Dialogs are answered through the
// prompts seam; the modal file selection and the preview through timers.
#include "CEventlist.h"
#include "CMainSetting.h"
#include "CMyPropertySheet.h"
#include "COtdrTrace.h"
#include "CPrintView.h"
#include "CPropSheet.h"
#include "CPropStep1.h"
#include "CPropStep4.h"
#include "CPropStep5New.h"
#include "CPropStep6.h"
#include "CReport.h"
#include "CReportFileSelect.h"
#include "CReportWizard.h"
#include "CWaveform.h"
#include "ChildFrame.h"
#include "ConfigStore.h"
#include "MainFrame.h"
#include "OtdrIds.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "SorFile.h"
#include "TestApplication.h"
#include "Texts.h"
#include "TraceDescription.h"
#include "TraceTable.h"
#include "UiPrompts.h"
#include "XlsxCheck.h"
#include "XlsxReport.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace ids = otdr::ids;
namespace fs = std::filesystem;

namespace {

class ReportPrompts : public CUiPrompts {
public:
    QStringList errors;
    QString folder;
    int foldersAsked = 0;
    QString saveAs;           // the save dialog's answer
    QStringList saveFolders;  // the folders it started in
    void error(QWidget*, const QString& text) override { errors << text; }
    QString saveFileName(QWidget*, const QString& dir, const QString&, const QString&) override
    {
        saveFolders << dir;
        return saveAs;
    }
    bool confirm(QWidget*, const QString&) override { return true; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override
    {
        ++foldersAsked;
        return folder;
    }
};

// The text of a PDF as pdftotext gives it, pages separated by form feeds.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString columnText(const QTableWidget* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << (list->item(row, column) ? list->item(row, column)->text() : QString());
    return texts.join(QLatin1Char(','));
}

class ReportModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        ASSERT_TRUE(program.valid());
        traceTable().clearAllTraces();
        setLanguage(kLanguageChinese);
        setUiPrompts(&prompts);
        makeTraceFolder();
    }
    void TearDown() override
    {
        setUiPrompts(nullptr);
        traceTable().clearAllTraces();
        setLanguage(kLanguageChinese);
    }

    // Ten traces: the real instruments' files of the fixtures and generated ones to make up
    // ten, named so that their natural order differs from their plain order ("F2" before "F10").
    void makeTraceFolder()
    {
        fs::create_directories(folder);
        std::vector<fs::path> real;
        const fs::path fixtures = fs::path(OTDR_FIXTURES) / "sor";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fixtures, ec))
            if (entry.path().extension() == ".sor" && real.size() < 6)
                real.push_back(entry.path());
        std::sort(real.begin(), real.end());
        for (int i = 1; i <= 10; ++i) {
            const fs::path target = fs::path(folder) / ("F" + std::to_string(i) + ".sor");
            if (static_cast<std::size_t>(i) <= real.size()) {
                fs::copy_file(real[static_cast<std::size_t>(i - 1)], target);
                continue;
            }
            tracegen::Description d;
            tracegen::applySetting(d, "length", std::to_string(2 + i) + "km");
            tracegen::applySetting(d, "event", "1500,0.4,6");
            CSorFile().saveSorFile(target.string(), tracegen::toSorData(tracegen::generate(d.trace), d));
        }
        std::ofstream(fs::path(folder) / "notes.txt") << "not a trace";
    }

    std::unique_ptr<CMainFrame> startFrame()
    {
        auto f = std::make_unique<CMainFrame>();
        f->resize(1400, 900);
        f->finishStartup();
        f->show();
        return f;
    }

    static CReport* reportOf(CMainFrame& f) { return qobject_cast<CReport*>(f.reportFrame()->view()); }
    static CMainSetting* panelOf(CMainFrame& f) { return qobject_cast<CMainSetting*>(f.mainSettingFrame()->view()); }
    static CWaveform* waveOf(CMainFrame& f) { return qobject_cast<CWaveform*>(f.waveFrame()->view()); }

    // The file page's button, then in the dialog: the folder browser, every file of the folder
    // in a batch, OK.
    void chooseAllFiles(CPropSheet& sheet)
    {
        prompts.folder = QString::fromStdString(folder);
        bool sawDialog = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CReportFileSelect*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            sawDialog = true;
            otdrFindChild<QPushButton>(dialog, ids::kFileSelectBrowse)->click();
            dialog->folderList()->selectAll();
            otdrFindChild<QPushButton>(dialog, ids::kFileSelectBatch)->click();
            otdrFindChild<QPushButton>(dialog, ids::kSheetOk)->click();
        });
        sheet.step4()->filePanel()->chooseButton()->click();
        ASSERT_TRUE(sawDialog);
    }

    // The trace view, event table and thumbnail as in normal mode, the report frames hidden.
    static void expectNormalLayout(CMainFrame& f)
    {
        EXPECT_FALSE(f.reportMode());
        EXPECT_TRUE(f.waveFrame()->isVisible());
        EXPECT_TRUE(f.eventFrame()->isVisible());
        EXPECT_TRUE(f.thumbnailFrame()->isVisible());
        EXPECT_FALSE(f.reportFrame()->isVisible());
        EXPECT_FALSE(f.mainSettingFrame()->isVisible());
        EXPECT_EQ(traceTable().loadedCount, 0);
        EXPECT_FALSE(f.printView()->singleTraceMode == 0);
        EXPECT_FALSE(otdrFindChild<QToolButton>(waveOf(f), ids::kWaveAddEvent)->isHidden());
        EXPECT_FALSE(otdrFindChild<QToolButton>(waveOf(f), ids::kWaveDeleteEvent)->isHidden());
    }

    ProgramFolder program;
    TestFolder scratch;
    std::string folder = scratch.file("job 12");
    ReportPrompts prompts;
};

} // namespace

TEST_F(ReportModeTest, WizardWalkedEndToEnd)
{
    auto f = startFrame();
    f->runCommand(ids::kCmdReportWizard);
    CReport* report = reportOf(*f);
    ASSERT_NE(report, nullptr);
    CPropSheet* sheet = report->sheet();
    CReportHead* head = report->wizard()->head();
    EXPECT_EQ(sheet->activePage(), 0);
    EXPECT_EQ(f->printView()->singleTraceMode, 0);

    // Page 1: two traces per page, stored before any NEXT.
    sheet->step1()->waveRadio()->click();
    sheet->step1()->tracesPerPageRadio(1)->click();
    EXPECT_EQ(readConfig("RepLayWaveLay", "WaveList"), "1");
    sheet->nextButton()->click();
    EXPECT_EQ(sheet->activePage(), 1);
    EXPECT_FALSE(head->stepButton(4)->isHidden());

    // The file page refuses NEXT without files.
    sheet->nextButton()->click();
    EXPECT_EQ(prompts.errors, QStringList{QString::fromStdString(loadText("IDS_REPORT_STEP4_CHOOSEFILES"))});
    EXPECT_EQ(sheet->activePage(), 1);
    EXPECT_TRUE(f->reportFrame()->isVisible());
    prompts.errors.clear();

    chooseAllFiles(*sheet);
    QTableWidget* files = sheet->step4()->filePanel()->fileList();
    EXPECT_EQ(columnText(files, 1), QStringLiteral("F1.sor,F2.sor,F3.sor,F4.sor,F5.sor,F6.sor,F7.sor,F8.sor,F9.sor,F10.sor"));
    EXPECT_EQ(columnText(files, 0), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    EXPECT_EQ(otdrFindChild<QLineEdit>(sheet->step4(), ids::kStep4Folder)->text(), QString::fromStdString(folder));

    // Cancel keeps the report's choice, even after the dialog's own choice was cleared.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<CReportFileSelect*>(QApplication::activeModalWidget())) {
            otdrFindChild<QPushButton>(dialog, ids::kFileSelectClearAll)->click();
            otdrFindChild<QPushButton>(dialog, ids::kSheetCancel)->click();
        }
    });
    sheet->step4()->filePanel()->chooseButton()->click();
    EXPECT_EQ(sheet->step4()->filePanel()->chosenFiles().size(), 10u);
    EXPECT_EQ(files->rowCount(), 10);

    // NEXT: the master-event layout with ten rows and the first eight traces, read as they are.
    auto expectMasterStep = [&] {
        EXPECT_FALSE(f->reportFrame()->isVisible());
        EXPECT_TRUE(f->mainSettingFrame()->isVisible());
        EXPECT_TRUE(f->waveFrame()->isVisible());
        QTableWidget* list = panelOf(*f)->page()->fileList();
        EXPECT_EQ(list->rowCount(), 10);
        EXPECT_EQ(columnText(list, 0), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
        EXPECT_EQ(traceTable().loadedCount, 8);
        EXPECT_EQ(traceTable().traceSlots[7].fileName, "F8.sor");
        EXPECT_EQ(waveOf(*f)->plot()->state().curves().size(), 8u);
        auto* events = qobject_cast<CEventlist*>(f->eventFrame()->view());
        EXPECT_EQ(events->table()->rowCount(), static_cast<int>(traceTable().record(0).events.size()));
        EXPECT_TRUE(otdrFindChild<QToolButton>(waveOf(*f), ids::kWaveAddEvent)->isHidden());
        EXPECT_TRUE(otdrFindChild<QToolButton>(waveOf(*f), ids::kWaveDeleteEvent)->isHidden());
    };
    sheet->nextButton()->click();
    expectMasterStep();
    EXPECT_EQ(sheet->activePage(), 1);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();

    // "Previous" returns to the file page; NEXT again gives the same rows and traces, nothing left over.
    panelOf(*f)->previousButton()->click();
    EXPECT_TRUE(f->reportFrame()->isVisible());
    EXPECT_FALSE(f->mainSettingFrame()->isVisible());
    EXPECT_EQ(sheet->activePage(), 1);
    sheet->nextButton()->click();
    expectMasterStep();

    // "Next" goes on to the content page, which shows the current trace's file.
    panelOf(*f)->nextButton()->click();
    EXPECT_TRUE(f->reportFrame()->isVisible());
    EXPECT_EQ(sheet->activePage(), 2);
    EXPECT_EQ(otdrFindChild<QLabel>(sheet->step5(), ids::kStep5Job[3])->text(),
              QString::fromStdString(loadText("IDS_JOB_FILE")) + QStringLiteral(":F1.sor"));
    // PREV goes back to the master-event step with its traces.
    sheet->prevButton()->click();
    expectMasterStep();
    panelOf(*f)->nextButton()->click();

    // NEXT empties the table and shows the output page; the step bar shows steps 1, 4, 5 and 6.
    sheet->nextButton()->click();
    EXPECT_EQ(sheet->activePage(), 3);
    EXPECT_EQ(traceTable().loadedCount, 0);
    for (int step = 1; step <= 6; ++step)
        EXPECT_EQ(head->stepButton(step)->isHidden(), step == 2 || step == 3) << step;
    EXPECT_FALSE(sheet->nextButton()->isEnabled());
    // Back to the master-event step over the emptied table: its traces are loaded again.
    sheet->prevButton()->click();
    sheet->prevButton()->click();
    expectMasterStep();
    panelOf(*f)->stepButton(2)->click();
    EXPECT_EQ(sheet->activePage(), 3);
    EXPECT_TRUE(sheet->step6()->excelButton()->isEnabled());  // the frame connects the export
    // Excel loads every chosen file before the export runs.
    int exportedTraces = -1;
    sheet->setExcelExport([&] { exportedTraces = traceTable().loadedCount; });
    ASSERT_TRUE(sheet->step6()->excelButton()->isEnabled());
    sheet->step6()->excelButton()->click();
    EXPECT_EQ(exportedTraces, 10);
    sheet->setExcelExport(nullptr);
    EXPECT_FALSE(sheet->step6()->excelButton()->isEnabled());

    // Preview loads all ten and hands the report pages to the print view.
    bool sawPreview = false;
    QTimer::singleShot(200, [&] {
        if (QPrintPreviewDialog* d = f->printView()->previewDialog()) {
            sawPreview = true;
            d->reject();
        }
    });
    sheet->step6()->previewButton()->click();
    EXPECT_TRUE(sawPreview);
    EXPECT_EQ(traceTable().loadedCount, 10);
    EXPECT_EQ(traceTable().traceSlots[9].fileName, "F10.sor");
    EXPECT_EQ(f->printView()->singleTraceMode, 0);
    EXPECT_EQ(panelOf(*f)->page()->fileList()->rowCount(), 10);

    // The step bar's Step5 shows the master-event layout with what the table holds.
    head->stepButton(5)->click();
    EXPECT_TRUE(f->mainSettingFrame()->isVisible());
    EXPECT_EQ(traceTable().loadedCount, 10);
    panelOf(*f)->stepButton(2)->click();
    EXPECT_EQ(sheet->activePage(), 3);

    // QUIT: the normal layout, an empty table, the folder stored for every language.
    sheet->quitButton()->click();
    expectNormalLayout(*f);
    EXPECT_EQ(sheet->activePage(), 0);
    for (const char* section : {"RepLayWaveLay", "RepLayWaveLay_EN", "RepLayWaveLay_PT"})
        EXPECT_EQ(readConfig(section, "Folder1"), folder) << section;
    EXPECT_TRUE(f->isCommandEnabled(ids::kCmdOpenFile));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();

    // The choice outlives report mode: entering again and NEXT twice reaches the same step.
    f->runCommand(ids::kCmdReportWizard);
    sheet->nextButton()->click();
    sheet->nextButton()->click();
    expectMasterStep();
    // "Cancel" of the panel leaves report mode too.
    panelOf(*f)->cancelButton()->click();
    expectNormalLayout(*f);
}

TEST_F(ReportModeTest, PreviewSavesTheWholeReportAsPdf)
{
    auto f = startFrame();
    f->runCommand(ids::kCmdReportWizard);
    CPropSheet* sheet = reportOf(*f)->sheet();
    sheet->step1()->waveRadio()->click();
    sheet->step1()->tracesPerPageRadio(1)->click();  // two traces per page
    sheet->nextButton()->click();
    chooseAllFiles(*sheet);
    sheet->nextButton()->click();
    panelOf(*f)->nextButton()->click();
    sheet->nextButton()->click();
    ASSERT_EQ(sheet->activePage(), 3);

    // Preview, then its PDF button, the file dialog answered with a file of the scratch folder.
    const QString pdf = QString::fromStdString(scratch.file("report.pdf"));
    bool saved = false;
    QTimer::singleShot(200, [&] {
        QPrintPreviewDialog* preview = f->printView()->previewDialog();
        if (!preview)
            return;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->selectFile(pdf);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        if (QAction* toPdf = preview->findChild<QAction*>(QStringLiteral("printToPdf"))) {
            toPdf->trigger();
            saved = true;
        }
        preview->reject();
    });
    sheet->step6()->previewButton()->click();
    ASSERT_TRUE(saved);

    // Ten traces at two per page: five pages, each file named in exactly one block.
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "no text from " << pdf.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\f')), 5);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(text.count(QStringLiteral("F%1.sor").arg(i)), 1) << i;
    sheet->quitButton()->click();
}

// The output page's Excel button: the save dialog starts in the folder of the last export and
// remembers the new one; the workbook holds every trace's cells, events and picture where the
// maps say; a cancelled export and the failures leave the target as it was.
TEST_F(ReportModeTest, ExcelWritesTheWorkbook)
{
    SKIP_WITHOUT_CHECKER();
    fs::copy(fs::path(OTDR_SOURCE_DIR) / "Excel", program.file("Excel"));
    const std::string start = scratch.file("exports");
    writeConfig("ExcelOut", "Path", start);
    fs::create_directories(scratch.file("out"));
    prompts.saveAs = QString::fromStdString(scratch.file("out/route 7.xls"));
    const std::string workbook = scratch.file("out/route 7.xlsx");

    auto f = startFrame();
    f->runCommand(ids::kCmdReportWizard);
    CPropSheet* sheet = reportOf(*f)->sheet();
    sheet->step1()->waveRadio()->click();
    sheet->step1()->tracesPerPageRadio(1)->click();  // two traces per page
    sheet->nextButton()->click();
    chooseAllFiles(*sheet);
    sheet->nextButton()->click();
    panelOf(*f)->nextButton()->click();
    sheet->nextButton()->click();
    ASSERT_EQ(sheet->activePage(), 3);
    QPushButton* excel = sheet->step6()->excelButton();
    excel->click();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompts.saveFolders, QStringList{QString::fromStdString(start)});
    EXPECT_EQ(readConfig("ExcelOut", "Path"), scratch.file("out"));
    ASSERT_EQ(traceTable().loadedCount, 10);

    const WorkbookDump dump = dumpWorkbook(workbook);
    ASSERT_TRUE(dump.read) << dump.output;
    EXPECT_TRUE(dump.problems.empty()) << dump.output;
    EXPECT_EQ(dump.sheets.size(), 5u);
    EXPECT_EQ(dump.pictures.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
        const int sheetIndex = (i - 1) / 2, top = 60 * ((i - 1) % 2);
        const auto cell = [&](char column, int row) { return dump.cell(sheetIndex, column + std::to_string(top + row)); };
        EXPECT_TRUE(cell('E', 4).ends_with(":F" + std::to_string(i) + ".sor")) << i << ": " << cell('E', 4);
        const TraceRecord& record = traceTable().record(i - 1);
        const auto rows = xlsxreport::eventRowTexts(record.events, displaySettings().distanceUnit, currentLanguage());
        EXPECT_FALSE(rows.empty()) << i;
        for (std::size_t k = 0; k < std::min<std::size_t>(rows.size(), 19); ++k) {
            EXPECT_EQ(cell('A', 42 + static_cast<int>(k)), rows[k][0]) << i;
            EXPECT_EQ(cell('C', 42 + static_cast<int>(k)), rows[k][1]) << i;
        }
    }
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(dump.pictureCells(s), (std::vector<std::string>{"A22", "A82"})) << s;
    for (const WorkbookDump::Picture& p : dump.pictures)
        EXPECT_GT(p.bytes, 2000) << p.part;  // a drawn trace, not an empty picture

    // Cancel in the progress dialog: the target keeps what it held, no message.
    const std::string before = "the workbook of yesterday";
    writeFile(workbook, before);
    prompts.saveFolders.clear();
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        if (auto* progress = f->findChild<QProgressDialog*>()) {
            progress->cancel();
            cancelled = true;
        }
    });
    excel->click();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(prompts.saveFolders, QStringList{QString::fromStdString(scratch.file("out"))});
    EXPECT_EQ(readFile(workbook), before);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();

    // A target in a missing folder, then a missing template: a message each, nothing written.
    prompts.saveAs = QString::fromStdString(scratch.file("nowhere/x.xlsx"));
    excel->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith(QString::fromStdString(loadText("IDS_INSTALL_EXCEL")))) << prompts.errors[0].toStdString();
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("nowhere/x.xlsx"))) << prompts.errors[0].toStdString();
    prompts.errors.clear();
    fs::remove(program.file("Excel/Temp1.xlsx"));
    prompts.saveAs = QString::fromStdString(scratch.file("out/second.xlsx"));
    excel->click();
    EXPECT_EQ(prompts.errors, QStringList{QString::fromStdString(loadText("IDS_CANNOT_FIND_FILE") + program.file("Excel/Temp1.xlsx") +
                                                                 loadText("IDS_CHECK_FILE"))});
    EXPECT_FALSE(fs::exists(scratch.file("out/second.xlsx")));
    EXPECT_EQ(readFile(workbook), before);
    sheet->quitButton()->click();
}

TEST_F(ReportModeTest, UnreadableChosenFilesAreNamedOncePerLoad)
{
    fs::copy_file(fs::path(folder) / "F1.sor", fs::path(folder) / "F11.sor");
    {
        std::ofstream(fs::path(folder) / "F2.sor", std::ios::trunc) << "broken";
    }
    auto f = startFrame();
    f->runCommand(ids::kCmdReportWizard);
    CPropSheet* sheet = reportOf(*f)->sheet();
    sheet->nextButton()->click();
    chooseAllFiles(*sheet);
    ASSERT_EQ(sheet->step4()->filePanel()->fileRows(), 11);

    // The master-event step shows the first eight chosen files: F2 is named and its slot goes to
    // the next one.
    sheet->nextButton()->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("F2.sor"))) << prompts.errors[0].toStdString();
    EXPECT_EQ(traceTable().loadedCount, 7);
    EXPECT_EQ(traceTable().traceSlots[1].fileName, "F3.sor");
    EXPECT_EQ(panelOf(*f)->page()->fileList()->rowCount(), 11);

    // Print: all readable files loaded, the same one named again; the print dialog is cancelled.
    panelOf(*f)->stepButton(2)->click();
    QTimer::singleShot(200, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
    });
    sheet->step6()->printButton()->click();
    EXPECT_EQ(prompts.errors.size(), 2);
    EXPECT_EQ(traceTable().loadedCount, 10);
    sheet->quitButton()->click();
    expectNormalLayout(*f);
}

TEST_F(ReportModeTest, ModifyOnTheContentPageEditsThePrintSettings)
{
    auto f = startFrame();
    f->runCommand(ids::kCmdReportWizard);
    CPropSheet* sheet = reportOf(*f)->sheet();
    sheet->setActivePage(2);
    QLabel* job = otdrFindChild<QLabel>(sheet->step5(), ids::kStep5Job[0]);
    const QString jobLabel = QString::fromStdString(loadText("IDS_JOB_ID")) + QStringLiteral(":");
    EXPECT_EQ(job->text(), jobLabel);

    // OK in the print settings sheet shows the new value at once; Cancel changes nothing.
    for (bool ok : {false, true}) {
        bool sawSheet = false;
        QTimer::singleShot(0, [&] {
            auto* settings = dynamic_cast<CMyPropertySheet*>(QApplication::activeModalWidget());
            if (!settings)
                return;
            sawSheet = true;
            settings->jobPage()->jobEdit(0)->setText(QStringLiteral("J-%1").arg(ok ? 2 : 1));
            (ok ? settings->okButton() : settings->cancelButton())->click();
        });
        sheet->step5()->modifyButton()->click();
        ASSERT_TRUE(sawSheet);
        EXPECT_EQ(job->text(), ok ? jobLabel + QStringLiteral("J-2") : jobLabel);
    }
    EXPECT_EQ(readConfig("PrintSetting", "Job"), "J-2");
}

TEST_F(ReportModeTest, WizardPaneScrollsByItsOwnSteps)
{
    auto f = startFrame();
    f->runCommand(ids::kCmdReportWizard);
    CReportWizard* pane = reportOf(*f)->wizard();
    pane->resize(300, 240);
    QApplication::processEvents();
    QScrollBar* bar = pane->verticalScrollBar();
    const int rest = pane->widget()->height() - pane->viewport()->height();
    ASSERT_GT(rest, 100);
    EXPECT_EQ(bar->singleStep(), std::max(rest / 20, 5));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), std::max(rest / 10, 5));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar->value(), rest);
    // A resize starts at the top again.
    pane->resize(320, 260);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ReportModeTest, CaptionsFollowTheLanguage)
{
    auto f = startFrame();
    const struct {
        int language;
        const char *title, *next, *perPage, *panelNext;
    } cases[] = {
        {kLanguageEnglish, "Report Wizard", "Next", "2 traces per page", "Next"},
        {kLanguagePortuguese, "Assistente de relatório", "Próximo", nullptr, nullptr},
        {kLanguageChinese, "报表向导", "下一步", "2个波形/页", "下一页"},
    };
    for (const auto& c : cases) {
        f->switchLanguage(c.language);
        CPropSheet* sheet = reportOf(*f)->sheet();
        EXPECT_EQ(sheet->captionLabel()->text(), QString::fromUtf8(c.title)) << c.language;
        EXPECT_EQ(sheet->nextButton()->text(), QString::fromUtf8(c.next)) << c.language;
        EXPECT_EQ(sheet->step1()->tracesPerPageRadio(1)->text(),
                  QString::fromStdString(loadText("IDS_REPORT_STEP1_2WAVE")));
        if (c.perPage) {
            EXPECT_EQ(sheet->step1()->tracesPerPageRadio(1)->text(), QString::fromUtf8(c.perPage));
        }
        if (c.panelNext) {
            EXPECT_EQ(panelOf(*f)->nextButton()->text(), QString::fromUtf8(c.panelNext));
        }
        EXPECT_EQ(f->reportFrame()->windowTitle(), QString::fromStdString(loadText("IDS_FRM_REPORT_TITLE")));
        EXPECT_EQ(panelOf(*f)->findChild<QTabWidget*>()->tabText(0),
                  QString::fromStdString(loadText("IDS_REPORT_STEP5_TAB_TITLE")));
    }

    // Page 1 shows the stored settings of report mode's start: a stored summary kind with A-2.
    writeConfig("RepLayWaveLay", "Print", "0");
    writeConfig("RepLayListLay", "ListFormat", "1");
    f->runCommand(ids::kCmdReportWizard);
    CPropStep1* page = reportOf(*f)->sheet()->step1();
    EXPECT_TRUE(page->summaryRadio()->isChecked());
    EXPECT_TRUE(page->formatRadio(1)->isChecked());
    EXPECT_TRUE(page->tracesPerPageRadio(0)->isHidden());
    EXPECT_FALSE(page->formatRadio(0)->isHidden());
}
