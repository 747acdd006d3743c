/*
 * Runs one CClientSocket for the program: connects through beginConnect() and connectEnded(),
 * requests through request() and the ReplyWatch, and replies through takeReplies(), which applies
 * each line to the shared settings. m_connectPending ties a begun connect to the message that ends
 * it, so after a cancel, a disconnect or an earlier take, a late message gives nothing. Failed
 * connects and failed sends close the socket before their fault is returned.
 */
#include "LinkSession.h"

#include "RemoteProtocol.h"

namespace remote {

LinkSession::LinkSession(InstrumentSettings& settings, CClientSocket::Owner owner)
    : m_settings(settings), m_socket(std::make_unique<CClientSocket>(std::move(owner)))
{
    m_socket->setLineEnd(CCESocket::LineEndLf);
}

LinkSession::~LinkSession()
{
    // The socket goes in the body, before any member is destroyed, so its threads and the owner
    // function stop first.
    m_socket.reset();
}

bool LinkSession::connected() const
{
    // Connected and every state ordered after it in CCESocket count as connected.
    return m_socket->state() >= CCESocket::Connected;
}

LinkFault LinkSession::beginConnect(unsigned port, const std::string& host)
{
    m_watch.clear();
    m_lastConnectError = 0;
    if (!m_socket->create() || !m_socket->beginConnect(port, host)) {
        m_lastConnectError = m_socket->lastError();
        const LinkFault fault = connectFault(m_lastConnectError);
        m_socket->disconnect();
        // An error code of 0 still becomes NetworkError, so a failed start never reads as success.
        return fault == LinkFault::None ? LinkFault::NetworkError : fault;
    }
    m_connectPending = true;
    return LinkFault::None;
}

std::optional<LinkFault> LinkSession::connectEnded()
{
    // A message while the socket still reports connecting, or with no attempt pending, gives
    // nullopt and changes nothing.
    if (!m_connectPending || m_socket->connecting())
        return std::nullopt;
    m_connectPending = false;
    if (connected())
        return LinkFault::None;
    m_lastConnectError = m_socket->lastError();
    const LinkFault fault = connectFault(m_lastConnectError);
    m_socket->disconnect();
    return fault == LinkFault::None ? LinkFault::NetworkError : fault;
}

LinkFault LinkSession::cancelConnect()
{
    if (!m_connectPending)
        return LinkFault::None;
    m_connectPending = false;
    // A connect that completed just before the cancel is closed as well.
    m_socket->disconnect();
    return LinkFault::Cancelled;
}

void LinkSession::disconnect()
{
    m_connectPending = false;
    m_socket->disconnect();
    m_watch.clear();
}

std::vector<int> LinkSession::takeReplies()
{
    m_watch.dataArrived();
    std::vector<int> groups;
    std::string line;
    // Only whole lines are read; an unfinished tail stays queued for the next data message.
    while (m_socket->queuedBytes() >= 1 && m_socket->readLine(line)) {
        const int group = applyReplyLine(line, m_settings);
        // A line of no group leaves the watch as it is, so a request answered only by such lines
        // ends as UnreadableReply at its deadline.
        if (group == 0)
            continue;
        m_lastReply[group - 1] = std::string(stripLineEnd(line));
        m_watch.replied(group);
        groups.push_back(group);
    }
    return groups;
}

LinkFault LinkSession::closedByInstrument()
{
    return m_watch.closed();
}

LinkFault LinkSession::send(const std::string& line)
{
    if (m_socket->sendLine(line) > 0)
        return LinkFault::None;
    // The socket has closed itself when part of the line may be out; a line it refused closes
    // the link as well, so that a failed send always ends the same way.
    disconnect();
    return LinkFault::SendFailed;
}

LinkFault LinkSession::request(int group, Clock::time_point now)
{
    // A partial line is dropped only while no reply is expected; while another group waits, it may
    // be the start of that reply.
    if (!m_watch.waiting())
        m_socket->discardUnfinishedLine();
    const LinkFault fault = send(requestLine(group));
    if (fault == LinkFault::None)
        m_watch.requested(group, now);
    return fault;
}

LinkFault LinkSession::expire(Clock::time_point now)
{
    const LinkFault fault = m_watch.expire(now);
    // The tail is kept while another request still waits, since it may belong to that request's
    // reply.
    if (fault != LinkFault::None && !m_watch.waiting())
        m_socket->discardUnfinishedLine();
    return fault;
}

const std::string& LinkSession::lastReply(int group) const
{
    static const std::string none;
    return group == 1 || group == 2 ? m_lastReply[group - 1] : none;
}

} // namespace remote
