#pragma once
// The remote-connection dialog: address and port of the instrument, Connect and Disconnect. It
// runs the link (a LinkSession: the socket, the replies collected into the process-wide
// InstrumentSettings, the bounded waits) and announces each refreshed group with
// settingsReceived().
//
// Modeless; the main frame creates it hidden and shows it (centred) for the Remote Connection
// command. Connecting runs off the interface thread: meanwhile the dialog shows that it is
// connecting and offers Cancel. Connection states are reported through the status callback
// (pane 1 of the status bar); faults also by a message box saying what to check.

#include "LinkSession.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace remote {

class CRemoteConnDlg : public QDialog {
    Q_OBJECT
public:
    using StatusCallback = std::function<void(const QString&)>;

    explicit CRemoteConnDlg(QWidget* parent = nullptr, StatusCallback status = {});
    ~CRemoteConnDlg() override;

    // Fetches the dialog's texts again (after a language change).
    void applyLanguage();
    // Shows the dialog centred over its parent (the Remote Connection command).
    void showCentered();

    bool isConnected() const;
    // A connect is under way.
    bool isConnecting() const;
    // Sends a line to the instrument; false when not connected or the send failed (which closes
    // the link and is reported).
    bool sendLine(const std::string& line);
    // Sends the request of a group (1 system, 2 test) and waits, without blocking, a bounded time
    // for its reply; no reply in time is reported. False when it could not be sent.
    bool requestSettings(int group);
    CClientSocket& socket() { return m_session->socket(); }
    // How long a request waits for its reply (the default suits the instrument; tests shorten it).
    void setReplyTimeout(std::chrono::milliseconds timeout);

    // The address and port as entered ("%d.%d.%d.%d"; a text that is no dotted address gives
    // 255.255.255.255).
    QString address() const;
    unsigned port() const;
    void setAddress(const QString& address);
    void setPort(unsigned port);

    // Connect (1533) and Disconnect (1534), also reachable from the buttons.
    void onConnect();
    void onDisconnect();
    // Cancel, shown while connecting: ends the attempt; the dialog stays open.
    void onCancelConnect();

    // Closing the dialog while connecting cancels the attempt.
    void reject() override;

Q_SIGNALS:
    // A reply refreshed InstrumentSettings: group 1 system settings, 2 test settings.
    void settingsReceived(int group);
    // The connection was opened or closed (by either side).
    void connectionChanged(bool connected);

private:
    void onSocketMessage(int message);
    void onConnectEnded();
    void onData();
    void onClosedByInstrument();
    void onReplyTimeout();
    void armReplyTimer();
    void showConnecting(bool connecting);
    // Shows a fault: its status text, and its message box with the explanation.
    void report(LinkFault fault);
    void status(const char* key);
    QWidget* messageParent();

    std::unique_ptr<LinkSession> m_session;
    StatusCallback m_status;
    QString m_target;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QLabel* m_ipLabel = nullptr;
    QLabel* m_portLabel = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QLabel* m_progress = nullptr;
    QProgressBar* m_busy = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_replyTimer = nullptr;
};

// Parses a dotted IPv4 address into four bytes; false when the text is not one.
bool parseDottedAddress(const QString& text, unsigned char out[4]);

} // namespace remote
