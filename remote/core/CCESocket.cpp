/*
 * Implements a TCP client that resolves and connects in short, deadline-bounded waits, either on
 * the calling thread or on a connector thread, and then starts a reader thread. The reader offers
 * each received block to OnData and otherwise splits it into lines in a shared queue. The owner's
 * thread takes lines out with readLine and writes whole lines with sendLine. m_stateMutex orders
 * handle and state changes among caller, connector and reader, while the process-wide queue lock
 * guards the queue and its line counters. create must come before connect; disconnect or
 * shutdownReader stop the reader and close the handle, and a peer close leaves the handle for the
 * next create or shutdownReader to close.
 */
#include "CCESocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace remote {

namespace {

using Clock = std::chrono::steady_clock;

// One lock for every socket's queue, as the reader threads and the user-interface thread share them.
std::mutex& queueMutex()
{
    static std::mutex m;
    return m;
}

// Names longer than this are refused by resolveWithin as kErrHostNotFound, without any lookup.
constexpr std::size_t kMaxHostLength = 256;
// Waits are cut into slices this long so that a cancel is seen promptly.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
// Received blocks smaller than this are appended to the last queued block instead of making one
// of their own, so that a peer sending byte by byte does not make a block per byte.
constexpr std::size_t kCoalesceBelow = 4096;

// The socket whose reader thread this is, if any.
thread_local const CCESocket* t_readerOf = nullptr;

// Only the first IPv4 result is used; the AF_INET hint is what makes ai_addr a sockaddr_in for the
// cast below.
bool lookupName(const std::string& host, in_addr& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr)
        return false;
    out = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
    ::freeaddrinfo(list);
    return true;
}

// Only O_NONBLOCK changes and the other status flags are kept; false when either fcntl call fails.
bool setBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// Milliseconds until the deadline, at most one wait slice; 0 when it has passed.
int sliceUntil(Clock::time_point deadline)
{
    // Rounding up turns a remainder under a millisecond into a 1 ms wait instead of ending early:
    // 0.3 ms left gives 1, 7 ms gives 7, and 100 ms is cut to 20.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return 0;
    return static_cast<int>(std::min(left, std::chrono::milliseconds(kWaitSlice)).count());
}

} // namespace

CCESocket::CCESocket() = default;

CCESocket::~CCESocket()
{
    shutdownReader();
}

bool CCESocket::OnData(const char*, std::size_t)
{
    return false;
}

void CCESocket::OnClose(int) {}

void CCESocket::OnConnect(int) {}

void CCESocket::shutdownReader()
{
    // Cancelling first keeps a pending connect from starting a new reader after the old one is
    // joined; the handle is closed only once no thread can still use it.
    cancelConnect();
    disconnect();
    joinReader();
    joinConnector();
    std::lock_guard lock(m_stateMutex);
    closeHandle();
    clearQueue();
}

void CCESocket::joinReader()
{
    if (!m_reader.joinable())
        return;
    // std::thread::join on the calling thread itself would throw, which happens when a
    // notification running on the reader shuts down or destroys the object, so the thread is
    // detached instead.
    if (m_reader.get_id() == std::this_thread::get_id())
        m_reader.detach();
    else
        m_reader.join();
}

void CCESocket::joinConnector()
{
    if (!m_connector.joinable())
        return;
    // The same case arises for a call made from within OnConnect on the connector thread.
    if (m_connector.get_id() == std::this_thread::get_id())
        m_connector.detach();
    else
        m_connector.join();
}

void CCESocket::closeHandle()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void CCESocket::clearQueue()
{
    std::lock_guard lock(queueMutex());
    m_queue.clear();
    m_queuedBytes = 0;
    m_completeLines = 0;
    m_unfinishedBytes = 0;
    m_skippingLine = false;
}

