#include "OTDRApp.h"

#include "ConfigStore.h"
#include "MainFrame.h"
#include "OtdrIds.h"
#include "ScreenSettingsSheet.h"
#include "Settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCommandLineParser>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Ends the event loops (also a modal dialog's) without closing the frame: the developer runs
// neither ask the exit question nor write the exit settings.
void endWithoutQuestion() { QCoreApplication::exit(0); }

} // namespace

COTDRApp::COTDRApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("OTDR"));
    setOrganizationName(QStringLiteral("OTDR"));
#ifdef OTDR_APP_ID
    // The name of the desktop entry, by which desktops match the window to its entry and icon.
    setDesktopFileName(QStringLiteral(OTDR_APP_ID));
#endif
}

COTDRApp::~COTDRApp() = default;

bool COTDRApp::initInstance()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("OTDR trace viewer and analyser"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("SOR trace files to open"),
                                 QStringLiteral("[FILE...]"));
    // Developer options for pictures of the interface and timed runs (hidden from --help).
    QCommandLineOption grab(QStringLiteral("grab"), QString(), QStringLiteral("png"));
    QCommandLineOption grabSheet(QStringLiteral("grab-sheet"), QString(), QStringLiteral("png"));
    QCommandLineOption grabTab(QStringLiteral("grab-tab"), QString(), QStringLiteral("page"));
    QCommandLineOption grabMenu(QStringLiteral("grab-menu"), QString(), QStringLiteral("index"));
    QCommandLineOption runCommand(QStringLiteral("run-command"), QString(), QStringLiteral("id"));
    QCommandLineOption grabDialog(QStringLiteral("grab-dialog"), QString(), QStringLiteral("png"));
    QCommandLineOption quitAfter(QStringLiteral("quit-after"), QString(), QStringLiteral("ms"));
    for (QCommandLineOption* o : {&grab, &grabSheet, &grabTab, &grabMenu, &runCommand, &grabDialog, &quitAfter}) {
        o->setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(*o);
    }
    parser.process(arguments());
    m_files = parser.positionalArguments();
    m_grabWindow = parser.value(grab);
    m_grabSheet = parser.value(grabSheet);
    m_grabTab = parser.value(grabTab).toInt();
    m_grabMenu = parser.isSet(grabMenu) ? parser.value(grabMenu).toInt() : -1;
    for (const QString& id : parser.values(runCommand))
        m_commands << id.toInt();
    m_grabDialog = parser.value(grabDialog);
    m_quitAfterMs = parser.isSet(quitAfter) ? parser.value(quitAfter).toInt() : -1;

    m_frame = std::make_unique<CMainFrame>();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        m_frame->setGeometry(r.x(), r.y(), r.width(), r.height() - 30);
    }
    m_frame->finishStartup();
    m_frame->showMaximized();
    if (!m_files.isEmpty())
        m_frame->openTraceFilePaths(m_files);
    scheduleGrabs();
    return true;
}

namespace {

// The widget of type T carrying the identifier, below the frame or in an open dialog; a shown one
// first, since pages of the frame reuse identifiers.
template <typename T>
T* developerTarget(const QWidget& frame, int id)
{
    QList<T*> found = frame.findChildren<T*>(QStringLiteral("id_%1").arg(id));
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !frame.isAncestorOf(modal))
        found = modal->findChildren<T*>(QStringLiteral("id_%1").arg(id)) + found;
    for (T* w : found)
        if (w->isVisible())
            return w;
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

void COTDRApp::runDeveloperCommand(int id)
{
    // A command of the menus, else a button, list or action of the views (or of the open dialog)
    // that carries the identifier: the button is clicked, every row of the list selected.
    if (m_frame->menuAction(id)) {
        m_frame->runCommand(id);
    } else if (auto* button = developerTarget<QAbstractButton>(*m_frame, id)) {
        button->click();
    } else if (auto* list = developerTarget<QAbstractItemView>(*m_frame, id)) {
        list->selectAll();
    } else if (auto* action = otdrFindChild<QAction>(m_frame.get(), id)) {
        action->trigger();
    }
}

void COTDRApp::scheduleGrabs()
{
    if (m_quitAfterMs >= 0)
        QTimer::singleShot(m_quitAfterMs, this, [] { endWithoutQuestion(); });
    // The commands run one by one inside the event loop, kCommandStepMs apart: a command that opens
    // a modal dialog stays in it while the next ones act on the dialog, until one closes it or the
    // picture is taken and the program quits. The pictures wait for the last command.
    constexpr int kCommandStepMs = 300;
    for (int k = 0; k < m_commands.size(); ++k) {
        const int id = m_commands[k];
        QTimer::singleShot(500 + k * kCommandStepMs, this, [this, id] { runDeveloperCommand(id); });
    }
    const int grabDelay = static_cast<int>(std::max<qsizetype>(0, m_commands.size() - 1)) * kCommandStepMs;
    if (!m_grabDialog.isEmpty()) {
        QTimer::singleShot(1500 + grabDelay, this, [this] {
            QWidget* dialog = activeModalWidget();
            for (QWidget* w : topLevelWidgets())
                if (!dialog && w != m_frame.get() && w->isVisible() && w->isWindow() && qobject_cast<QDialog*>(w))
                    dialog = w;
            if (dialog) {
                if (auto* tabs = dialog->findChild<QTabWidget*>())
                    tabs->setCurrentIndex(m_grabTab);
                QTimer::singleShot(300, this, [this, dialog] {
                    dialog->grab().save(m_grabDialog);
                    endWithoutQuestion();
                });
            } else {
                endWithoutQuestion();
            }
        });
    }
    if (!m_grabWindow.isEmpty()) {
        QTimer::singleShot(1500 + grabDelay, this, [this] {
            QPixmap picture = m_frame->grab();
            const QList<QAction*> menus = m_frame->menuBar()->actions();
            if (m_grabMenu >= 0 && m_grabMenu < menus.size()) {
                // The open menu drawn over the window below its title.
                QMenu* menu = menus[m_grabMenu]->menu();
                menu->ensurePolished();
                menu->adjustSize();
                const QPixmap drop = menu->grab();
                const QRect title = m_frame->menuBar()->actionGeometry(menus[m_grabMenu]);
                QPainter p(&picture);
                p.drawPixmap(title.bottomLeft() + QPoint(0, 1), drop);
            }
            picture.save(m_grabWindow);
            if (m_grabSheet.isEmpty() && m_grabDialog.isEmpty())
                endWithoutQuestion();
        });
    }
    if (!m_grabSheet.isEmpty()) {
        QTimer::singleShot(2000, this, [this] {
            auto* sheet = new CConfigSheet(configStore(), displaySettings(), m_frame.get());
            sheet->tabs()->setCurrentIndex(m_grabTab);
            sheet->show();
            QTimer::singleShot(700, this, [this, sheet] {
                sheet->grab().save(m_grabSheet);
                endWithoutQuestion();
            });
        });
    }
}
