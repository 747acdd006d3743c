#pragma once
// What can go wrong on the instrument link, told so that a user can act on it: the cause of a
// failed connect, what each fault shows (status text, message, explanation, by text key), and the
// watch that gives every request a bounded time for its reply. Shared by the connection dialog
// and otdrcli.

#include <chrono>
#include <span>

namespace remote {

enum class LinkFault {
    None,
    Cancelled,         // the user cancelled the connect
    Refused,           // nothing accepts connections on that port
    TimedOut,          // no answer to the connect in time
    Unreachable,       // no route to the address (network down, another subnet)
    BadAddress,        // the host is no address and no known name, or the port is out of range
    NetworkError,      // any other error of the system
    NoReply,           // a request got no reply in time, and nothing at all came
    UnreadableReply,   // bytes came, but no settings line of the requested group
    ClosedBeforeReply, // the instrument closed the connection while a request waited
    SendFailed,        // a line could not be sent whole; the link was closed
};

// The fault of a failed connect, from the socket's lastError().
LinkFault connectFault(int lastError);

// What the program shows for a fault, as text keys of the language files: the status text, the
// message (empty for none) and the explanation under it (empty for none).
struct FaultTexts {
    const char* status;
    const char* message;
    const char* detail;
};
FaultTexts faultTexts(LinkFault fault);

// A short English description for the command line.
const char* faultDescription(LinkFault fault);

// How long a request waits for its reply.
constexpr std::chrono::seconds kReplyTimeout{5};

// The requests waiting for their replies, one per group, each with its deadline, and whether
// anything came since: so that a request without a reply ends in a clear fault, not in silence.
class ReplyWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ReplyWatch(Clock::duration timeout = kReplyTimeout) : m_timeout(timeout) {}
    void setTimeout(Clock::duration timeout) { m_timeout = timeout; }

    // A request for the group (1 or 2) went out; its reply is due within the timeout.
    void requested(int group, Clock::time_point now);
    // Bytes arrived from the instrument, readable or not.
    void dataArrived();
    // A settings line of the group was applied.
    void replied(int group);

    bool waiting() const;
    // The earliest deadline of the waiting requests (only meaningful while waiting()).
    Clock::time_point nextDeadline() const;
    // Ends the requests whose deadline has passed: NoReply when nothing came since the oldest of
    // them was sent, UnreadableReply when bytes came without its reply; None while all are in time.
    LinkFault expire(Clock::time_point now);
    // The connection closed: ClosedBeforeReply when a request was waiting, None otherwise.
    LinkFault closed();
    void clear();

private:
    struct Request {
        bool waiting = false;
        bool dataSince = false;
        Clock::time_point deadline{};
    };
    Request* slot(int group);

    Clock::duration m_timeout;
    Request m_requests[2];
};

// The text keys the link adds to the language files.
namespace texts {
inline constexpr const char* IDS_REMOTE_CONNECTING = "IDS_REMOTE_CONNECTING";
inline constexpr const char* IDS_REMOTE_CONNECT_CANCEL = "IDS_REMOTE_CONNECT_CANCEL";
inline constexpr const char* IDS_REMOTE_CONNECT_CANCELLED = "IDS_REMOTE_CONNECT_CANCELLED";
inline constexpr const char* IDS_REMOTE_FAIL_REFUSED = "IDS_REMOTE_FAIL_REFUSED";
inline constexpr const char* IDS_REMOTE_FAIL_TIMEOUT = "IDS_REMOTE_FAIL_TIMEOUT";
inline constexpr const char* IDS_REMOTE_FAIL_UNREACHABLE = "IDS_REMOTE_FAIL_UNREACHABLE";
inline constexpr const char* IDS_REMOTE_FAIL_ADDRESS = "IDS_REMOTE_FAIL_ADDRESS";
inline constexpr const char* IDS_REMOTE_FAIL_NETWORK = "IDS_REMOTE_FAIL_NETWORK";
inline constexpr const char* IDS_REMOTE_NO_REPLY = "IDS_REMOTE_NO_REPLY";
inline constexpr const char* IDS_REMOTE_NO_REPLY_CHECK = "IDS_REMOTE_NO_REPLY_CHECK";
inline constexpr const char* IDS_REMOTE_BAD_REPLY = "IDS_REMOTE_BAD_REPLY";
inline constexpr const char* IDS_REMOTE_BAD_REPLY_CHECK = "IDS_REMOTE_BAD_REPLY_CHECK";
inline constexpr const char* IDS_REMOTE_CLOSED_BEFORE_REPLY = "IDS_REMOTE_CLOSED_BEFORE_REPLY";
inline constexpr const char* IDS_REMOTE_SEND_FAILED = "IDS_REMOTE_SEND_FAILED";

std::span<const char* const> linkTextKeys();
} // namespace texts

} // namespace remote
