/*
 * Runs a one-client TCP settings server on a background thread. start() binds a loopback listener
 * and launches serve(), which polls the listener and the current client, cuts received bytes into
 * lines and passes each line to handleLine(). handleLine() records the line, answers get1 and get2
 * through writeReply(), or stores the known keys of a settings line. The test-facing setters and
 * getters share state with the thread under m_mutex, and m_changed wakes the bounded waits.
 * m_writeMutex serializes writes, so sendRaw() and replies never interleave and dropClient()
 * cannot close a socket in the middle of a write.
 */
#include "InstrumentSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace instrumentsim {

namespace {

// The poll timeout bounds how long serve() takes to notice stop(), a close request or a change to
// reading.
constexpr int kPollMs = 20;
// The pause between the pieces of a split reply when no trickle pause is set.
constexpr auto kSplitPause = std::chrono::milliseconds(40);

// Writes the group character, then each key=value followed by a comma, then LF. For example, group
// '2' with {TestWave,1550},{TestTime,30} gives "2TestWave=1550,TestTime=30,\n".
std::string buildReply(char group, const InstrumentSimulator::Pairs& pairs)
{
    std::string line(1, group);
    for (const auto& [key, value] : pairs)
        line += key + "=" + value + ",";
    line += '\n';
    return line;
}

// Returns a pointer to the value so that callers can overwrite it in place. An unknown key gives
// nullptr, so keys are never added.
std::string* find(InstrumentSimulator::Pairs& pairs, const std::string& key)
{
    for (auto& [k, v] : pairs)
        if (k == key)
            return &v;
    return nullptr;
}

} // namespace

// The starting values of both groups, in the order they appear in the reply lines.
InstrumentSimulator::InstrumentSimulator()
    : m_system{{"Language", "1"},
               {"AutoPowerOff", "10"},
               {"LightLevel", "80"},
               {"DateTime", "2026-01-01 08:00:00"},
               {"TouchSreeenStatus", "0"}},
      m_test{{"TestWave", "1550"}, {"TestTime", "30"},     {"TestMode", "0"},
             {"TestRange", "20000"}, {"TestUnit", "m"},    {"PluseWidth", "100"},
             {"Resolution", "0"},  {"AutoSave", "1"}}
{
}

InstrumentSimulator::~InstrumentSimulator()
{
    stop();
}

// Does nothing while already running. A port of 0 lets the kernel choose, and getsockname reads
// back the port actually bound before the thread starts.
bool InstrumentSimulator::start(uint16_t port)
{
    if (m_running)
        return true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // SO_REUSEADDR lets a fixed port be bound again soon after an earlier run closed it.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only, never another interface
    // Allows a backlog of 4. A failed bind or listen closes the socket and leaves the simulator
    // stopped.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_listen = fd;
    // m_running is set before the thread starts so that serve()'s loop does not exit at once.
    m_running = true;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void InstrumentSimulator::stop()
{
    // The exchange makes a second stop(), for example from the destructor, return at once.
    if (!m_running.exchange(false))
        return;
    {
        // Wakes a reply still being written to a client that does not read.
        std::lock_guard lock(m_mutex);
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR);
    }
    // The thread is joined before its sockets are closed, so serve() never polls or reads a closed
    // descriptor.
    if (m_thread.joinable())
        m_thread.join();
    dropClient();
    ::close(m_listen);
    m_listen = -1;
}

InstrumentSimulator::Pairs InstrumentSimulator::systemSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_system;
}

InstrumentSimulator::Pairs InstrumentSimulator::testSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_test;
}

// The system group is searched first. An unknown key gives an empty string, the same as a setting
// whose value is empty.
std::string InstrumentSimulator::setting(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    for (const Pairs* group : {&m_system, &m_test})
        for (const auto& [k, v] : *group)
            if (k == key)
                return v;
    return {};
}

// Only overwrites a key that already exists in either group.
bool InstrumentSimulator::setSetting(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    std::string* slot = find(m_system, key);
    if (!slot)
        slot = find(m_test, key);
    if (!slot)
        return false;
    *slot = value;
    return true;
}

std::string InstrumentSimulator::systemReply() const
{
    std::lock_guard lock(m_mutex);
    return buildReply('1', m_system);
}

std::string InstrumentSimulator::testReply() const
{
    std::lock_guard lock(m_mutex);
    return buildReply('2', m_test);
}

// Values below 1 are raised to 1, so 0 or -3 means a single write.
void InstrumentSimulator::setSplitReplies(int parts)
{
    std::lock_guard lock(m_mutex);
    m_splitParts = std::max(1, parts);
}

