#pragma once
// A TCP client socket with its own reader thread. Received blocks are queued under one
// process-wide lock; the owner takes whole lines out of the queue on its own thread and is told
// about new data and about the peer closing through the virtual notifications. A connect can run
// on a thread of its own and be cancelled; every wait (connect, send) is bounded, and the queue
// holds no line longer than maxLineLength().

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace remote {

// Error codes kept in lastError(). The named ones are the numbers the instrument link has always
// used; any other value is the errno of the failing system call.
enum SocketError : int {
    kErrCancelled = 10004,      // cancelConnect() ended the connect
    kErrSocketExists = 10013,   // create() while a socket exists
    kErrNoData = 10014,         // sendLine() with nothing to send
    kErrInvalidPort = 10022,    // connect() with a port of 65536 or more
    kErrInProgress = 10037,     // connect() while a connect is still under way
    kErrNotSocket = 10038,      // connect() without a socket
    kErrAlreadyConnected = 10056,
    kErrNotConnected = 10057,   // sendLine() before connect()
    kErrTimedOut = 10060,       // connect() or sendLine() gave up after its timeout
    kErrLineEndInText = 10901,  // sendLine() with a line-end byte (LF, CR, zero) inside the text
    kErrHostNotFound = 11001,   // the host is neither a dotted address nor a resolvable name
};

class CCESocket {
public:
    enum State : int { Closed = 0, Closing = 1, Created = 2, Connected = 3, Listening = 4 };
    enum LineEnd : int { LineEndZero = 0, LineEndCrLf = 1, LineEndLf = 2 };
    enum ReaderState : int { ReaderStopped = 0, ReaderStopping = 1, ReaderRunning = 2 };

    CCESocket();
    virtual ~CCESocket();
    CCESocket(const CCESocket&) = delete;
    CCESocket& operator=(const CCESocket&) = delete;

    bool create();
    // Connects to host:port. The host is tried as a dotted IPv4 address first and resolved as a
    // name otherwise. Name resolution and connect together give up after connectTimeout() so that
    // an unreachable host cannot hang the caller. Starts the reader thread on success.
    bool connect(unsigned port, const std::string& host);
    // Runs connect() on a thread of its own and returns at once. False (see lastError()) when the
    // request is refused before any network work: no socket, already connected or connecting, or
    // an invalid port. The result comes through OnConnect() on that thread.
    bool beginConnect(unsigned port, const std::string& host);
    // Ends a connect under way (from any other thread) with kErrCancelled and waits until it has
    // ended; at most one wait slice of a few milliseconds. A connect that completed stays connected.
    void cancelConnect();
    bool connecting() const { return m_connecting.load(); }
    // Closes the connection from this side, after cancelling a connect under way. The reader
    // thread ends without OnClose().
    void disconnect();
    // Sends text plus the line end, whole or not at all: the text may hold no line-end byte
    // (kErrLineEndInText, nothing sent), and a send that fails or stalls past sendTimeout() closes
    // the connection, so that the peer never gets the rest of a line that was cut. Returns the
    // number of bytes sent or -1 (see lastError()).
    int sendLine(const std::string& text);
    // Takes the oldest complete line (terminator included) out of the queue.
    bool readLine(std::string& line);
    // Drops the bytes of a line not yet ended (and stops skipping an over-long one), so that the
    // next line starts clean; used when they can only be the rest of something broken.
    void discardUnfinishedLine();

    int state() const { return m_state.load(); }
    int kind() const { return m_kind; }
    int lastError() const { return m_lastError.load(); }
    int readerState() const { return m_readerState.load(); }
    bool dataSeen() const { return m_dataSeen.load() != 0; }
    int lineEnd() const { return m_lineEnd.load(); }
    // Takes effect for the bytes already queued as well.
    void setLineEnd(int lineEnd);
    int receiveSize() const { return m_receiveSize; }
    void setReceiveSize(int size) { m_receiveSize = size > 0 ? size : 1; }
    std::size_t queuedBytes() const { return m_queuedBytes.load(); }
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(std::chrono::milliseconds t) { m_connectTimeout = t; }
    std::chrono::milliseconds sendTimeout() const { return m_sendTimeout; }
    void setSendTimeout(std::chrono::milliseconds t) { m_sendTimeout = t; }
    // The longest line, terminator included, that the queue takes. The bytes of a longer line are
    // discarded up to and including its terminator and counted in discardedLines(); whatever
    // follows is queued as usual. 0 means no limit.
    std::size_t maxLineLength() const { return m_maxLineLength.load(); }
    void setMaxLineLength(std::size_t length) { m_maxLineLength = length; }
    std::size_t discardedLines() const { return m_discardedLines.load(); }

    // Longest line the queue takes by default: far above any settings line, and a bound on what a
    // peer that never ends its line can make the queue hold.
    static constexpr std::size_t kDefaultMaxLineLength = 64 * 1024;

protected:
    // Called on the reader thread after a block arrived (also when all of it was discarded as
    // part of an over-long line).
    virtual void OnReceive() {}
    // Called on the thread of beginConnect() when the connect has ended: 0 when connected,
    // otherwise the error (also in lastError()).
    virtual void OnConnect(int error);
    // Called on the reader thread with each received block; return true to consume it.
    virtual bool OnData(const char* data, std::size_t length);
    // Called on the reader thread when the peer closed the connection or receiving failed.
    virtual void OnClose(int reason);

    // Disconnects and waits for the reader thread. Derived classes whose notifications touch
    // their own members call this from their destructor, before those members go away.
    void shutdownReader();

private:
    // The checks of connect() and beginConnect() before any network work; 0 or the error.
    int admitConnect(unsigned port);
    // Resolves and connects within the connect timeout; 0 or the error. Sets the connected state
    // and starts the reader on success.
    int runConnect(unsigned port, const std::string& host);
    int resolveWithin(const std::string& host, std::chrono::steady_clock::time_point deadline,
                      in_addr& address) const;
    int connectWithin(int fd, const sockaddr_in& peer, std::chrono::steady_clock::time_point deadline);
    void endConnect();
    void joinConnector();
    void readerLoop();
    void joinReader();
    void closeHandle();
    void clearQueue();
    // Queues received bytes, line by line, under the queue lock, dropping over-long lines.
    void queueReceived(const char* data, std::size_t length);
    void dropUnfinishedLine(std::vector<char>& kept);
    char terminator() const { return m_lineEnd.load() == LineEndZero ? '\0' : '\n'; }

    struct Block {
        std::vector<char> bytes;
        std::size_t pos = 0;
    };

    int m_socket = -1;
    int m_kind = 1;
    std::atomic<int> m_state{Closed};
    sockaddr_in m_peer{};
    std::atomic<int> m_dataSeen{0};
    std::thread m_reader;
    std::atomic<int> m_readerState{ReaderStopped};
    std::atomic<int> m_lineEnd{LineEndCrLf};
    std::atomic<int> m_lastError{0};
    int m_receiveSize = 1024;
    std::deque<Block> m_queue;
    std::atomic<std::size_t> m_queuedBytes{0};
    // Kept with the queue, under the queue lock: the complete lines in it, the bytes of the line
    // not yet ended, and whether the rest of an over-long line is being skipped.
    std::size_t m_completeLines = 0;
    std::size_t m_unfinishedBytes = 0;
    bool m_skippingLine = false;
    std::atomic<std::size_t> m_maxLineLength{kDefaultMaxLineLength};
    std::atomic<std::size_t> m_discardedLines{0};
    std::chrono::milliseconds m_connectTimeout{std::chrono::seconds(4)};
    std::chrono::milliseconds m_sendTimeout{std::chrono::seconds(2)};
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_cancelConnect{false};
    std::thread m_connector;
    // Guards the socket handle and the state transitions between the caller and the reader thread.
    std::mutex m_stateMutex;
    std::condition_variable m_connectEnded;
};

} // namespace remote
