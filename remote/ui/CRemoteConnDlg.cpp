/*
 * A non-modal dialog that edits an instrument's IPv4 address and port, starts an asynchronous
 * connect through a LinkSession, and passes the link's events on as connectionChanged and
 * settingsReceived signals. Socket notifications from the reader and connect threads come back as
 * queued calls to onSocketMessage, which hands them to onData, onClosedByInstrument or
 * onConnectEnded. Each request arms one single-shot reply timer to the session's nearest deadline,
 * and each expiry or data arrival rearms it. Every fault goes through report, which sets the
 * status text and may show a warning. A successful connect saves host and port to the config, and
 * the constructor reads them back.
 */
#include "CRemoteConnDlg.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "OtdrIds.h"
#include "RemoteIds.h"
#include "RemoteProtocol.h"
#include "RemoteUi.h"
#include "Settings.h"
#include "TextKeys.h"
#include "UiText.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <cstring>

namespace remote {

bool parseDottedAddress(const QString& text, unsigned char out[4])
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const unsigned value = parts[i].toUInt(&ok);
        if (!ok || value > 255 || parts[i].isEmpty())
            return false;
        out[i] = static_cast<unsigned char>(value);
    }
    return true;
}

CRemoteConnDlg::CRemoteConnDlg(QWidget* parent, StatusCallback status)
    : QDialog(parent), m_status(std::move(status))
{
    otdrTagObject(this, ids::kDlgRemoteConn);
    setModal(false);

    m_ipLabel = new QLabel(this);
    otdrTagObject(m_ipLabel, ids::kIpLabel);
    m_ip = new QLineEdit(this);
    otdrTagObject(m_ip, ids::kIpAddress);
    // Allows partial input such as "192.168." while typing, up to four groups of up to three
    // digits; values above 255 get through here and are caught by parseDottedAddress.
    m_ip->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,3}(\\.[0-9]{0,3}){0,3}$")), m_ip));
    m_portLabel = new QLabel(this);
    otdrTagObject(m_portLabel, ids::kPortLabel);
    m_port = new QLineEdit(this);
    otdrTagObject(m_port, ids::kPortEdit);
    // Up to five digits, so 99999 can be typed; a port above 65535 is passed to beginConnect,
    // which refuses it.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,5}$")), m_port));
    m_connect = new QPushButton(this);
    otdrTagObject(m_connect, ids::kConnect);
    m_disconnect = new QPushButton(this);
    otdrTagObject(m_disconnect, ids::kDisconnect);

    // Shown while connecting (and after a cancel): what is going on, and the way out.
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("connectProgress"));
    m_progress->setWordWrap(true);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("connectBusy"));
    // A 0..0 range makes the bar an indefinite busy indicator instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("connectCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_ipLabel, 0, 0);
    grid->addWidget(m_ip, 0, 1);
    grid->addWidget(m_portLabel, 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(m_progress, 2, 0, 1, 2);
    grid->addWidget(m_busy, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_connect);
    buttons->addWidget(m_disconnect);
    grid->addLayout(buttons, 4, 0, 1, 2);
    m_progress->hide();
    m_busy->hide();
    m_cancel->hide();

    connect(m_connect, &QPushButton::clicked, this, &CRemoteConnDlg::onConnect);
    connect(m_disconnect, &QPushButton::clicked, this, &CRemoteConnDlg::onDisconnect);
    connect(m_cancel, &QPushButton::clicked, this, &CRemoteConnDlg::onCancelConnect);

    // One timer serves every outstanding request; armReplyTimer points it at the session's nearest
    // deadline.
    m_replyTimer = new QTimer(this);
    m_replyTimer->setSingleShot(true);
    m_replyTimer->setTimerType(Qt::PreciseTimer);
    connect(m_replyTimer, &QTimer::timeout, this, &CRemoteConnDlg::onReplyTimeout);

    // The socket's notifications (reader and connect threads) are queued to this dialog's
    // thread; a call still queued when the dialog goes away is dropped with it.
    m_session = std::make_unique<LinkSession>(instrumentSettings(), [this](int message) {
        QMetaObject::invokeMethod(this, [this, message] { onSocketMessage(message); },
                                  Qt::QueuedConnection);
    });

    applyLanguage();
    setAddress(QString::fromStdString(readConfig(cfg::kRemoteSetting, cfg::kIp)));
    setPort(static_cast<unsigned>(std::max(0, readConfigInt(cfg::kRemoteSetting, cfg::kPort))));
}

CRemoteConnDlg::~CRemoteConnDlg()
{
    m_session.reset(); // stops the reader and connect threads before the dialog goes
}