void InstrumentSimulator::setCoalesceReplies(bool on)
{
    std::lock_guard lock(m_mutex);
    m_coalesce = on;
}

void InstrumentSimulator::setCloseAfterReply(bool on)
{
    std::lock_guard lock(m_mutex);
    m_closeAfterReply = on;
}

void InstrumentSimulator::setSilent(bool on)
{
    std::lock_guard lock(m_mutex);
    m_silent = on;
}

void InstrumentSimulator::setCutReply(bool on)
{
    std::lock_guard lock(m_mutex);
    m_cutReply = on;
}

void InstrumentSimulator::setTrickle(std::chrono::milliseconds pause)
{
    std::lock_guard lock(m_mutex);
    m_tricklePause = pause;
}

void InstrumentSimulator::setReplyOverride(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_replyOverride = std::move(bytes);
}

// sizeof - 1 drops only the terminator, keeping the embedded zero bytes that a C-string conversion
// would cut off.
std::string InstrumentSimulator::garbageReply()
{
    static const char bytes[] = "\xff\xfe\x80garbage\0\0\x01\n9Unknown=1,\n\xc3\x28 no line end";
    return std::string(bytes, sizeof bytes - 1);
}

void InstrumentSimulator::setReading(bool on)
{
    std::lock_guard lock(m_mutex);
    m_reading = on;
}

// Loops until every byte is sent, retrying on EINTR. It returns false on any other error or a
// zero-byte send. MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
bool InstrumentSimulator::writeAll(int fd, const char* data, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The write lock is taken first so that raw bytes never interleave with a reply. Because
// dropClient() also needs that lock, the fd stays open during the write.
bool InstrumentSimulator::sendRaw(const std::string& bytes)
{
    std::lock_guard write(m_writeMutex);
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_client;
    }
    return fd >= 0 && writeAll(fd, bytes.data(), bytes.size());
}

// Only sets a flag. serve() drops the client on its next pass, within about one poll interval.
// waitForNoClient() tells when that has happened.
void InstrumentSimulator::closeClient()
{
    std::lock_guard lock(m_mutex);
    m_closeRequested = true;
}

// Takes the locks in the same order as sendRaw() and writeReply(), write lock first, so they
// cannot deadlock. Clears the partial line and any close request so that neither carries over to
// the next client. Received bytes, lines and the connection count are kept.
void InstrumentSimulator::dropClient()
{
    std::lock_guard write(m_writeMutex);
    std::lock_guard lock(m_mutex);
    if (m_client >= 0) {
        ::shutdown(m_client, SHUT_RDWR);
        ::close(m_client);
        m_client = -1;
    }
    m_pending.clear();
    m_closeRequested = false;
    m_changed.notify_all();
}

std::string InstrumentSimulator::receivedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> InstrumentSimulator::receivedLines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

int InstrumentSimulator::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

// Notified on connect, on drop and for each received chunk and line. Returns false when the
// timeout passes first.
bool InstrumentSimulator::waitForClient(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_client >= 0; });
}

bool InstrumentSimulator::waitForNoClient(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_client < 0; });
}

// Counts every line since the simulator was built, across connections.
bool InstrumentSimulator::waitForLines(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_lines.size() >= count; });
}

bool InstrumentSimulator::waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

// Copies the options under m_mutex, then writes without holding it, so getters and setters are not
// blocked for the length of a trickle. A cut reply keeps the first half, for example 41 bytes
// become 20, and forces a close.
void InstrumentSimulator::writeReply(const std::string& fullReply)
{
    int parts;
    bool closeAfter;
    std::chrono::milliseconds tricklePause;
    std::string reply = fullReply;
    {
        std::lock_guard lock(m_mutex);
        parts = m_splitParts;
        closeAfter = m_closeAfterReply;
        tricklePause = m_tricklePause;
        if (m_cutReply) {
            reply.resize(reply.size() / 2);
            closeAfter = true;
        }
    }
    // Trickling means one byte per write, so parts becomes the reply length.
    if (tricklePause.count() > 0)
        parts = static_cast<int>(reply.size());
    {
        std::lock_guard write(m_writeMutex);
        int fd;
        {
            std::lock_guard lock(m_mutex);
            fd = m_client;
        }
        if (fd < 0)
            return;
        // Parts is clamped to the range 1 to the reply size, and the last piece takes the
        // remainder. For example, 10 bytes in 3 parts go out as 3, 3 and 4.
        parts = std::max(1, std::min<int>(parts, static_cast<int>(reply.size())));
        const std::size_t piece = reply.size() / static_cast<std::size_t>(parts);
        std::size_t offset = 0;
        for (int i = 0; i < parts; ++i) {
            const std::size_t size = i + 1 == parts ? reply.size() - offset : piece;
            // A failed write abandons the rest of the reply, but the close below still applies.
            if (!writeAll(fd, reply.data() + offset, size))
                break;
            offset += size;
            if (i + 1 < parts)
                std::this_thread::sleep_for(tricklePause.count() > 0 ? tricklePause : kSplitPause);
        }
    }
    // The close after a reply is one-shot: the setting is cleared, and serve() performs the close.
    if (closeAfter) {
        std::lock_guard lock(m_mutex);
        m_closeAfterReply = false;
        m_closeRequested = true;
    }
}

