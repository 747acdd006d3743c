/*
 * Builds the panel for the master-event step and the page inside it. Clicks on the step buttons
 * and push buttons become PanelButton values, reportwizard::Navigation::panelButton turns each
 * into an Outcome, and the outcome is relayed as hub signals for the layout, the page and
 * quitting. The hub's masterStepRequested runs enterMasterStep, which lists the chosen files and
 * loads them into the trace table. chosenFilesLoaded only refreshes the page's list. retranslate
 * sets every caption, including the page's.
 */
#include "CMainSetting.h"

#include "ReportLoading.h"
#include "ReportUiSupport.h"
#include "ReportWizard.h"
#include "Settings.h"
#include "TraceTable.h"
#include "TraceViewsHub.h"
#include "UiPrompts.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ids = otdr::ids;
using PanelButton = reportwizard::Navigation::PanelButton;

// ---- Page -------------------------------------------------------------------------------------

CPageMainSetting::CPageMainSetting(QWidget* parent) : QWidget(parent)
{
    otdrTagObject(this, ids::kMainSettingPage);
    m_group = tagged(new QGroupBox(this), ids::kMainSettingFileGroup);
    m_direction = tagged(new QLabel(m_group), ids::kMainSettingDirection);
    m_forward = tagged(new QRadioButton(m_group), ids::kMainSettingForward);
    m_backward = tagged(new QRadioButton(m_group), ids::kMainSettingBackward);
    m_forward->setChecked(true);
    // Forward is checked and backward can never be chosen, so the direction always reads forward.
    m_backward->setEnabled(false);  // the traces of a report are always forward
    m_listLabel = tagged(new QLabel(m_group), ids::kMainSettingListLabel);
    m_list = makeReportList(ids::kMainSettingList, 2, true, m_group);
    m_list->setColumnWidth(0, 30);
    m_list->setColumnWidth(1, 130);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Two columns: the row number and the file name.
    setColumnTitles(m_list, {QStringLiteral("No"), QString::fromUtf8("文件名")});

    // The panel is narrow: the direction's label above its two choices.
    auto* directionRow = new QHBoxLayout;
    directionRow->addSpacing(12);
    directionRow->addWidget(m_forward);
    directionRow->addWidget(m_backward);
    directionRow->addStretch(1);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_direction);
    groupLayout->addLayout(directionRow);
    groupLayout->addWidget(m_listLabel);
    groupLayout->addWidget(m_list, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    // Called last, because it needs every label and button created above.
    retranslate();
}

void CPageMainSetting::listFiles(const QStringList& files)
{
    std::vector<std::string> names;
    for (const QString& f : files)
        names.push_back(f.toStdString());
    // The names are converted in order, so row n shows the n-th file.
    fillNumberedRows(m_list, names);
}

void CPageMainSetting::retranslate()
{
    m_group->setTitle(uiTextOr("IDS_REPORT_STEP5_WAVEFILE", "波形文件"));
    m_direction->setText(uiTextOr("IDS_REPORT_STEP5_DIRECT", "方向"));
    m_forward->setText(uiTextOr("IDS_REPORT_STEP5_DIRECT_POS", "正"));
    m_backward->setText(uiTextOr("IDS_REPORT_STEP5_DIRECT_NEG", "反"));
    m_listLabel->setText(uiTextOr("IDS_REPORT_STEP5_WAVE_POS", "正向波形"));
}

// ---- Panel ------------------------------------------------------------------------------------

