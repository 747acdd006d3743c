/*
 * Runs the main window: it builds the five child frames inside an MDI area, lays them out from the
 * shell layout rules, and routes every menu and toolbar command through runCommand, where a
 * handler registered with setCommandHandler wins over the built-in switch. Views are reached
 * through m_views by frame index (0 trace view, 1 event table, 2 thumbnail, 3 report, 4 master
 * setting) and through the hub, whose announcements make every view refresh. Two flags,
 * m_hasTraces and m_reportMode, decide through shell::isCommandEnabled which commands are enabled,
 * and updateCommandUi reapplies them after each command and before a menu opens. finishStartup,
 * called after construction, loads the language and rebuilds the menu, titles and cached texts for
 * it.
 */
#include "MainFrame.h"

#include "AboutDialog.h"
#include "CEventSearchPageSheet.h"
#include "CEventlist.h"
#include "CMyPropertySheet.h"
#include "CPrintView.h"
#include "CRemoteLink.h"
#include "ChildFrame.h"
#include "CPropSheet.h"
#include "CReport.h"
#include "ConfigStore.h"
#include "ExcelExport.h"
#include "FrameViews.h"
#include "OtdrIds.h"
#include "ReportPrintout.h"
#include "ScreenSettingsSheet.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceFile.h"
#include "TraceTable.h"
#include "UiPrompts.h"
#include "UiText.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

// Compiled-in icons live in a static library: register them before first use.
static void initOtdrResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this function at file scope; the
    // constructor calls it before the first icon path is read.
    Q_INIT_RESOURCE(otdr);
}

namespace ids = otdr::ids;
namespace shell = otdr::shell;

