#pragma once
// The instrument link as the program runs it, without widgets: the socket, the replies applied
// to the settings, connects that run on their own thread and can be cancelled, requests that wait
// a bounded time for their replies, and sends that go out whole or close the link. The owner
// forwards the socket's messages to the matching call and calls expire() at nextDeadline(); each
// call says what happened, as a LinkFault the owner shows (see faultTexts()).

#include "CClientSocket.h"
#include "InstrumentSettings.h"
#include "LinkFaults.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace remote {

class LinkSession {
public:
    using Clock = ReplyWatch::Clock;

    // The socket's messages go to owner (from its threads); replies are applied to settings.
    LinkSession(InstrumentSettings& settings, CClientSocket::Owner owner);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    CClientSocket& socket() { return *m_socket; }
    bool connected() const;
    // A connect was begun and its end has not been taken yet.
    bool connectPending() const { return m_connectPending; }

    // Creates the socket and begins connecting; kMsgSocketConnected follows. None when begun,
    // otherwise the fault (the socket is then closed and no message follows).
    LinkFault beginConnect(unsigned port, const std::string& host);
    // On kMsgSocketConnected: None when connected, otherwise the fault with the socket closed;
    // nothing for a message of an attempt that was cancelled or already taken.
    std::optional<LinkFault> connectEnded();
    // The system's error code of the last failed connect (0 for none), for the explanation.
    int lastConnectError() const { return m_lastConnectError; }
    // Ends a connect under way and closes the socket: Cancelled, or None when none was under way.
    LinkFault cancelConnect();
    // Closes the link from this side (a connect under way is cancelled); requests are forgotten.
    void disconnect();

    // On kMsgSocketData: takes the complete lines out of the socket's queue and applies them;
    // returns the groups they refreshed, in order.
    std::vector<int> takeReplies();
    // On kMsgSocketClosed: ClosedBeforeReply when a request was waiting, otherwise None.
    LinkFault closedByInstrument();

    // Sends a line: None, or SendFailed with the link closed (nothing is left half sent).
    LinkFault send(const std::string& line);
    // Sends the request of a group and starts waiting for its reply. Bytes of a line not ended
    // that wait in the queue while no request does are dropped first: they belong to nothing.
    LinkFault request(int group, Clock::time_point now);
    bool waiting() const { return m_watch.waiting(); }
    Clock::time_point nextDeadline() const { return m_watch.nextDeadline(); }
    // NoReply or UnreadableReply for requests whose time is up; None while all are in time. When
    // no other request waits, the bytes of a line not ended are dropped, so that the next reply
    // is not glued to them.
    LinkFault expire(Clock::time_point now);
    void setReplyTimeout(Clock::duration timeout) { m_watch.setTimeout(timeout); }

    // The last settings line received of a group, line end removed; empty before the first.
    const std::string& lastReply(int group) const;

private:
    InstrumentSettings& m_settings;
    ReplyWatch m_watch;
    bool m_connectPending = false;
    int m_lastConnectError = 0;
    std::string m_lastReply[2];
    // Last: its threads stop before the members above go.
    std::unique_ptr<CClientSocket> m_socket;
};

} // namespace remote