CMainSetting::CMainSetting(CTraceViewsHub& hub, QWidget* parent) : QWidget(parent), m_hub(hub)
{
    otdrTagObject(this, ids::kMainSettingView);
    // Step buttons: back to the files, this step, on to the output.
    const QIcon pictures[3] = {stepIcon(QStringLiteral("report_step4")), stepIcon(QStringLiteral("report_step5")),
                               stepIcon(QStringLiteral("report_step6"))};
    auto* steps = new QHBoxLayout;
    steps->setSpacing(2);
    // An arrow goes before the second and third buttons only, giving button, arrow, button, arrow,
    // button.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            steps->addWidget(makeStepArrow(0, this));
        m_steps[static_cast<std::size_t>(i)] = makeStepButton(pictures[i], ids::kMainSettingSteps[i], this);
        steps->addWidget(m_steps[static_cast<std::size_t>(i)]);
    }
    // This step's own button shows its picture in colour.
    m_steps[1]->setCheckable(true);
    m_steps[1]->setChecked(true);
    steps->addStretch(1);

    m_tabs = tagged(new QTabWidget(this), ids::kMainSettingTab);
    // Created without a parent; addTab reparents it to the tab widget, which then owns it.
    m_page = new CPageMainSetting;
    m_tabs->addTab(m_page, QString());

    m_previous = tagged(new QPushButton(this), ids::kMainSettingPrev);
    m_next = tagged(new QPushButton(this), ids::kMainSettingNext);
    m_cancel = tagged(new QPushButton(this), ids::kMainSettingCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(steps);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // The first step button and "previous" both send Previous.
    connect(m_steps[0], &QToolButton::clicked, this, [this] { panelButton(static_cast<int>(PanelButton::Previous)); });
    connect(m_steps[1], &QToolButton::clicked, this, [this] {
        // A click on a checked checkable button unchecks it, so it is checked again here to keep
        // this step marked.
        m_steps[1]->setChecked(true);
        panelButton(static_cast<int>(PanelButton::MiddleStep));
    });
    connect(m_steps[2], &QToolButton::clicked, this, [this] { panelButton(static_cast<int>(PanelButton::LastStep)); });
    connect(m_previous, &QPushButton::clicked, this, [this] { panelButton(static_cast<int>(PanelButton::Previous)); });
    connect(m_next, &QPushButton::clicked, this, [this] { panelButton(static_cast<int>(PanelButton::Next)); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { panelButton(static_cast<int>(PanelButton::Cancel)); });
    connect(&m_hub, &CTraceViewsHub::masterStepRequested, this, &CMainSetting::enterMasterStep);
    connect(&m_hub, &CTraceViewsHub::chosenFilesLoaded, m_page, &CPageMainSetting::listFiles);
    retranslate();
}

void CMainSetting::panelButton(int button)
{
    // The rules decide the outcome; this panel only relays it, in the order layout, page, quit.
    const reportwizard::Outcome o = reportwizard::Navigation::panelButton(static_cast<PanelButton>(button));
    // The flag is true only for the master-event frame layout.
    if (o.layout)
        Q_EMIT m_hub.reportLayoutRequested(*o.layout == reportwizard::FrameLayout::MasterEvent);
    if (o.activatePage)
        Q_EMIT m_hub.reportPageRequested(*o.activatePage);
    if (o.quit)
        Q_EMIT m_hub.quitWizardRequested();
}

void CMainSetting::enterMasterStep(const QStringList& chosenFiles)
{
    // An empty list leaves the shown rows as they are, but the load below still runs with no
    // names.
    if (!chosenFiles.isEmpty())
        m_page->listFiles(chosenFiles);
    std::vector<std::string> names;
    for (const QString& f : chosenFiles)
        names.push_back(f.toStdString());
    // At most kMasterStepTraces files are read, taken from the front of the list, from the report
    // folder Folder1.
    const reportfiles::LoadOutcome loaded = reportfiles::loadChosenFiles(
        traceTable(), reportSettings().Folder1, names, reportfiles::kMasterStepTraces);
    // Emitted even when nothing loaded, so the views redraw the emptied table.
    Q_EMIT m_hub.reportTracesChanged();
    const std::string message = reportfiles::leftOutMessage(loaded.leftOut);
    // An empty message means no file was left out, and no prompt appears.
    if (!message.empty())
        uiPrompts().error(this, qs(message));
}

void CMainSetting::retranslate()
{
    m_tabs->setTabText(0, uiTextOr("IDS_REPORT_STEP5_TAB_TITLE", "正向"));
    m_previous->setText(uiTextOr("IDS_REPORT_STEP5_PREV", "上一页"));
    m_next->setText(uiTextOr("IDS_REPORT_STEP5_NEXT", "下一页"));
    m_cancel->setText(uiTextOr("IDS_REPORT_STEP5_CANCEL", "取消"));
    // The page's captions are set as well.
    m_page->retranslate();
}