bool CCESocket::create()
{
    {
        // The lock is released after this check because the joins below must not hold it: an
        // ending reader takes m_stateMutex itself.
        std::lock_guard lock(m_stateMutex);
        // A live handle in the Closed state is left over from a peer close and may be replaced;
        // any other live handle is refused.
        if (m_socket >= 0 && m_state.load() != Closed) {
            m_lastError = kErrSocketExists;
            return false;
        }
    }
    // A connection the instrument closed leaves a shut-down handle and a finished reader behind.
    joinReader();
    joinConnector();
    std::lock_guard lock(m_stateMutex);
    closeHandle();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    // With lingering off, close returns at once and leaves unsent data to the system.
    linger noLinger{};
    noLinger.l_onoff = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    // TCP_NODELAY sends each short line at once instead of holding it back to merge with later
    // data.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket = fd;
    // The receive size is reset on every create, and the reader reads it when it starts, so
    // setReceiveSize must come after create to take effect.
    m_receiveSize = 1024;
    clearQueue();
    m_kind = 1;
    m_state = Created;
    return true;
}

int CCESocket::admitConnect(unsigned port)
{
    // Both connect paths call this with m_stateMutex held, so the check and the setting of
    // m_connecting that follows are one step; a second caller gets kErrInProgress.
    if (m_socket < 0)
        return kErrNotSocket;
    if (m_connecting.load())
        return kErrInProgress;
    if (m_kind == 1 && m_state.load() > Created)
        return kErrAlreadyConnected;
    // For example, 65536 is refused, while 65535 passes and is narrowed to 16 bits in runConnect.
    if (port >= 65536)
        return kErrInvalidPort;
    return 0;
}

bool CCESocket::connect(unsigned port, const std::string& host)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (const int error = admitConnect(port)) {
            m_lastError = error;
            return false;
        }
        m_connecting = true;
        m_cancelConnect = false;
    }
    const int error = runConnect(port, host);
    endConnect();
    return error == 0;
}

bool CCESocket::beginConnect(unsigned port, const std::string& host)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (const int error = admitConnect(port)) {
            m_lastError = error;
            return false;
        }
        m_connecting = true;
        m_cancelConnect = false;
    }
    // The previous connector may still be inside OnConnect after clearing m_connecting. Joining
    // waits for it, because assigning to a joinable std::thread would call std::terminate.
    joinConnector(); // an earlier attempt, which has ended
    // host is captured by copy, since the caller's string may be gone before the thread runs.
    m_connector = std::thread([this, port, host] {
        const int error = runConnect(port, host);
        endConnect();
        OnConnect(error);
    });
    return true;
}

void CCESocket::endConnect()
{
    std::lock_guard lock(m_stateMutex);
    // Clearing and notifying under the lock means cancelConnect cannot miss the wake-up between
    // its check and its wait.
    m_connecting = false;
    m_connectEnded.notify_all();
}

void CCESocket::cancelConnect()
{
    {
        std::unique_lock lock(m_stateMutex);
        if (m_connecting.load()) {
            m_cancelConnect = true;
            m_connectEnded.wait(lock, [this] { return !m_connecting.load(); });
        }
    }
    joinConnector();
}

int CCESocket::runConnect(unsigned port, const std::string& host)
{
    // One deadline covers both resolution and connect, so time spent resolving shortens the
    // connect wait.
    const auto deadline = Clock::now() + m_connectTimeout;
    int fd;
    {
        std::lock_guard lock(m_stateMutex);
        fd = m_socket;
    }
    in_addr address{};
    int error = resolveWithin(host, deadline, address);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = address;
    if (error == 0)
        error = connectWithin(fd, peer, deadline);
    if (error == 0) {
        joinReader(); // a reader of an earlier connection has ended by now
        std::lock_guard lock(m_stateMutex);
        // This check uses the same lock that cancelConnect sets the flag under. Either the reader
        // starts first and the connection stays, or the cancel is seen and no reader starts.
        if (m_cancelConnect.load()) {
            error = kErrCancelled;
        } else {
            m_peer = peer;
            m_state = Connected;
            m_dataSeen = 1;
            m_readerState = ReaderRunning;
            // m_readerState is set before the thread starts, so the first check in readerLoop
            // finds it running.
            m_reader = std::thread([this] { readerLoop(); });
        }
    }
    if (error != 0)
        m_lastError = error;
    return error;
}

