// The link under faults: a session driven as the connection dialog drives it, against the
// instrument simulator bent into each fault, and the reply watch on its own.
#include "LinkSession.h"
#include "LoopbackInstrument.h"
#include "RemoteProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

using namespace std::chrono_literals;
using remote::LinkFault;
using remote::LinkSession;
using remote::ReplyWatch;

namespace remote {
// Names the faults in failure messages.
void PrintTo(LinkFault fault, std::ostream* out)
{
    *out << faultDescription(fault) << " (" << static_cast<int>(fault) << ")";
}
} // namespace remote

namespace {

// Shorter than the 5 s default, so each NoReply or UnreadableReply case ends in about a second.
constexpr auto kTestReplyTimeout = 1s;

// Runs a LinkSession on the test's thread as the dialog runs it on the interface thread: the
// socket's messages are queued to it and taken in order, and the reply deadlines are kept.
class SessionDriver {
public:
    SessionDriver()
    {
        session.setReplyTimeout(kTestReplyTimeout);
    }

    // Begins a connect and runs until it has ended.
    LinkFault connect(unsigned port)
    {
        // A fault here means the connect never began and no message will follow, so it is returned
        // at once.
        const LinkFault refused = session.beginConnect(port, "127.0.0.1");
        if (refused != LinkFault::None)
            return refused;
        const auto giveUp = Clock::now() + 10s;
        while (Clock::now() < giveUp) {
            // Other messages are dropped while connecting; connectEnded() giving nullopt means the
            // message was not the end of this attempt, so the loop keeps waiting.
            for (const int message : takeMessages(giveUp))
                if (message == remote::kMsgSocketConnected)
                    if (const auto result = session.connectEnded())
                        return *result;
        }
        ADD_FAILURE() << "the connect never ended";
        return LinkFault::NetworkError;
    }

    struct Outcome {
        LinkFault fault = LinkFault::None;
        std::vector<int> refreshed;
    };

    // Requests a group and runs until its reply came or a fault ended the wait.
    Outcome request(int group)
    {
        Outcome out;
        out.fault = session.request(group, Clock::now());
        const auto giveUp = Clock::now() + 10s;
        // Stops at the first fault, once no request waits (its reply came), or at the 10 s guard.
        while (out.fault == LinkFault::None && session.waiting() && Clock::now() < giveUp) {
            // Sleeps no longer than the next reply deadline, so expire() below runs close to the
            // time a request runs out even when no message arrives.
            for (const int message : takeMessages(std::min(session.nextDeadline(), giveUp))) {
                if (message == remote::kMsgSocketData) {
                    const std::vector<int> groups = session.takeReplies();
                    out.refreshed.insert(out.refreshed.end(), groups.begin(), groups.end());
                } else if (message == remote::kMsgSocketClosed) {
                    out.fault = session.closedByInstrument();
                }
            }
            // Called after every batch; while all requests are in time it returns None and changes
            // nothing.
            if (out.fault == LinkFault::None && session.waiting())
                out.fault = session.expire(Clock::now());
        }
        return out;
    }

    remote::InstrumentSettings settings;

private:
    using Clock = LinkSession::Clock;