namespace {

// fromStdString reads the std::string as UTF-8.
QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// The title keys of the child frames.
const char* const kFrameTitles[5] = {"IDS_FRM_WAVE_TITLE", "IDS_FRM_EVENT_TITLE", "IDS_FRM_THUMBNAIL_TITLE",
                                     "IDS_FRM_REPORT_TITLE", "IDS_REPORT_STEP5_MASTEREVENT_SETTING"};

// The bars of the main window take this much of its client height below the child frames.
constexpr int kBarsHeight = 62;

// A toolbar id without an entry here gets an empty path and so a null icon.
QString iconFor(int id)
{
    switch (id) {
    case ids::kCmdOpenFile: return QStringLiteral(":/icons/open.svg");
    case ids::kCmdSaveFile: return QStringLiteral(":/icons/save.svg");
    case ids::kCmdPrint: return QStringLiteral(":/icons/print.svg");
    case ids::kCmdRemoteConnect: return QStringLiteral(":/icons/remote_connect.svg");
    case ids::kCmdRemoteSetting: return QStringLiteral(":/icons/remote_setting.svg");
    case ids::kCmdAbout: return QStringLiteral(":/icons/about.svg");
    default: return {};
    }
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    // The resources are registered before setWindowIcon below reads the first icon.
    initOtdrResources();
    otdrTagObject(this, ids::kMenuChinese);
    setWindowIcon(QIcon(QStringLiteral(":/icons/otdr.svg")));

    // Settings that do not depend on the language.
    loadStartupSettings();
    // Slot colours come from the display settings, so they are handed out only after
    // loadStartupSettings.
    giveTraceColoursToSlots();

    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(m_mdi);

    // The frames and m_views must exist before the handlers below, which cast m_views[1] here and
    // m_views[3] in followReportViews.
    createChildFrames();
    // Traces closed, events edited or another trace chosen in the trace view: every view
    // follows, and the frame learns when no trace is left.
    for (auto announcement : {&CTraceViewsHub::tracesClosed, &CTraceViewsHub::eventsChanged,
                              &CTraceViewsHub::currentTraceChanged}) {
        // Each of the three announcements refreshes every view, and once no trace is loaded the
        // trace commands are disabled through setHasTraces.
        connect(&m_hub, announcement, this, [this] {
            refreshTraceViews();
            if (traceTable().loadedCount == 0)
                setHasTraces(false);
        });
    }
    // Analyse menu: the event table runs the automatic search, then the trace view shows the new
    // events and the table is refilled (in view order); the conditions sheet edits the analysis
    // settings.
    if (auto* events = qobject_cast<CEventlist*>(m_views[1])) {
        // The handler is registered only when view 1 is a CEventlist; otherwise kCmdAutoSearch
        // reaches the empty default case of runCommand. The views are refreshed only when the
        // search reports success.
        setCommandHandler(ids::kCmdAutoSearch, [this, events] {
            if (events->autoSearch())
                refreshTraceViews();
        });
    }
    setCommandHandler(ids::kCmdAnalyseCondition, [this] { CEventSearchPageSheet::runModal(this); });
    // File menu: the hidden print view prints and previews the current trace; the print
    // settings sheet edits what the printout shows.
    m_printView = new CPrintView(this);
    m_printView->setObjectName(QStringLiteral("printView"));
    setCommandHandler(ids::kCmdPrint, [this] {
        m_printView->printDirect = 1;
        m_printView->print(this);
    });
    setCommandHandler(ids::kCmdPrintPreview, [this] {
        m_printView->printDirect = 0;
        m_printView->printPreview(this);
    });
    setCommandHandler(ids::kCmdPrintSetting, [this] { CMyPropertySheet::runModal(this); });
    // followReportViews reads m_views[3], which createChildFrames has filled by now.
    followReportViews();
    createToolbar();
    createStatusBar();
    // The remote-connection dialog exists hidden from the start; its states go to pane 1.
    m_remote = std::make_unique<remote::CRemoteLink>(this, [this](const QString& s) { m_statusMain->setText(s); });
    // The menu is built here in the language loaded so far; finishStartup builds it again after
    // loading the language option.
    buildMenu();
    // Resizes of the MDI area reach eventFilter, which lays the frames out again.
    m_mdi->installEventFilter(this);
    setWindowTitle(QString());
}

CMainFrame::~CMainFrame()
{
    // The views talk through the hub until they are gone, so they go before it.
    for (CChildFrame*& frame : m_frames) {
        delete frame;
        frame = nullptr;
    }
    m_views.fill(nullptr);
}

// Loads the language option and rebuilds the menu, tooltips, titles and texts for it, then starts
// with the trace commands disabled.
void CMainFrame::finishStartup()
{
    loadLanguageOption();
    applyUiLanguage();
    m_hasTraces = false;
    updateCommandUi();
}

// Copies both colour arrays of the display settings into the trace table, one entry per slot up to
// MAX_OPEN_TRACES; openScreenSettings calls it again whenever colours are applied.
void CMainFrame::giveTraceColoursToSlots()
{
    const DisplaySettings& ds = displaySettings();
    TraceTable& table = traceTable();
    for (int i = 0; i < MAX_OPEN_TRACES; ++i) {
        table.record(i).colour = ds.traceColour[static_cast<size_t>(i)];
        table.traceColours[static_cast<size_t>(i)] = ds.storedTraceColour[static_cast<size_t>(i)];
    }
}

// ---- Windows --------------------------------------------------------------------------------

void CMainFrame::createChildFrames()
{
    // This order fixes the frame index used throughout: 0 trace view, 1 event table, 2 thumbnail,
    // 3 report, 4 master setting, the same order as kFrameTitles.
    const FrameKind kinds[5] = {FrameKind::Wave, FrameKind::Event, FrameKind::Thumbnail, FrameKind::Report,
                                FrameKind::MainSetting};
    for (int i = 0; i < 5; ++i) {
        QWidget* view = createFrameView(kinds[i], m_hub, nullptr);
        // A missing view leaves both its m_frames and m_views entries null, and null entries are
        // checked for wherever this file reads those arrays.
        if (!view)
            continue; // a frame that cannot be made is left out
        auto* frame = new CChildFrame(view);
        m_mdi->addSubWindow(frame);
        frame->setWindowFlags(CChildFrame::childFrameFlags()); // the area adds a system menu with Close
        m_frames[static_cast<size_t>(i)] = frame;
        m_views[static_cast<size_t>(i)] = view;
    }
    const QSize size = m_mdi->size();
    // The layout rules count the bars below the area, so kBarsHeight is added to its height; the
    // layout is worked out again on every resize of the area.
    m_rects = shell::initialLayout(size.width(), size.height() + kBarsHeight);
    showFrameAt(0, m_rects.wave, true);
    showFrameAt(1, m_rects.event, true);
    showFrameAt(2, m_rects.thumbnail, true);
    // The report and master-setting frames start hidden.
    showFrameAt(3, m_rects.report, false);
    showFrameAt(4, m_rects.mainSetting, false);
}

// Places one frame by index and shows or hides it, skipping a frame that was never made; m_visible
// is left to the caller.
void CMainFrame::showFrameAt(int index, const shell::Rect& r, bool show)
{
    CChildFrame* f = m_frames[static_cast<size_t>(index)];
    if (!f)
        return;
    f->setGeometry(r.left, r.top, r.width(), r.height());
    f->setVisible(show);
}

void CMainFrame::createToolbar()
{
    m_toolbar = new QToolBar(this);
    otdrTagObject(m_toolbar, ids::kToolbar);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    // An id of 0 in the button list stands for a separator.
    for (int id : shell::toolbarButtons()) {
        if (id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* a = m_toolbar->addAction(QIcon(iconFor(id)), QString());
        // Each action keeps its command id as a property and in the object name tool_<id>, and
        // triggering it runs that command; tooltips are set later by setToolbarTooltips.
        a->setProperty("otdrId", id);
        a->setObjectName(QStringLiteral("tool_%1").arg(id));
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_toolActions.insert(id, a);
    }
}

void CMainFrame::createStatusBar()
{
    m_statusMain = new QLabel(this);
    // The main pane has a fixed width of 800 pixels, and the state label takes the remaining space
    // with stretch 1.
    m_statusMain->setFixedWidth(800);
    m_statusState = new QLabel(QStringLiteral("Status"), this);
    statusBar()->addWidget(m_statusMain);
    statusBar()->addWidget(m_statusState, 1);
}

void CMainFrame::buildMenu()
{
    // A fresh menu bar from the language's menu resource; the previous one is discarded.
    auto* bar = new QMenuBar(this);
    // The old action pointers are dropped before the new bar fills the map again.
    m_menuActions.clear();
    const int resource = shell::menuResourceForLanguage(currentLanguage());
    bar->setProperty("otdrId", resource);
    for (const shell::MenuGroup& group : shell::menuResource(resource)) {
        QMenu* menu = bar->addMenu(fromStd(group.title));
        // Before each menu opens, the enabled and checked states of its items are brought up to
        // date.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);
        for (const shell::MenuItem& item : group.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(fromStd(item.text));
            a->setProperty("otdrId", item.id);
            a->setObjectName(QStringLiteral("id_%1").arg(item.id));
            // updateCommandUi ticks the window and language entries.
            a->setCheckable(item.checkable);
            const int id = item.id;
            connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            m_menuActions.insert(id, a);
        }
    }
    setMenuBar(bar);
    updateCommandUi();
}

void CMainFrame::setToolbarTooltips()
{
    // Each toolbar button gets its tooltip in the current language.
    for (auto it = m_toolActions.begin(); it != m_toolActions.end(); ++it)
        it.value()->setToolTip(fromStd(shell::toolbarTooltip(it.key(), currentLanguage())));
}

bool CMainFrame::isCommandEnabled(int id) const
{
    return shell::isCommandEnabled(id, {m_hasTraces, m_reportMode});
}

void CMainFrame::updateCommandUi()
{
    // The same rule enables menu items and toolbar buttons; Save and Print also get their tooltips
    // again on each update from toolbarTooltipOnUpdate.
    const shell::CommandState state{m_hasTraces, m_reportMode};
    for (auto it = m_menuActions.begin(); it != m_menuActions.end(); ++it)
        it.value()->setEnabled(shell::isCommandEnabled(it.key(), state));
    for (auto it = m_toolActions.begin(); it != m_toolActions.end(); ++it) {
        it.value()->setEnabled(shell::isCommandEnabled(it.key(), state));
        if (it.key() == ids::kCmdSaveFile || it.key() == ids::kCmdPrint)
            it.value()->setToolTip(fromStd(shell::toolbarTooltipOnUpdate(it.key(), currentLanguage())));
    }
    // value() gives nullptr for an id the menu lacks, so such an entry is skipped.
    auto check = [this](int id, bool on) {
        if (QAction* a = m_menuActions.value(id))
            a->setChecked(on);
    };
    // The window entries follow m_visible for frames 0 to 2, and the language entries follow the
    // current language.
    check(ids::kCmdWaveWindow, m_visible[0]);
    check(ids::kCmdEventWindow, m_visible[1]);
    check(ids::kCmdThumbnailWindow, m_visible[2]);
    check(ids::kCmdLanguageChinese, currentLanguage() == kLanguageChinese);
    check(ids::kCmdLanguageEnglish, currentLanguage() == kLanguageEnglish);
    check(ids::kCmdLanguagePortuguese, currentLanguage() == kLanguagePortuguese);
}

QAction* CMainFrame::menuAction(int id) const
{
    return m_menuActions.value(id);
}

QAction* CMainFrame::toolbarAction(int id) const
{
    return m_toolActions.value(id);
}

void CMainFrame::setHasTraces(bool on)
{
    m_hasTraces = on;
    updateCommandUi();
}

// ---- Layout ---------------------------------------------------------------------------------

shell::Rect CMainFrame::clientRect() const
{
    // The child frames live in the MDI area; the layout rules count the bars below it too.
    return {0, 0, m_mdi->width(), m_mdi->height() + kBarsHeight};
}

// Only resize events of the MDI area are acted on; every event still goes on to the base class.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mdi && event->type() == QEvent::Resize)
        onClientResized();
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::onClientResized()
{
    for (CChildFrame* f : m_frames)
        if (!f)
            return; // only once all five frames exist
    // The layout comes from the area plus the bars below it and is kept in m_rects, which
    // originalSetting and setReportLayout read later.
    m_rects = shell::resizeLayout(clientRect());
    applyLayout(m_rects);
}

void CMainFrame::applyLayout(const shell::FrameLayout& l)
{
    auto place = [](CChildFrame* f, const shell::Rect& r) {
        if (f)
            f->setGeometry(r.left, r.top, r.width(), r.height());
    };
    place(waveFrame(), l.wave);
    place(eventFrame(), l.event);
    place(thumbnailFrame(), l.thumbnail);
    place(mainSettingFrame(), l.mainSetting);
    // The report frame is not part of the layout; in report mode it fills the whole area.
    if (m_reportMode && reportFrame())
        reportFrame()->setGeometry(m_mdi->rect());
}

void CMainFrame::setReportLayout(bool on)
{
    const shell::Rect client = clientRect();
    // Both branches place the trace view at this report rectangle: on shows it there, and off
    // hides it.
    const shell::Rect wave = shell::reportWaveRect(client);
    if (on) {
        if (reportFrame())
            reportFrame()->hide();
        // Entering: the report frame is hidden, and the master-setting, trace, event and thumbnail
        // frames are shown and marked visible. The trace view is placed, the views are refreshed
        // and the left panel is hidden, in that order, and the event table takes the report
        // rectangle derived from the last layout.
        for (int i : {4, 0, 1, 2}) {
            if (m_frames[static_cast<size_t>(i)])
                m_frames[static_cast<size_t>(i)]->show();
            m_visible[static_cast<size_t>(i)] = true;
        }
        showFrameAt(0, wave, true);
        refreshTraceViews();
        if (CViewRefresh* v = viewRefresh(m_views[0]))
            v->showLeftPanel(false);
        showFrameAt(1, shell::reportEventRect(m_rects.event, true), true);
    } else {
        // Leaving: those four frames are hidden and marked not visible, and the report frame fills
        // the whole area.
        for (int i : {4, 0, 1, 2}) {
            if (m_frames[static_cast<size_t>(i)])
                m_frames[static_cast<size_t>(i)]->hide();
            m_visible[static_cast<size_t>(i)] = false;
        }
        if (reportFrame()) {
            reportFrame()->setGeometry(m_mdi->rect());
            reportFrame()->show();
        }
        showFrameAt(0, wave, false);
        if (CViewRefresh* v = viewRefresh(m_views[0]))
            v->showLeftPanel(false);
        showFrameAt(1, shell::reportEventRect(m_rects.event, false), false);
    }
    updateCommandUi();
}

void CMainFrame::followReportViews()
{
    // The report window and the master-setting panel ask through the hub.
    connect(&m_hub, &CTraceViewsHub::reportLayoutRequested, this, &CMainFrame::setReportLayout);
    connect(&m_hub, &CTraceViewsHub::leaveReportModeRequested, this, &CMainFrame::leaveReportMode);
    connect(&m_hub, &CTraceViewsHub::reportOutputRequested, this, &CMainFrame::printReport);
    // A print-settings request from the report views runs the same command as the menu item, so
    // updateCommandUi follows it.
    connect(&m_hub, &CTraceViewsHub::printSettingsRequested, this, [this] { runCommand(ids::kCmdPrintSetting); });
    // The output page's "Excel" button writes the loaded report as an xlsx workbook.
    if (auto* report = qobject_cast<CReport*>(m_views[3]))
        report->sheet()->setExcelExport([this] { exportReportToExcel(this); });
    // Report files loaded or the table emptied: every view follows; the traces of a report are
    // shown as their files hold them, without event editing.
    connect(&m_hub, &CTraceViewsHub::reportTracesChanged, this, [this] {
        // Report traces are shown without event editing, and the trace commands follow whether any
        // trace is loaded.
        refreshTraceViews();
        forEachView([](CViewRefresh& v) { v.showEventEditing(false); });
        m_hasTraces = traceTable().loadedCount > 0;
        updateCommandUi();
    });
}

void CMainFrame::leaveReportMode()
{
    // Leaving report mode clears both flags and sets singleTraceMode back to 1. originalSetting
    // then shows the three trace frames at their layout places, and event editing returns to every
    // view.
    m_hasTraces = false;
    m_reportMode = false;
    m_printView->singleTraceMode = 1;
    if (reportFrame())
        reportFrame()->hide();
    if (mainSettingFrame())
        mainSettingFrame()->hide();
    originalSetting();
    refreshTraceViews();
    forEachView([](CViewRefresh& v) { v.showEventEditing(true); });
    updateCommandUi();
}

void CMainFrame::printReport(int printDirect)
{
    // The report pages are attached again on each request from the current table and report
    // settings; a nonzero printDirect prints at once, and zero opens the preview.
    attachReportPages(*m_printView, traceTable(), reportSettings());
    m_printView->printDirect = printDirect;
    if (printDirect)
        m_printView->print(this);
    else
        m_printView->printPreview(this);
}

// ---- Commands -------------------------------------------------------------------------------

void CMainFrame::setCommandHandler(int id, std::function<void()> handler)
{
    // A second handler for the same id replaces the first.
    m_handlers.insert(id, std::move(handler));
}

void CMainFrame::addLanguageListener(CViewRefresh* window)
{
    // A null window is ignored; listeners are retranslated in applyUiLanguage after the remote
    // dialog and before the master-setting panel.
    if (window)
        m_languageListeners.push_back(window);
}

void CMainFrame::runCommand(int id)
{
    // A registered handler that is not empty takes precedence over the switch below. Both paths
    // end with updateCommandUi, so the enabled states follow whatever the command changed.
    if (auto it = m_handlers.find(id); it != m_handlers.end() && it.value()) {
        it.value()();
        updateCommandUi();
        return;
    }
    switch (id) {
    case ids::kCmdOpenFile: openTraceFiles(); break;
    case ids::kCmdSaveFile: saveCurrentTrace(); break;
    case ids::kCmdExit: close(); break;
    case ids::kCmdLanguageChinese: switchLanguage(kLanguageChinese); break;
    case ids::kCmdLanguageEnglish: switchLanguage(kLanguageEnglish); break;
    case ids::kCmdLanguagePortuguese: switchLanguage(kLanguagePortuguese); break;
    case ids::kCmdWaveWindow: toggleFrame(0, id); break;
    case ids::kCmdEventWindow: toggleFrame(1, id); break;
    case ids::kCmdThumbnailWindow: toggleFrame(2, id); break;
    case ids::kCmdWaveScreenSetting: openScreenSettings(); break;
    case ids::kCmdOriginalSetting: originalSetting(); break;
    case ids::kCmdReportWizard: reportWizard(); break;
    case ids::kCmdHelpContent: openHelp(); break;
    case ids::kCmdAbout: about(); break;
    case ids::kCmdRemoteConnect: m_remote->onRemoteConnect(); break;
    case ids::kCmdRemoteSetting: m_remote->onRemoteSetting(); break;
    default:
        // Print, print settings and analysis commands are done by their subsystems
        // through setCommandHandler.
        break;
    }
    updateCommandUi();
}

// Flips the window flag and the frame's visibility; the command id is unused, and the flag changes
// even when the frame does not exist.
void CMainFrame::toggleFrame(int index, int)
{
    bool& flag = m_visible[static_cast<size_t>(index)];
    flag = !flag;
    if (CChildFrame* f = m_frames[static_cast<size_t>(index)])
        f->setVisible(flag);
}

void CMainFrame::originalSetting()
{
    // Puts the three trace frames back at the rectangles of the last layout, marks them visible
    // and shows the trace view's left panel again.
    showFrameAt(0, m_rects.wave, true);
    showFrameAt(1, m_rects.event, true);
    showFrameAt(2, m_rects.thumbnail, true);
    m_visible[0] = m_visible[1] = m_visible[2] = true;
    if (CViewRefresh* v = viewRefresh(m_views[0]))
        v->showLeftPanel(true);
}

void CMainFrame::reportWizard()
{
    TraceTable& table = traceTable();
    const bool hadTraces = table.loadedCount > 0;
    // With traces loaded, the user must confirm that they are discarded; declining leaves
    // everything as it was.
    if (hadTraces && !uiPrompts().confirm(this, uiText("IDS_DELETE_EDITEDVIEW")))
        return;
    if (hadTraces) {
        table.clearAllTraces();
        refreshTraceViews();
    }
    // The report settings are reloaded for the current language and every view is told. Report
    // mode then starts with the trace commands off and singleTraceMode cleared.
    loadReportSettings(currentLanguage());
    forEachView([](CViewRefresh& v) { v.onReportSettingsReloaded(); });
    m_hasTraces = false;
    m_reportMode = true;
    m_printView->singleTraceMode = 0;
    // The three trace frames are hidden and the report frame fills the area; the master-setting
    // frame keeps its state.
    for (int i : {0, 1, 2}) {
        if (m_frames[static_cast<size_t>(i)])
            m_frames[static_cast<size_t>(i)]->hide();
        m_visible[static_cast<size_t>(i)] = false;
    }
    if (reportFrame()) {
        reportFrame()->setGeometry(m_mdi->rect());
        reportFrame()->show();
    }
    updateCommandUi();
}

void CMainFrame::openHelp()
{
    // The help file of the language when there is one, else the user guide in HTML, shown by
    // the desktop's browser; a guide that is missing or that nothing opens is reported.
    QString path = fromStd(shell::helpFilePath(applicationFolder(), currentLanguage()));
    if (!QFileInfo(path).isFile()) {
        path = fromStd(shell::helpGuidePath(applicationFolder(), currentLanguage()));
        if (!QFileInfo(path).isFile()) {
            uiPrompts().error(this, uiText("IDS_HELP_NOT_FOUND") + QStringLiteral("\n") + path);
            return;
        }
    }
    // If nothing opens the file, a second message names the path.
    if (!uiPrompts().openUrl(QUrl::fromLocalFile(path)))
        uiPrompts().error(this, uiText("IDS_HELP_NOT_OPENED") + QStringLiteral("\n") + path);
}

void CMainFrame::about()
{
    CAboutDialog dialog(this);
    dialog.exec();
}

void CMainFrame::openScreenSettings()
{
    CConfigSheet sheet(configStore(), displaySettings(), this);
    // These connections act while the dialog is open. Background and grid changes reach only the
    // trace view, applied colours are copied to the slots before every view redraws, and unit or
    // grid changes redraw every view.
    connect(&sheet, &CConfigSheet::backgroundOrGridChanged, this, [this] {
        if (CViewRefresh* v = viewRefresh(m_views[0]))
            v->onDisplaySettingsChanged();
    });
    connect(&sheet, &CConfigSheet::coloursApplied, this, [this] {
        giveTraceColoursToSlots();
        refreshDisplayViews();
    });
    connect(&sheet, &CConfigSheet::unitsApplied, this, &CMainFrame::refreshDisplayViews);
    connect(&sheet, &CConfigSheet::gridApplied, this, &CMainFrame::refreshDisplayViews);
    sheet.exec();
    // Colours chosen and the grid choice are in effect in memory even after Cancel.
    refreshDisplayViews();
}

// ---- Views ----------------------------------------------------------------------------------

void CMainFrame::forEachView(const std::function<void(CViewRefresh&)>& fn)
{
    // Null views and views without the refresh interface are skipped.
    for (QWidget* view : m_views)
        if (CViewRefresh* v = viewRefresh(view))
            fn(*v);
}

void CMainFrame::refreshTraceViews()
{
    forEachView([](CViewRefresh& v) { v.onTracesChanged(); });
}

void CMainFrame::refreshDisplayViews()
{
    forEachView([](CViewRefresh& v) { v.onDisplaySettingsChanged(); });
}

// ---- Language -------------------------------------------------------------------------------

void CMainFrame::switchLanguage(int language)
{
    // The language is set, applied to the interface and only then saved.
    setLanguage(language);
    applyUiLanguage();
    saveLanguageOption();
}

void CMainFrame::applyUiLanguage()
{
    // buildMenu replaces the menu bar, so the menu texts follow the new language.
    buildMenu();
    setToolbarTooltips();
    loadReportSettings(currentLanguage());
    if (traceTable().loadedCount == 0)
        m_hasTraces = false;
    // Titles are taken from kFrameTitles by frame index, so the two arrays share one order.
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i])
            m_frames[i]->setWindowTitle(uiText(kFrameTitles[i]));
    // Trace view, event table, thumbnail, report view, (remote dialog,) master-setting panel.
    for (int i : {0, 1, 2, 3})
        if (CViewRefresh* v = viewRefresh(m_views[static_cast<size_t>(i)]))
            v->retranslate();
    m_remote->applyLanguage();
    for (CViewRefresh* w : m_languageListeners)
        w->retranslate();
    if (CViewRefresh* v = viewRefresh(m_views[4]))
        v->retranslate();
    // From here on, the cached prompt texts used when opening files and when closing follow the
    // language.
    m_textOkOrCancel = uiText("IDS_OKORCANCEL");
    m_textMaxCurve = uiText("IDS_MAX_CURVE");
    m_textOpenFileError = uiText("IDS_OPEN_FILE_ERROR");
    m_textOpenDataInvalid = uiText("IDS_OPEN_DATA_INVALID");
    updateCommandUi();
}