int CCESocket::resolveWithin(const std::string& host, Clock::time_point deadline, in_addr& address) const
{
    if (host.empty() || host.size() > kMaxHostLength)
        return kErrHostNotFound;
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return 0;
    // The system's name lookup cannot be interrupted: it runs on a thread of its own, which is
    // left to finish alone when the deadline or a cancel comes first.
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool found = false;
        in_addr address{};
    };
    // Shared ownership keeps the result alive for the detached thread after this function returns
    // on a cancel or timeout.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        in_addr found{};
        const bool ok = lookupName(host, found);
        std::lock_guard lock(lookup->mutex);
        lookup->finished = true;
        lookup->found = ok;
        lookup->address = found;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // The loop also absorbs spurious wake-ups. Each wait lasts at most one slice, so the cancel
    // flag and the deadline are checked again about every 20 ms.
    while (!lookup->finished) {
        if (m_cancelConnect.load())
            return kErrCancelled;
        const int slice = sliceUntil(deadline);
        if (slice == 0)
            return kErrTimedOut;
        lookup->done.wait_for(lock, std::chrono::milliseconds(slice));
    }
    if (!lookup->found)
        return kErrHostNotFound;
    address = lookup->address;
    return 0;
}

int CCESocket::connectWithin(int fd, const sockaddr_in& peer, Clock::time_point deadline)
{
    // Connect without blocking and wait in slices, so that an unreachable host fails in seconds
    // and a cancel ends the wait at once.
    if (!setBlocking(fd, false))
        return errno;
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect and leaves error at 0 to
        // enter the wait. An immediate success skips the loop, and any other errno is returned as
        // it is.
        error = errno == EINPROGRESS ? 0 : errno;
        pollfd p{fd, POLLOUT, 0};
        for (bool waiting = error == 0; waiting;) {
            if (m_cancelConnect.load()) {
                error = kErrCancelled;
                break;
            }
            const int slice = sliceUntil(deadline);
            if (slice == 0) {
                error = kErrTimedOut;
                break;
            }
            const int rc = ::poll(&p, 1, slice);
            // Writability means the attempt has finished, and SO_ERROR then holds its outcome: 0
            // when connected, or an errno such as ECONNREFUSED.
            if (rc > 0) {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                error = soError;
                waiting = false;
            } else if (rc < 0 && errno != EINTR) {
                // A poll timeout (rc 0) or EINTR keeps the loop waiting; any other poll failure
                // ends the attempt with its errno.
                error = errno;
                waiting = false;
            }
        }
    }
    // Blocking mode is restored even after a failure, so the reader's recv waits for data instead
    // of returning EAGAIN.
    setBlocking(fd, true);
    return error;
}

void CCESocket::disconnect()
{
    // disconnect may run on the reader itself, from a notification, and that thread can neither
    // wait for a cancel nor join itself.
    const bool onReader = t_readerOf == this;
    if (!onReader)
        cancelConnect();
    {
        std::lock_guard lock(m_stateMutex);
        if (m_socket < 0)
            return;
        // Because Closing is set before the shutdown, the ending reader finds the state not above
        // Closing and skips OnClose.
        m_state = Closing;
        // Wakes the reader thread out of its receive; it then sees the state and ends quietly.
        ::shutdown(m_socket, SHUT_RDWR);
        if (onReader) {
            // The handle is closed later by the thread that owns the socket object.
            m_state = Closed;
            m_lastError = 0;
            m_dataSeen = 0;
            return;
        }
    }
    // The handle is closed only after the reader is joined, so its number cannot be reused by
    // another open while recv still uses it.
    joinReader();
    std::lock_guard lock(m_stateMutex);
    closeHandle();
    m_state = Closed;
    m_lastError = 0;
    m_dataSeen = 0;
}

