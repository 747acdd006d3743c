// otdrcli remote HOST:PORT get system|test [--timeout SECONDS]
// otdrcli remote HOST:PORT set system|test KEY=VALUE... [--timeout SECONDS]
//
// Reads or writes the instrument's settings over its TCP settings link. "get" prints the settings
// line of the group as one JSON object (keys and values as the instrument sent them). "set" reads
// the group first, replaces the given values and sends the whole settings line as the settings
// pages build it: every value passes through the page's controls, so a value a page cannot show
// is refused, and the instrument's date and time become the computer's current ones unless
// DateTime is given. Every wait is bounded: the connect by 4 s, the reply by --timeout (5 s), a
// send by the socket's send timeout; a fault of the link ends in a message saying what happened.
#include "CliArgs.h"
#include "Command.h"
#include "Json.h"
#include "LinkSession.h"
#include "RemotePages.h"
#include "RemoteProtocol.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using remote::LinkFault;

constexpr auto kConnectTimeout = 4s;
constexpr double kMaxReplyTimeoutSeconds = 600;

// The link as the program runs it (a LinkSession), with the socket's messages taken on this thread
// in place of the window messages.
class Link {
public:
    explicit Link(std::chrono::milliseconds replyTimeout) : m_replyTimeout(replyTimeout)
    {
        m_session.socket().setConnectTimeout(kConnectTimeout);
        m_session.setReplyTimeout(replyTimeout);
    }

    bool open(const std::string& host, unsigned port, std::string& error)
    {
        remote::CClientSocket& socket = m_session.socket();
        if (!socket.create() || !socket.connect(port, host)) {
            const int code = socket.lastError();
            error = describe(remote::connectFault(code), code);
            return false;
        }
        return true;
    }

    bool send(const std::string& line, std::string& error)
    {
        if (const LinkFault fault = m_session.send(line); fault != LinkFault::None) {
            error = describe(fault);
            return false;
        }
        return true;
    }

    // Requests the settings of the group and waits for its line; the other group's lines are
    // skipped.
    bool request(int group, std::string& reply, std::string& error)
    {
        LinkFault fault = m_session.request(group, Clock::now());
        while (fault == LinkFault::None) {
            for (const int message : takeMessages(m_session.nextDeadline())) {
                if (message == remote::kMsgSocketData) {
                    const std::vector<int> groups = m_session.takeReplies();
                    if (std::find(groups.begin(), groups.end(), group) != groups.end()) {
                        reply = m_session.lastReply(group);
                        return true;
                    }
                } else if (message == remote::kMsgSocketClosed) {
                    fault = m_session.closedByInstrument();
                }
            }
            if (fault == LinkFault::None)
                fault = m_session.expire(Clock::now());
        }
        error = describe(fault);
        return false;
    }

private:
    using Clock = remote::LinkSession::Clock;

    std::string describe(LinkFault fault, int code = 0) const
    {
        std::string text = remote::faultDescription(fault);
        if (fault == LinkFault::NetworkError && code > 0 && code < 10000)
            text += std::string(": ") + std::strerror(code);
        if (fault == LinkFault::NoReply || fault == LinkFault::UnreadableReply) {
            std::ostringstream waited;
            waited << " (waited " << std::chrono::duration<double>(m_replyTimeout).count() << " s)";
            text += waited.str();
        }
        return text;
    }

    std::vector<int> takeMessages(Clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        m_posted.wait_until(lock, until, [this] { return !m_messages.empty(); });
        std::vector<int> taken(m_messages.begin(), m_messages.end());
        m_messages.clear();
        return taken;
    }

    std::chrono::milliseconds m_replyTimeout;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<int> m_messages;
    remote::InstrumentSettings m_settings;
    // Last: its threads stop before the members above go.
    remote::LinkSession m_session{m_settings, [this](int message) {
                                      std::lock_guard lock(m_mutex);
                                      m_messages.push_back(message);
                                      m_posted.notify_all();
                                  }};
};

bool parseTarget(const std::string& target, std::string& host, unsigned& port)
{
    const std::size_t colon = target.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == target.size())
        return false;
    host = target.substr(0, colon);
    const std::string digits = target.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = static_cast<unsigned>(std::stoul(digits));
    return port > 0 && port < 65536;
}

bool validDateTime(const std::string& text)
{
    std::tm tm{};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    return end && *end == '\0';
}

std::string nowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    return remote::formatDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                  tm.tm_sec);
}