void CRemoteConnDlg::applyLanguage()
{
    setWindowTitle(uiText(tk::IDS_REMOTE_SETTING_TITLE));
    m_ipLabel->setText(uiText(tk::IDS_REMOTE_SETTING_IP));
    m_portLabel->setText(uiText(tk::IDS_REMOTE_SETTING_PORT));
    m_connect->setText(uiText(tk::IDS_REMOTE_SETTING_CONNECT));
    m_disconnect->setText(uiText(tk::IDS_REMOTE_SETTING_DISCONNECT));
    m_cancel->setText(uiText(texts::IDS_REMOTE_CONNECT_CANCEL));
    // While an attempt is pending, the progress line is rebuilt in the new language with the
    // current target.
    if (isConnecting())
        m_progress->setText(uiText(texts::IDS_REMOTE_CONNECTING) + QLatin1Char(' ') + m_target);
}

void CRemoteConnDlg::showCentered()
{
    adjustSize();
    const QWidget* over = parentWidget();
    // Centres over the parent's frame, otherwise over the screen's available area; with neither,
    // the position is left unchanged.
    const QRect area = over ? over->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
}

QString CRemoteConnDlg::address() const
{
    unsigned char b[4];
    if (!parseDottedAddress(m_ip->text(), b))
        b[0] = b[1] = b[2] = b[3] = 255;
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

unsigned CRemoteConnDlg::port() const
{
    bool ok = false;
    const unsigned value = m_port->text().toUInt(&ok);
    // An empty field fails toUInt, so it also gives 65536.
    return ok ? value : 65536; // refused by connect as an invalid port
}

void CRemoteConnDlg::setAddress(const QString& address)
{
    unsigned char b[4];
    if (!parseDottedAddress(address, b))
        b[0] = b[1] = b[2] = b[3] = 255;
    m_ip->setText(QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]));
}

void CRemoteConnDlg::setPort(unsigned port)
{
    m_port->setText(QString::number(port));
}

bool CRemoteConnDlg::isConnected() const
{
    return m_session->connected();
}

bool CRemoteConnDlg::isConnecting() const
{
    return m_session->connectPending();
}

void CRemoteConnDlg::setReplyTimeout(std::chrono::milliseconds timeout)
{
    m_session->setReplyTimeout(timeout);
}

// Returns false without touching the interface when not connected; a send fault stops the reply
// timer, is reported and announces the link as down.
bool CRemoteConnDlg::sendLine(const std::string& line)
{
    if (!isConnected())
        return false;
    const LinkFault fault = m_session->send(line);
    if (fault == LinkFault::None)
        return true;
    m_replyTimer->stop();
    report(fault);
    Q_EMIT connectionChanged(false);
    return false;
}

bool CRemoteConnDlg::requestSettings(int group)
{
    if (!isConnected())
        return false;
    // The current time goes to the session so it can set this request's deadline, which
    // armReplyTimer then uses.
    const LinkFault fault = m_session->request(group, LinkSession::Clock::now());
    if (fault != LinkFault::None) {
        m_replyTimer->stop();
        report(fault);
        Q_EMIT connectionChanged(false);
        return false;
    }
    armReplyTimer();
    return true;
}

void CRemoteConnDlg::status(const char* key)
{
    // An empty key means the fault has no status text, and the callback is not called.
    if (m_status && *key)
        m_status(uiText(key));
}

QWidget* CRemoteConnDlg::messageParent()
{
    // Over the settings sheet when it is open, otherwise over this dialog or the frame.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (isVisible() || !parentWidget())
        return this;
    return parentWidget();
}

void CRemoteConnDlg::report(LinkFault fault)
{
    // faultTexts maps the fault to status, message and detail keys; an empty message key means the
    // fault only updates the status line.
    const FaultTexts shown = faultTexts(fault);
    status(shown.status);
    if (!*shown.message)
        return;
    QString detail = *shown.detail ? uiText(shown.detail) : QString();
    // For a network error with a positive system error code, the system's text for that code is
    // appended to the detail.
    if (fault == LinkFault::NetworkError && m_session->lastConnectError() > 0)
        detail += QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(m_session->lastConnectError()));
    remoteUiHooks().warn(messageParent(), uiText(shown.message), uiText(tk::IDS_REMOTE_NOTICE), detail);
}

// Address, port and Connect are disabled while an attempt runs; Disconnect stays enabled, so
// onDisconnect can still cancel it.
void CRemoteConnDlg::showConnecting(bool connecting)
{
    m_ip->setEnabled(!connecting);
    m_port->setEnabled(!connecting);
    m_connect->setEnabled(!connecting);
    m_busy->setVisible(connecting);
    m_cancel->setVisible(connecting);
    m_progress->setVisible(connecting);
    if (connecting)
        m_progress->setText(uiText(texts::IDS_REMOTE_CONNECTING) + QLatin1Char(' ') + m_target);
}