int CCESocket::sendLine(const std::string& text)
{
    int fd;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_state.load() < Connected || m_socket < 0) {
            m_lastError = kErrNotConnected;
            return -1;
        }
        fd = m_socket;
    }
    if (text.empty()) {
        m_lastError = kErrNoData;
        return -1;
    }
    // A line-end byte inside would make the peer read two lines, the first of them cut short.
    if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos) {
        m_lastError = kErrLineEndInText;
        return -1;
    }
    std::string bytes = text;
    // CrLf sends both bytes, although the receive side ends lines at '\n'. For example, "ABC"
    // under LineEndCrLf goes out as 5 bytes and 5 is returned.
    switch (m_lineEnd.load()) {
    case LineEndZero: bytes.push_back('\0'); break;
    case LineEndCrLf: bytes += "\r\n"; break;
    default: bytes.push_back('\n'); break;
    }
    const auto deadline = Clock::now() + m_sendTimeout;
    std::size_t sent = 0;
    int error = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that would end the
        // process. MSG_DONTWAIT keeps a full send buffer from blocking past the deadline.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            break;
        }
        // The peer is not taking data: wait for room, within the send timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // The deadline applies to the whole line, not to each send. Poll's result is ignored
        // because the next send reports any failure.
        if (left.count() <= 0) {
            error = kErrTimedOut;
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    if (error != 0) {
        // Part of the line may be out: close, so that nothing sent later completes it.
        disconnect();
        // This is set after disconnect, because disconnect resets m_lastError to 0.
        m_lastError = error;
        return -1;
    }
    return static_cast<int>(sent);
}

void CCESocket::setLineEnd(int lineEnd)
{
    std::lock_guard lock(queueMutex());
    m_lineEnd = lineEnd;
    // The queued bytes are counted again for the new terminator.
    const char end = terminator();
    m_completeLines = 0;
    m_unfinishedBytes = 0;
    for (const Block& block : m_queue)
        for (std::size_t i = block.pos; i < block.bytes.size(); ++i) {
            if (block.bytes[i] == end) {
                ++m_completeLines;
                m_unfinishedBytes = 0;
            } else {
                ++m_unfinishedBytes;
            }
        }
}

bool CCESocket::readLine(std::string& line)
{
    line.clear();
    const char end = terminator();
    std::lock_guard lock(queueMutex());
    if (m_completeLines == 0)
        return false;
    std::size_t length = 0;
    bool found = false;
    std::size_t lastBlock = 0;
    // The first pass only measures the line across blocks; nothing is removed until a terminator
    // is found.
    for (std::size_t b = 0; b < m_queue.size() && !found; ++b) {
        const Block& block = m_queue[b];
        for (std::size_t i = block.pos; i < block.bytes.size(); ++i) {
            ++length;
            if (block.bytes[i] == end) {
                found = true;
                lastBlock = b;
                break;
            }
        }
    }
    if (!found)
        return false;
    line.reserve(length);
    std::size_t left = length;
    for (std::size_t b = 0; b <= lastBlock; ++b) {
        // Every block before the last one is fully consumed and popped, so the front is always the
        // next to read. Example: a length of 7 over blocks with 4 and 10 unread bytes takes 4,
        // pops that block, then takes 3 and moves pos forward by 3.
        Block& block = m_queue.front();
        const std::size_t take = std::min(left, block.bytes.size() - block.pos);
        line.append(block.bytes.data() + block.pos, take);
        block.pos += take;
        left -= take;
        if (block.pos == block.bytes.size())
            m_queue.pop_front();
    }
    m_queuedBytes -= length;
    --m_completeLines;
    return true;
}

void CCESocket::discardUnfinishedLine()
{
    std::lock_guard lock(queueMutex());
    std::vector<char> none;
    dropUnfinishedLine(none);
    m_skippingLine = false;
}

void CCESocket::dropUnfinishedLine(std::vector<char>& kept)
{
    // The unfinished line sits at the very end of the data: first in kept, this call's bytes not
    // yet queued, and before that at the tail of the queue. Example: 5 unfinished bytes with 3 in
    // kept empties kept and trims 2 bytes from the last block.
    std::size_t drop = m_unfinishedBytes;
    const std::size_t fromKept = std::min(drop, kept.size());
    kept.resize(kept.size() - fromKept);
    drop -= fromKept;
    while (drop > 0 && !m_queue.empty()) {
        Block& block = m_queue.back();
        const std::size_t take = std::min(drop, block.bytes.size() - block.pos);
        block.bytes.resize(block.bytes.size() - take);
        m_queuedBytes -= take;
        drop -= take;
        if (block.pos == block.bytes.size())
            m_queue.pop_back();
    }
    m_unfinishedBytes = 0;
}