int runRemote(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const char* usage = "usage: otdrcli remote HOST:PORT get system|test [--timeout SECONDS]\n"
                        "       otdrcli remote HOST:PORT set system|test KEY=VALUE... [--timeout SECONDS]\n";
    std::optional<double> timeoutSeconds;
    std::vector<std::string> args;
    if (const std::string problem = CliArgs().number("--timeout", timeoutSeconds).parse(arguments, args);
        !problem.empty()) {
        err << "otdrcli remote: " << problem << "\n" << usage;
        return kExitUsage;
    }
    if (timeoutSeconds && !(*timeoutSeconds > 0 && *timeoutSeconds <= kMaxReplyTimeoutSeconds)) {
        err << "otdrcli remote: --timeout takes seconds above 0 and up to " << kMaxReplyTimeoutSeconds << "\n";
        return kExitUsage;
    }
    const auto replyTimeout = timeoutSeconds
        ? std::chrono::milliseconds(static_cast<long long>(std::ceil(*timeoutSeconds * 1000)))
        : std::chrono::duration_cast<std::chrono::milliseconds>(remote::kReplyTimeout);
    if (args.size() < 3 || (args[1] != "get" && args[1] != "set") ||
        (args[2] != "system" && args[2] != "test") || (args[1] == "get" && args.size() != 3) ||
        (args[1] == "set" && args.size() < 4)) {
        err << usage;
        return kExitUsage;
    }
    std::string host;
    unsigned port = 0;
    if (!parseTarget(args[0], host, port)) {
        err << "otdrcli remote: '" << args[0] << "' is not HOST:PORT (port 1 to 65535)\n";
        return kExitUsage;
    }
    const bool system = args[2] == "system";
    const int group = system ? remote::kGroupSystem : remote::kGroupTest;
    const std::vector<std::string>& keys = system ? remote::systemKeys() : remote::testKeys();

    // The values to set, checked before anything goes out.
    std::vector<remote::KeyValue> changes;
    for (std::size_t i = 3; i < args.size(); ++i) {
        const std::size_t eq = args[i].find('=');
        const std::string key = args[i].substr(0, eq);
        if (eq == std::string::npos || std::find(keys.begin(), keys.end(), key) == keys.end()) {
            err << "otdrcli remote: '" << args[i] << "' is not KEY=VALUE with a key of the " << args[2]
                << " settings (";
            for (std::size_t k = 0; k < keys.size(); ++k)
                err << (k ? ", " : "") << keys[k];
            err << ")\n";
            return kExitUsage;
        }
        const std::string value = args[i].substr(eq + 1);
        const std::string normalised =
            key == "DateTime" ? (validDateTime(value) ? value : "") : remote::pageValue(key, value);
        if (normalised.empty()) {
            err << "otdrcli remote: " << key << " cannot be set to '" << value << "'\n";
            return kExitUsage;
        }
        changes.push_back({key, normalised});
    }

    Link link(replyTimeout);
    std::string error;
    std::string reply;
    if (!link.open(host, port, error)) {
        err << "otdrcli remote: cannot connect to " << args[0] << ": " << error << "\n";
        return kExitFailure;
    }
    if (!link.request(group, reply, error)) {
        err << "otdrcli remote: " << args[0] << ": " << error << "\n";
        return kExitFailure;
    }

    JsonWriter j;
    if (args[1] == "get") {
        j.beginObject();
        for (const remote::KeyValue& kv : remote::splitPairs(std::string_view(reply).substr(1)))
            j.field(kv.key, kv.value);
        j.endObject();
        out << j.str() << "\n";
        return kExitOk;
    }

    // The page's view of the instrument's settings, the changes applied, read back as the page does.
    remote::InstrumentSettings s;
    remote::applyReplyLine(reply, s);
    s.DateTime = nowText();
    for (const remote::KeyValue& kv : changes)
        *remote::settingByKey(s, kv.key) = kv.value;
    std::string line;
    if (system) {
        remote::systemPageToSettings(remote::systemPageFromSettings(s), s);
        line = remote::systemSettingsLine(s);
    } else {
        remote::testPageToSettings(remote::testPageFromSettings(s), s);
        line = remote::testSettingsLine(s);
    }
    if (!link.send(line, error)) {
        err << "otdrcli remote: " << args[0] << ": " << error << "\n";
        return kExitFailure;
    }
    j.beginObject();
    j.field("sent", line);
    j.endObject();
    out << j.str() << "\n";
    return kExitOk;
}

constexpr const char* kRemoteHelp =
    "get prints the settings line of the group as one JSON object. set reads the group first,\n"
    "replaces the given values and sends the whole settings line as the settings pages build it;\n"
    "a value the pages cannot show is refused, and the instrument's date and time become the\n"
    "computer's unless DateTime is given. The connect gives up after 4 s; a fault of the link\n"
    "(no reply, an unreadable or cut reply, a failed send) ends with exit code 1 and a message.\n"
    "  --timeout SECONDS  how long to wait for the instrument's reply (default 5)\n";

} // namespace

OTDRCLI_COMMAND({"remote", "HOST:PORT get|set system|test [KEY=VALUE...] [--timeout SECONDS]",
                 "read or write the instrument's system or test settings over its TCP link", kRemoteHelp,
                 &runRemote});