void CRemoteConnDlg::onConnect()
{
    // A second click while an attempt is pending does nothing.
    if (isConnecting())
        return;
    m_connect->setEnabled(false);
    m_progress->hide();
    if (isConnected()) {
        // Connect while connected closes the connection; the dialog stays open.
        m_replyTimer->stop();
        m_session->disconnect();
        status(tk::IDS_REMOTE_DISCONNECT);
        m_connect->setEnabled(true);
        Q_EMIT connectionChanged(false);
        return;
    }
    const QString host = address();
    const unsigned portNumber = port();
    m_target = host + QLatin1Char(':') + QString::number(portNumber);
    const LinkFault fault = m_session->beginConnect(portNumber, host.toStdString());
    // Faults found before any network work, such as port 65536, arrive here at once and no
    // kMsgSocketConnected follows, so the dialog reports and hides now.
    if (fault != LinkFault::None) {
        m_connect->setEnabled(true);
        report(fault);
        hide();
        return;
    }
    // The result comes as kMsgSocketConnected; the interface runs on meanwhile.
    showConnecting(true);
    if (m_status)
        m_status(m_progress->text());
}

void CRemoteConnDlg::onConnectEnded()
{
    // nullopt means the attempt was cancelled; onCancelConnect has already reset the interface, so
    // nothing more is done.
    const std::optional<LinkFault> result = m_session->connectEnded();
    if (!result)
        return; // an attempt that was cancelled
    showConnecting(false);
    if (*result == LinkFault::None) {
        status(tk::IDS_REMOTE_CONNECT);
        // Splits m_target at ':' back into host and port, so the values saved are the ones that
        // were actually connected.
        const QString host = m_target.section(QLatin1Char(':'), 0, 0);
        const QString portText = m_target.section(QLatin1Char(':'), 1, 1);
        writeConfig(cfg::kRemoteSetting, cfg::kIp, host.toStdString());
        writeConfig(cfg::kRemoteSetting, cfg::kPort, formatInt(portText.toInt()));
        Q_EMIT connectionChanged(true);
    } else {
        report(*result);
    }
    hide();
}

void CRemoteConnDlg::onCancelConnect()
{
    // Only a pending attempt gives Cancelled; otherwise nothing is shown or reported.
    if (m_session->cancelConnect() != LinkFault::Cancelled)
        return;
    showConnecting(false);
    // The dialog stays open, so that the address or port can be corrected.
    m_progress->setText(uiText(texts::IDS_REMOTE_CONNECT_CANCELLED));
    m_progress->show();
    report(LinkFault::Cancelled);
}

// Closing the dialog or pressing Escape cancels a pending attempt first; without one,
// onCancelConnect does nothing.
void CRemoteConnDlg::reject()
{
    onCancelConnect();
    QDialog::reject();
}

void CRemoteConnDlg::onDisconnect()
{
    // Read before disconnecting, so connectionChanged(false) is sent only when a link actually
    // existed.
    const bool wasConnected = isConnected();
    if (isConnecting()) {
        m_session->cancelConnect();
        showConnecting(false);
    }
    m_replyTimer->stop();
    m_session->disconnect();
    hide();
    status(tk::IDS_REMOTE_DISCONNECT);
    if (wasConnected)
        Q_EMIT connectionChanged(false);
}

// Runs on the dialog's thread through the queued call set up in the constructor; unknown messages
// are ignored.
void CRemoteConnDlg::onSocketMessage(int message)
{
    if (message == kMsgSocketData)
        onData();
    else if (message == kMsgSocketClosed)
        onClosedByInstrument();
    else if (message == kMsgSocketConnected)
        onConnectEnded();
}

void CRemoteConnDlg::onData()
{
    // takeReplies gives the groups whose replies are complete, one signal per group; the timer is
    // then rearmed for the requests still open.
    for (const int group : m_session->takeReplies())
        Q_EMIT settingsReceived(group);
    armReplyTimer();
}

void CRemoteConnDlg::onClosedByInstrument()
{
    m_replyTimer->stop();
    // The session decides whether the close counts as a fault to report; status and signal are
    // sent in either case.
    const LinkFault fault = m_session->closedByInstrument();
    status(tk::IDS_REMOTE_DISCONNECT);
    if (fault != LinkFault::None)
        report(fault);
    Q_EMIT connectionChanged(false);
}

void CRemoteConnDlg::armReplyTimer()
{
    if (!m_session->waiting()) {
        m_replyTimer->stop();
        return;
    }
    // Rounds up to whole milliseconds so the timer never fires before the deadline: 2.3 ms left
    // gives 3 ms. A deadline already past gives 0, and the timer fires on the next pass of the
    // event loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_session->nextDeadline() -
                                                                   LinkSession::Clock::now());
    m_replyTimer->start(static_cast<int>(std::max<long long>(0, left.count())));
}

void CRemoteConnDlg::onReplyTimeout()
{
    // expire handles the requests whose deadline has passed by now; the timer is rearmed for the
    // rest before any warning is shown.
    const LinkFault fault = m_session->expire(LinkSession::Clock::now());
    armReplyTimer();
    if (fault != LinkFault::None)
        report(fault);
}

} // namespace remote