// Runs on the serve thread. Every line is recorded, known or not. When silent, no reply is built
// and nothing is written. An override replaces the whole reply, including the coalesced second
// line.
void InstrumentSimulator::handleLine(const std::string& line)
{
    std::string reply;
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        if ((line == "get1" || line == "get2") && !m_silent) {
            const bool system = line == "get1";
            reply = system ? buildReply('1', m_system) : buildReply('2', m_test);
            if (m_coalesce)
                reply += system ? buildReply('2', m_test) : buildReply('1', m_system);
            if (!m_replyOverride.empty())
                reply = m_replyOverride;
        } else if (line.size() > 1 && (line[0] == '1' || line[0] == '2')) {
            // A settings line: store every known key of its group.
            Pairs& group = line[0] == '1' ? m_system : m_test;
            // Splits the text after the group character at commas and updates only known keys. For
            // example, "2TestWave=1310,Foo=1,bad" sets TestWave to 1310 and ignores Foo and "bad".
            std::size_t start = 1;
            while (start < line.size()) {
                std::size_t comma = line.find(',', start);
                if (comma == std::string::npos)
                    comma = line.size();
                const std::string field = line.substr(start, comma - start);
                const std::size_t eq = field.find('=');
                if (eq != std::string::npos)
                    if (std::string* slot = find(group, field.substr(0, eq)))
                        *slot = field.substr(eq + 1);
                // With a trailing comma, start passes the end and the loop stops. Empty fields
                // have no '=' and are skipped.
                start = comma + 1;
            }
        }
        // Without this notify, waitForLines() would not see a line appended here until the next
        // received chunk.
        m_changed.notify_all();
    }
    // The reply is written after m_mutex is released, because writeReply() takes the write lock
    // before m_mutex.
    if (!reply.empty())
        writeReply(reply);
}

void InstrumentSimulator::serve()
{
    char buffer[1024];
    while (m_running) {
        bool closeNow;
        bool reading;
        int client;
        {
            std::lock_guard lock(m_mutex);
            closeNow = m_closeRequested;
            reading = m_reading;
            client = m_client;
        }
        // A pending close is handled before polling, so no more data is read from a client that is
        // being dropped.
        if (closeNow && client >= 0) {
            dropClient();
            continue;
        }
        // When reading is off, only the listener is polled, so the client's data stays in the
        // socket buffers.
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}};
        // A result of 0 or less covers both timeouts and errors such as EINTR. The loop then
        // checks m_running again.
        const int n = ::poll(fds, client >= 0 && reading ? 2 : 1, kPollMs);
        if (n <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // The new connection replaces the old one: the previous client is dropped first,
                // along with its partial line.
                dropClient();
                std::lock_guard lock(m_mutex);
                m_client = fd;
                ++m_connections;
                m_changed.notify_all();
                continue;
            }
        }
        // A hang-up or error also goes to recv, whose 0 or negative result drops the client.
        if (client >= 0 && reading && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                if (got < 0 && errno == EINTR)
                    continue;
                dropClient();
                continue;
            }
            std::vector<std::string> lines;
            {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(got));
                // Lines end with LF (CR LF and a zero byte are accepted too). Only the new bytes
                // are searched, so that a very long line costs no more than its length.
                std::size_t from = m_pending.size();
                m_pending.append(buffer, static_cast<std::size_t>(got));
                std::size_t end;
                while ((end = m_pending.find_first_of(std::string("\n\0", 2), from)) != std::string::npos) {
                    std::string line = m_pending.substr(0, end);
                    m_pending.erase(0, end + 1);
                    from = 0;
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    lines.push_back(std::move(line));
                }
                m_changed.notify_all();
            }
            // Lines are handled after the lock is released, because handleLine() takes m_mutex
            // itself.
            for (const std::string& line : lines)
                handleLine(line);
        }
    }
}

} // namespace instrumentsim
