/*
 * Turns the socket's last error into a LinkFault, maps each fault to the text keys and the English
 * line the program shows, and keeps the reply deadlines of the two groups. ReplyWatch holds one
 * Request slot per group: requested() arms a slot with a deadline, dataArrived() marks the armed
 * slots as having seen bytes, replied() clears one, and expire() or closed() turn armed slots into
 * a fault. No function here reads a clock; the time points the caller passes decide every deadline
 * outcome.
 */
#include "LinkFaults.h"

#include "CCESocket.h"
#include "TextKeys.h"

#include <algorithm>
#include <cerrno>

namespace remote {

// Several codes fold into one fault, and the socket's own kErr codes sit beside the errno values,
// so any code not listed becomes NetworkError. Zero means no error and gives None; callers that
// already know the connect failed turn that None into NetworkError.
LinkFault connectFault(int lastError)
{
    switch (lastError) {
    case 0: return LinkFault::None;
    case kErrCancelled: return LinkFault::Cancelled;
    case ECONNREFUSED: return LinkFault::Refused;
    case kErrTimedOut:
    case ETIMEDOUT: return LinkFault::TimedOut;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN: return LinkFault::Unreachable;
    case kErrHostNotFound:
    case kErrInvalidPort:
    case EADDRNOTAVAIL:
    case EINVAL: return LinkFault::BadAddress;
    default: return LinkFault::NetworkError;
    }
}

// The connect faults share the disconnect status and check keys and differ only in the detail key;
// the reply faults put their own keys in the status, message or detail slot. An unused slot gets
// an empty string, never nullptr.
FaultTexts faultTexts(LinkFault fault)
{
    using namespace texts;
    constexpr const char* kNone = "";
    switch (fault) {
    case LinkFault::None: return {kNone, kNone, kNone};
    case LinkFault::Cancelled: return {IDS_REMOTE_CONNECT_CANCELLED, kNone, kNone};
    case LinkFault::Refused:
        return {tk::IDS_REMOTE_DISCONNECT, tk::IDS_REMOTE_DISCONNECT_CHECK, IDS_REMOTE_FAIL_REFUSED};
    case LinkFault::TimedOut:
        return {tk::IDS_REMOTE_DISCONNECT, tk::IDS_REMOTE_DISCONNECT_CHECK, IDS_REMOTE_FAIL_TIMEOUT};
    case LinkFault::Unreachable:
        return {tk::IDS_REMOTE_DISCONNECT, tk::IDS_REMOTE_DISCONNECT_CHECK, IDS_REMOTE_FAIL_UNREACHABLE};
    case LinkFault::BadAddress:
        return {tk::IDS_REMOTE_DISCONNECT, tk::IDS_REMOTE_DISCONNECT_CHECK, IDS_REMOTE_FAIL_ADDRESS};
    case LinkFault::NetworkError:
        return {tk::IDS_REMOTE_DISCONNECT, tk::IDS_REMOTE_DISCONNECT_CHECK, IDS_REMOTE_FAIL_NETWORK};
    case LinkFault::NoReply: return {IDS_REMOTE_NO_REPLY, IDS_REMOTE_NO_REPLY_CHECK, kNone};
    case LinkFault::UnreadableReply: return {IDS_REMOTE_BAD_REPLY, IDS_REMOTE_BAD_REPLY_CHECK, kNone};
    case LinkFault::ClosedBeforeReply: return {tk::IDS_REMOTE_DISCONNECT, IDS_REMOTE_CLOSED_BEFORE_REPLY, kNone};
    case LinkFault::SendFailed: return {tk::IDS_REMOTE_DISCONNECT, IDS_REMOTE_SEND_FAILED, kNone};
    }
    // Reached only for a value outside the enumeration; it is shown like None.
    return {kNone, kNone, kNone};
}

const char* faultDescription(LinkFault fault)
{
    switch (fault) {
    case LinkFault::None: return "";
    case LinkFault::Cancelled: return "cancelled";
    case LinkFault::Refused: return "connection refused (nothing accepts connections on that port)";
    case LinkFault::TimedOut: return "no answer in time (instrument off, unreachable or a wrong address)";
    case LinkFault::Unreachable: return "address unreachable from this computer";
    case LinkFault::BadAddress: return "unknown host or invalid port";
    case LinkFault::NetworkError: return "network error";
    case LinkFault::NoReply: return "no reply from the instrument in time";
    case LinkFault::UnreadableReply: return "the instrument's reply could not be read (no settings line)";
    case LinkFault::ClosedBeforeReply: return "the instrument closed the connection before its reply was complete";
    case LinkFault::SendFailed: return "sending failed; the connection was closed";
    }
    // A value outside the enumeration gets an empty description, as None does.
    return "";
}

// Group 1 maps to slot 0 and group 2 to slot 1; any other group gives nullptr, so requested() and
// replied() ignore it.
ReplyWatch::Request* ReplyWatch::slot(int group)
{
    return group == 1 || group == 2 ? &m_requests[group - 1] : nullptr;
}

void ReplyWatch::requested(int group, Clock::time_point now)
{
    // The slot is replaced whole: dataSince restarts as false and the deadline counts from now. A
    // request repeated at t0+3s with a 5 s timeout is due at t0+8s, not at t0+5s.
    if (Request* r = slot(group))
        *r = Request{true, false, now + m_timeout};
}

void ReplyWatch::dataArrived()
{
    // Only waiting slots are marked, so bytes that came before a request never count toward
    // UnreadableReply for it.
    for (Request& r : m_requests)
        r.dataSince = r.waiting;
}

void ReplyWatch::replied(int group)
{
    if (Request* r = slot(group))
        *r = Request{};
}

bool ReplyWatch::waiting() const
{
    return m_requests[0].waiting || m_requests[1].waiting;
}

ReplyWatch::Clock::time_point ReplyWatch::nextDeadline() const
{
    // With nothing waiting this stays time_point::max(). Example: group 1 asked at t0 and group 2
    // at t0+1s, with 5 s, give t0+5s.
    Clock::time_point earliest = Clock::time_point::max();
    for (const Request& r : m_requests)
        if (r.waiting)
            earliest = std::min(earliest, r.deadline);
    return earliest;
}

LinkFault ReplyWatch::expire(Clock::time_point now)
{
    LinkFault fault = LinkFault::None;
    for (Request& r : m_requests) {
        // A deadline equal to now counts as passed.
        if (!r.waiting || now < r.deadline)
            continue;
        // Something readable or not came: the instrument answers, but not with its settings.
        if (r.dataSince || fault == LinkFault::UnreadableReply)
            fault = LinkFault::UnreadableReply;
        else
            fault = LinkFault::NoReply;
        // An expired slot is reset, so its fault is reported once only.
        r = Request{};
    }
    return fault;
}

LinkFault ReplyWatch::closed()
{
    // Read before clear() empties both slots; in the other order a close during a request would
    // give None.
    const bool wasWaiting = waiting();
    clear();
    return wasWaiting ? LinkFault::ClosedBeforeReply : LinkFault::None;
}

void ReplyWatch::clear()
{
    m_requests[0] = Request{};
    m_requests[1] = Request{};
}

namespace texts {

std::span<const char* const> linkTextKeys()
{
    // The span returned views this static array, so it stays valid for the whole run of the
    // program.
    static constexpr const char* keys[] = {
        IDS_REMOTE_CONNECTING,       IDS_REMOTE_CONNECT_CANCEL,   IDS_REMOTE_CONNECT_CANCELLED,
        IDS_REMOTE_FAIL_REFUSED,     IDS_REMOTE_FAIL_TIMEOUT,     IDS_REMOTE_FAIL_UNREACHABLE,
        IDS_REMOTE_FAIL_ADDRESS,     IDS_REMOTE_FAIL_NETWORK,     IDS_REMOTE_NO_REPLY,
        IDS_REMOTE_NO_REPLY_CHECK,   IDS_REMOTE_BAD_REPLY,        IDS_REMOTE_BAD_REPLY_CHECK,
        IDS_REMOTE_CLOSED_BEFORE_REPLY, IDS_REMOTE_SEND_FAILED,
    };
    return keys;
}

} // namespace texts

} // namespace remote