// ---- Files ----------------------------------------------------------------------------------

void CMainFrame::openTraceFiles()
{
    // A nonzero refusal key means no further trace can be opened; the user gets m_textMaxCurve and
    // no dialog.
    if (openRefusalTextKey(traceTable())) {
        uiPrompts().error(this, m_textMaxCurve);
        return;
    }
    // The last folder is kept under "filepathrpt"; without one, the dialog starts in default/curve
    // under the application folder.
    QString folder = fromStd(readRegistryText("filepathrpt"));
    if (folder.isEmpty())
        folder = fromStd(applicationFolder()) + QStringLiteral("/default/curve/");
    const QStringList chosen =
        uiPrompts().openFileNames(this, folder, QStringLiteral("SOR (*.SOR *.sor)"));
    // An empty list means nothing was chosen.
    if (chosen.isEmpty())
        return;
    openTraceFilePaths(chosen);
    // The folder of the first chosen file is remembered for the next dialog.
    writeRegistryText("filepathrpt", QFileInfo(chosen.first()).absolutePath().toStdString());
}

void CMainFrame::openTraceFilePaths(const QStringList& paths)
{
    // The same refusal is checked here as well, so a call with paths alone is refused in the same
    // way.
    if (openRefusalTextKey(traceTable())) {
        uiPrompts().error(this, m_textMaxCurve);
        return;
    }
    std::vector<std::string> files;
    for (const QString& p : paths)
        files.push_back(QFileInfo(p).absoluteFilePath().toStdString());
    // Paths are made absolute first, and the reader gives one result per file.
    const std::vector<TraceReadResult> results = readTraceFiles(traceTable(), m_engine, files);
    bool loaded = false;
    for (const TraceReadResult& r : results) {
        if (r.loaded()) {
            loaded = true;
            continue;
        }
        // Skipped files (already loaded, no slot left) pass without a message.
        if (r.status == TraceReadStatus::DataInvalid)
            uiPrompts().error(this, m_textOpenDataInvalid + QStringLiteral("\n") + fromStd(r.path));
        else if (r.status == TraceReadStatus::FileError)
            uiPrompts().error(this, m_textOpenFileError + QStringLiteral("\n") + fromStd(r.path));
    }
    // The views are refreshed once after all the files, and only when at least one loaded;
    // m_hasTraces is set here but never cleared.
    if (loaded) {
        refreshTraceViews();
        m_hasTraces = true;
    }
    updateCommandUi();
}

