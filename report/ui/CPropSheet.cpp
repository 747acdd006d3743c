/*
 * Builds the wizard sheet: a bold caption, a stacked widget holding the four pages, and the PREV,
 * NEXT and QUIT buttons. Each click asks m_nav for an Outcome, and carryOut applies it in a fixed
 * order: clear the traces, rewrite fiber numbers, stop with a message, switch the layout, enter
 * the master step, change the page, quit. The sheet sends layout, master-step, trace and output
 * requests through the hub. It listens there for page and quit requests from the master-setting
 * panel. setActivePage keeps the stack, the buttons' enabling and the preview's step in line with
 * m_nav.
 */
#include "CPropSheet.h"

#include "CDrawButton.h"
#include "CPropStep1.h"
#include "CPropStep4.h"
#include "CPropStep5New.h"
#include "CPropStep6.h"
#include "ConfigStore.h"
#include "ReportLoading.h"
#include "ReportUiSupport.h"
#include "Settings.h"
#include "TraceTable.h"
#include "TraceViewsHub.h"
#include "UiPrompts.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ids = otdr::ids;
using namespace reportwizard;

CPropSheet::CPropSheet(CTraceViewsHub& hub, QWidget* parent) : QFrame(parent), m_hub(hub)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);

    m_caption = new QLabel(this);
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.2);
    m_caption->setFont(captionFont);

    m_pages = new QStackedWidget(this);
    m_step1 = new CPropStep1;
    m_step4 = new CPropStep4;
    m_step5 = new CPropStep5New;
    m_step6 = new CPropStep6;
    // The stack index is m_nav.activePage(), so page numbers 0..3 must match this order.
    for (QWidget* page : {static_cast<QWidget*>(m_step1), static_cast<QWidget*>(m_step4),
                          static_cast<QWidget*>(m_step5), static_cast<QWidget*>(m_step6)})
        m_pages->addWidget(page);

    m_prev = tagged(new QPushButton(this), ids::kSheetPrev);
    m_next = tagged(new QPushButton(this), ids::kSheetNext);
    m_quit = tagged(new QPushButton(this), ids::kSheetQuit);
    // Enter in the sheet presses NEXT.
    m_next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_prev);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, this, &CPropSheet::wizardNext);
    connect(m_prev, &QPushButton::clicked, this, &CPropSheet::wizardPrev);
    connect(m_quit, &QPushButton::clicked, this, &CPropSheet::quitWizard);
    // Choosing files is announced as a change of the trace table so the views redraw.
    connect(m_step4->filePanel(), &CStep4FileSelect::filesChosen, this, &CPropSheet::announceTableEmptied);
    connect(m_step5, &CPropStep5New::modifyRequested, &m_hub, &CTraceViewsHub::printSettingsRequested);
    // Code 0 asks for a preview, code 1 for a direct print; both first reload the chosen files.
    connect(m_step6, &CPropStep6::previewRequested, this, [this] { output(0); });
    connect(m_step6, &CPropStep6::printRequested, this, [this] { output(1); });
    // The master-setting panel's buttons.
    connect(&m_hub, &CTraceViewsHub::reportPageRequested, this, &CPropSheet::setActivePage);
    connect(&m_hub, &CTraceViewsHub::quitWizardRequested, this, &CPropSheet::quitWizard);

    retranslate();
    // The sheet starts on the layout page.
    setActivePage(PageLayout);
}

void CPropSheet::setPreview(CDrawButton* preview)
{
    m_preview = preview;
    m_step1->setPreview(preview);
    // Called after the preview is attached, so the stored layout and format codes reach the
    // preview too.
    m_step1->applyReportSettings();
    if (m_preview) {
        m_preview->previewStep = m_nav.previewStep();
        m_preview->update();
    }
}

void CPropSheet::setExcelExport(std::function<void()> exportLoadedTraces)
{
    // A null function disables the output page's Excel button.
    if (!exportLoadedTraces) {
        m_step6->setExcelExport(nullptr);
        return;
    }
    // Each click loads every chosen file before the export runs, so the export sees the current
    // choice.
    m_step6->setExcelExport([this, run = std::move(exportLoadedTraces)] {
        reloadChosenFiles();
        run();
    });
}