    std::vector<int> takeMessages(Clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        // Wakes on the first queued message or at the deadline, then takes the whole queue under
        // the lock, in arrival order.
        m_posted.wait_until(lock, until, [this] { return !m_messages.empty(); });
        std::vector<int> taken(m_messages.begin(), m_messages.end());
        m_messages.clear();
        return taken;
    }

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<int> m_messages;

public:
    // Last: its threads stop before the queue above goes.
    LinkSession session{settings, [this](int message) {
                            std::lock_guard lock(m_mutex);
                            m_messages.push_back(message);
                            m_posted.notify_all();
                        }};
};

TEST(LinkSession, EachFaultOfTheInstrumentEndsClearlyAndTheLinkRecovers)
{
    // Used by two cases as a reply far longer than any settings line.
    const std::string megabyte(1024 * 1024, 'x');
    using Sim = instrumentsim::InstrumentSimulator;
    struct Case {
        const char* what;
        std::function<void(Sim&)> bend;
        LinkFault fault;
        bool staysConnected;
    };
    // Each case bends the simulator in one way and gives the fault the request must end in and
    // whether the link must survive; only the cut reply closes the connection.
    const std::vector<Case> cases{
        {"a whole reply", [](Sim&) {}, LinkFault::None, true},
        {"a reply in three writes", [](Sim& s) { s.setSplitReplies(3); }, LinkFault::None, true},
        {"a reply trickled byte by byte", [](Sim& s) { s.setTrickle(1ms); }, LinkFault::None, true},
        {"a reply cut in the middle, then the connection closed", [](Sim& s) { s.setCutReply(true); },
         LinkFault::ClosedBeforeReply, false},
        {"garbage: non-ASCII, zero bytes, no line end",
         [](Sim& s) { s.setReplyOverride(Sim::garbageReply()); }, LinkFault::UnreadableReply, true},
        {"a line of a megabyte", [&](Sim& s) { s.setReplyOverride(megabyte + "\n"); },
         LinkFault::UnreadableReply, true},
        {"a megabyte without a line end", [&](Sim& s) { s.setReplyOverride(megabyte); },
         LinkFault::UnreadableReply, true},
        {"accepted, never answered", [](Sim& s) { s.setSilent(true); }, LinkFault::NoReply, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        ASSERT_TRUE(sim.start());
        sim.setSetting("TestWave", "1310");
        c.bend(sim);
        SessionDriver driver;
        // A value the simulator never sends, so any part of a broken reply taken into the settings
        // would show.
        driver.settings.TestWave = "unchanged";
        ASSERT_EQ(driver.connect(sim.port()), LinkFault::None);

        const SessionDriver::Outcome out = driver.request(remote::kGroupTest);
        EXPECT_EQ(out.fault, c.fault);
        EXPECT_EQ(driver.session.connected(), c.staysConnected);
        // Whatever came, the bytes left in the socket's queue must stay within its line limit.
        EXPECT_LE(driver.session.socket().queuedBytes(), remote::CCESocket::kDefaultMaxLineLength);
        if (c.fault == LinkFault::None) {
            EXPECT_EQ(out.refreshed, std::vector<int>{remote::kGroupTest});
            EXPECT_EQ(driver.settings.TestWave, "1310");
            // lastReply() keeps the reply without its line end.
            EXPECT_EQ(driver.session.lastReply(remote::kGroupTest), remote::stripLineEnd(sim.testReply()));
            continue;
        }
        EXPECT_TRUE(out.refreshed.empty());
        EXPECT_EQ(driver.settings.TestWave, "unchanged") << "nothing of a broken reply is taken";

        // Once the instrument behaves, the same link (or a new one) works again.
        sim.setSilent(false);
        sim.setCutReply(false);
        sim.setReplyOverride("");
        // Of these cases only the cut reply loses the connection, so only it connects again.
        if (!driver.session.connected()) {
            ASSERT_EQ(driver.connect(sim.port()), LinkFault::None);
        }
        const SessionDriver::Outcome again = driver.request(remote::kGroupTest);
        EXPECT_EQ(again.fault, LinkFault::None);
        EXPECT_EQ(driver.settings.TestWave, "1310");
    }
}

TEST(LinkSession, ConnectFaultsAndCancel)
{
    instrumentsim::InstrumentSimulator sim;
    ASSERT_TRUE(sim.start());
    UnansweredListener silent;
    SessionDriver driver;
    // A short connect timeout turns the unanswered listener into TimedOut quickly.
    driver.session.socket().setConnectTimeout(300ms);
    struct Case {
        const char* what;
        unsigned port;
        LinkFault fault;
    };
    // 65536 lies outside the TCP port range and must map to BadAddress.
    const Case cases[] = {
        {"refused", closedLoopbackPort(), LinkFault::Refused},
        {"no answer", silent.port, LinkFault::TimedOut},
        {"port out of range", 65536, LinkFault::BadAddress},
        {"the simulator", sim.port(), LinkFault::None},
    };
    // One driver runs every case in turn, so each failed connect must leave the session able to
    // start the next.
    for (const Case& c : cases) {
        EXPECT_EQ(driver.connect(c.port), c.fault) << c.what;
        EXPECT_EQ(driver.session.connected(), c.fault == LinkFault::None) << c.what;
        EXPECT_FALSE(driver.session.connectPending()) << c.what;
    }

    // Cancel while the instrument does not answer: the attempt ends, its late message is
    // dropped, and the next connect works.
    driver.session.disconnect();
    // Long enough that the connect is still under way when it is cancelled just below.
    driver.session.socket().setConnectTimeout(4s);
    ASSERT_EQ(driver.session.beginConnect(silent.port, "127.0.0.1"), LinkFault::None);
    EXPECT_TRUE(driver.session.connectPending());
    EXPECT_EQ(driver.session.cancelConnect(), LinkFault::Cancelled);
    EXPECT_FALSE(driver.session.connectPending());
    EXPECT_FALSE(driver.session.connected());
    // The cancel used up the pending attempt, so connectEnded() gives nothing even if that
    // attempt's message arrives later.
    EXPECT_EQ(driver.session.connectEnded(), std::nullopt);
    // A second cancel finds nothing under way and gives None.
    EXPECT_EQ(driver.session.cancelConnect(), LinkFault::None);
    EXPECT_EQ(driver.connect(sim.port()), LinkFault::None);
    EXPECT_EQ(driver.request(remote::kGroupSystem).fault, LinkFault::None);
}

TEST(LinkSession, ASendRefusedByTheSocketClosesTheLinkAsAFailedOneDoes)
{
    // (A send that stalls is closed by the socket itself, see the socket's tests.)
    instrumentsim::InstrumentSimulator sim;
    ASSERT_TRUE(sim.start());
    SessionDriver driver;
    ASSERT_EQ(driver.connect(sim.port()), LinkFault::None);
    ASSERT_TRUE(sim.waitForClient(3s));
    // The line holds an LF in its middle; the test expects the socket to refuse it, the session to
    // close the link, and the simulator to see neither the client nor any line afterwards.
    EXPECT_EQ(driver.session.send("1Language=1\nLightLevel=40,"), LinkFault::SendFailed);
    EXPECT_FALSE(driver.session.connected());
    EXPECT_TRUE(sim.waitForNoClient(3s));
    EXPECT_TRUE(sim.receivedLines().empty());
}

TEST(ReplyWatch, AWaitingRequestEndsInTheFaultOfWhatCame)
{
    using Clock = ReplyWatch::Clock;
    // The clock's epoch; the watch reads no clock, so fixed time points make every case exact.
    const Clock::time_point t0{};
    struct Case {
        const char* what;
        std::function<void(ReplyWatch&)> events; // after a request for group 2 at t0
        Clock::time_point checkedAt;
        LinkFault fault;
        bool stillWaiting;
    };
    // With the default 5 s the deadline is t0+5s: at t0+4s the request is in time, at t0+5s it has
    // expired. A reply of group 1 does not end a wait for group 2. Asking again at t0+3s moves the
    // deadline to t0+8s and resets dataSince, so at t0+7s the request still waits.
    const Case cases[] = {
        {"in time", [](ReplyWatch&) {}, t0 + 4s, LinkFault::None, true},
        {"nothing came", [](ReplyWatch&) {}, t0 + 5s, LinkFault::NoReply, false},
        {"bytes came, no reply", [](ReplyWatch& w) { w.dataArrived(); }, t0 + 6s, LinkFault::UnreadableReply, false},
        {"the other group's reply only", [](ReplyWatch& w) { w.dataArrived(); w.replied(1); }, t0 + 5s,
         LinkFault::UnreadableReply, false},
        {"the reply came", [](ReplyWatch& w) { w.dataArrived(); w.replied(2); }, t0 + 9s, LinkFault::None, false},
        {"asked again later", [&](ReplyWatch& w) { w.dataArrived(); w.requested(2, t0 + 3s); }, t0 + 7s,
         LinkFault::None, true},
    };
    for (const Case& c : cases) {
        ReplyWatch watch;
        watch.requested(2, t0);
        c.events(watch);
        EXPECT_EQ(watch.expire(c.checkedAt), c.fault) << c.what;
        EXPECT_EQ(watch.waiting(), c.stillWaiting) << c.what;
    }

    ReplyWatch watch;
    // Nothing waits yet, so a close is no fault.
    EXPECT_EQ(watch.closed(), LinkFault::None);
    watch.requested(1, t0);
    watch.requested(2, t0 + 1s);
    // The earlier of t0+5s for group 1 and t0+6s for group 2.
    EXPECT_EQ(watch.nextDeadline(), t0 + 5s);
    EXPECT_EQ(watch.closed(), LinkFault::ClosedBeforeReply);
    EXPECT_FALSE(watch.waiting());
}

} // namespace