void CCESocket::queueReceived(const char* data, std::size_t length)
{
    std::lock_guard lock(queueMutex());
    const char end = terminator();
    // The limit is read once, so a change made during this call applies from the next block.
    const std::size_t limit = m_maxLineLength.load();
    std::vector<char> kept;
    kept.reserve(length);
    std::string_view rest(data, length);
    while (!rest.empty()) {
        const std::size_t found = rest.find(end);
        const bool ended = found != std::string_view::npos;
        // Each pass takes one segment: up to and including the next terminator, or the rest of the
        // block when no terminator is left.
        const std::size_t segment = ended ? found + 1 : rest.size();
        if (m_skippingLine) {
            // While a line is being skipped, its bytes are dropped up to and including the next
            // terminator, which ends the skip.
            m_skippingLine = !ended;
        } else if (limit != 0 && m_unfinishedBytes + segment + (ended ? 0 : 1) > limit) {
            // This line cannot fit: drop what is queued of it, and the rest of it as it comes.
            dropUnfinishedLine(kept);
            // Example with a limit of 10 and 6 bytes pending: an ended 4-byte segment makes 10 and
            // fits. An unended one adds 1 for the terminator still to come, makes 11, and drops
            // the line.
            ++m_discardedLines;
            m_skippingLine = !ended;
        } else {
            kept.insert(kept.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(segment));
            if (ended) {
                ++m_completeLines;
                m_unfinishedBytes = 0;
            } else {
                m_unfinishedBytes += segment;
            }
        }
        rest.remove_prefix(segment);
    }
    if (kept.empty())
        return;
    m_queuedBytes += kept.size();
    // Coalescing example: a last block of 100 bytes and 50 kept bytes become one block of 150, and
    // that block's pos is unchanged because the bytes go on its end.
    if (!m_queue.empty() && m_queue.back().bytes.size() + kept.size() < kCoalesceBelow) {
        std::vector<char>& last = m_queue.back().bytes;
        last.insert(last.end(), kept.begin(), kept.end());
    } else {
        m_queue.push_back(Block{std::move(kept), 0});
    }
}

void CCESocket::readerLoop()
{
    // This lets disconnect recognise calls made from this thread's notifications.
    t_readerOf = this;
    // The handle and buffer size are read once, so changing either later does not affect this
    // loop.
    const int fd = m_socket;
    const std::size_t size = static_cast<std::size_t>(m_receiveSize);
    std::vector<char> buffer(size);
    while (m_readerState.load() == ReaderRunning) {
        const ssize_t n = ::recv(fd, buffer.data(), size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // recv returns 0 both when the peer closed and after a shutdown from disconnect; only the
        // state check below decides whether OnClose follows.
        if (n <= 0) {
            if (n < 0)
                m_lastError = errno;
            m_dataSeen = 0;
            break;
        }
        m_dataSeen = 1;
        const auto length = static_cast<std::size_t>(n);
        if (OnData(buffer.data(), length))
            continue;
        queueReceived(buffer.data(), length);
        OnReceive();
    }
    m_readerState = ReaderStopping;
    bool closedByPeer = false;
    {
        std::lock_guard lock(m_stateMutex);
        // A state above Closing means no disconnect caused this end, so it came from the peer or a
        // receive error. The handle is shut down but left open for create or shutdownReader to
        // close.
        if (m_state.load() > Closing) {
            m_state = Closing;
            ::shutdown(fd, SHUT_RDWR);
            m_state = Closed;
            m_dataSeen = 0;
            closedByPeer = true;
        }
    }
    // OnClose runs outside m_stateMutex, so it may call sendLine or disconnect, which take that
    // lock.
    if (closedByPeer)
        OnClose(0);
    m_readerState = ReaderStopped;
}

} // namespace remote