void CPropSheet::setActivePage(int page)
{
    m_nav.activate(page);
    m_pages->setCurrentIndex(m_nav.activePage());
    m_prev->setEnabled(m_nav.prevEnabled());
    m_next->setEnabled(m_nav.nextEnabled());
    if (m_preview) {
        m_preview->previewStep = m_nav.previewStep();
        m_preview->update();
    }
    Q_EMIT navigationChanged();
}

void CPropSheet::wizardNext()
{
    // Whether NEXT may go on depends on the traces already loaded and the rows of the file panel.
    carryOut(m_nav.next(traceTable().loadedCount, m_step4->filePanel()->fileRows()));
}

void CPropSheet::wizardPrev()
{
    carryOut(m_nav.prev());
}

void CPropSheet::stepButton(int step)
{
    carryOut(m_nav.stepButton(step));
}

void CPropSheet::carryOut(const Outcome& o)
{
    // The table is cleared and announced only when it holds traces, which avoids an empty redraw.
    if (o.clearTraces && traceTable().loadedCount != 0) {
        traceTable().clearAllTraces();
        announceTableEmptied();
    }
    // The pages take their values as the user changes them; nothing is left to take here.
    if (o.rewriteFiberNumbers)
        reportfiles::rewriteFiberNumbers(reportSettings());
    if (o.chooseFilesMessage) {
        uiPrompts().error(this, uiText("IDS_REPORT_STEP4_CHOOSEFILES"));
        // Returning here skips the layout, master step, page and quit parts of the outcome.
        return;
    }
    if (o.layout)
        Q_EMIT m_hub.reportLayoutRequested(*o.layout == FrameLayout::MasterEvent);
    const std::vector<std::string>& chosen = m_step4->filePanel()->chosenFiles();
    // Enter always loads. Show loads only if the table is empty and files are chosen; for example,
    // coming back with traces already loaded does not read them again.
    const bool loadMaster = o.masterStep == MasterStep::Enter
        || (o.masterStep == MasterStep::Show && traceTable().loadedCount == 0 && !chosen.empty());
    // CMainSetting::enterMasterStep receives this and loads the files.
    if (loadMaster)
        Q_EMIT m_hub.masterStepRequested(toStringList(chosen));
    if (o.activatePage)
        setActivePage(*o.activatePage);
    if (o.quit)
        quitWizard();
}

void CPropSheet::quitWizard()
{
    // The layout page is set before the table is cleared and report mode is left.
    setActivePage(PageLayout);
    traceTable().clearAllTraces();
    Q_EMIT m_hub.leaveReportModeRequested();
    reportfiles::writeReportFolder(configStore(), reportSettings().Folder1);
}

int CPropSheet::reloadChosenFiles()
{
    const std::vector<std::string>& chosen = m_step4->filePanel()->chosenFiles();
    const reportfiles::LoadOutcome loaded =
        reportfiles::reloadChosenFiles(traceTable(), reportSettings().Folder1, chosen);
    // With no chosen files, the master panel's list keeps its rows.
    if (!chosen.empty())
        Q_EMIT m_hub.chosenFilesLoaded(toStringList(chosen));
    Q_EMIT m_hub.reportTracesChanged();
    const std::string message = reportfiles::leftOutMessage(loaded.leftOut);
    if (!message.empty())
        uiPrompts().error(this, qs(message));
    // The number of traces read, whatever was left out.
    return loaded.loaded;
}

void CPropSheet::output(int printDirect)
{
    reloadChosenFiles();
    Q_EMIT m_hub.reportOutputRequested(printDirect);
}

void CPropSheet::announceTableEmptied()
{
    Q_EMIT m_hub.reportTracesChanged();
}

void CPropSheet::retranslate()
{
    m_caption->setText(uiTextOr("IDS_REPORT_WIZARD_TITLE", "报表向导"));
    m_prev->setText(uiTextOr("IDS_REPORT_WIZARD_PREV", "上一步"));
    m_next->setText(uiTextOr("IDS_REPORT_WIZARD_NEXT", "下一步"));
    m_quit->setText(uiTextOr("IDS_REPORT_WIZARD_QUIT", "退出"));
    m_step1->retranslate();
    m_step4->retranslate();
    // Page 3 takes its texts through FillSummary.
    m_step5->FillSummary();
    m_step6->retranslate();
}

void CPropSheet::applyReportSettings()
{
    m_step1->applyReportSettings();
}