void CMainFrame::saveCurrentTrace()
{
    TraceTable& table = traceTable();
    // Without a current record there is nothing to save, and no dialog opens.
    const TraceRecord* record = table.currentRecord();
    if (!record)
        return;
    // The dialog starts at the file path of the current slot.
    const TraceSlot& slot = table.traceSlots.at(static_cast<size_t>(table.currentTrace));
    const QString path = uiPrompts().saveFileName(this, fromStd(slot.filePath),
                                                  QStringLiteral("SOR (*.SOR *.sor)"), QStringLiteral("SOR"));
    if (path.isEmpty())
        return;
    const TraceSaveResult result = saveTrace(*record, path.toStdString());
    if (!result.ok) {
        // The message is the save-error text, then the detail on its own line when there is one,
        // then the path; the newline before the detail is left out when the text is empty.
        QString message = uiText(TRACE_TEXT_SAVE_FILE_ERROR);
        if (!result.detail.empty())
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + fromStd(result.detail);
        uiPrompts().error(this, message + QStringLiteral("\n") + path);
    }
}

// ---- Shut-down ------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Declining keeps the window open; the exit settings are saved only when closing is confirmed.
    if (!uiPrompts().confirm(this, m_textOkOrCancel)) {
        event->ignore();
        return;
    }
    saveExitSettings(currentLanguage());
    event->accept();
}
