// otdrcli remote: the built program against the instrument simulator on loopback.
#include "CliRun.h"
#include "LoopbackInstrument.h"
#include "JsonRead.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Combines the CLI runner with the simulator fixture. The command is wrapped in a 30 s timeout so
// that a hung run ends.
class OtdrcliRemote : public CliTest, protected SimulatorFixture {
protected:
    OtdrcliRemote() : CliTest("otdrcli-remote", std::string("timeout 30 '") + OTDRCLI_PATH + "' remote") {}

    // The base setup has to run first. A simulator that fails to start aborts the test, and target
    // holds its loopback address.
    void SetUp() override
    {
        CliTest::SetUp();
        ASSERT_TRUE(startSimulator());
        target = simulatorAddress();
    }

    std::string target;
};

// The reply is split into three pieces and coalesced with another group's line. The program must
// still print exactly the eight test keys, in order, with the simulator's values, having sent the
// single request "get2".
TEST_F(OtdrcliRemote, GetPrintsTheSettingsAsJson)
{
    sim.setSetting("TestRange", "160000");
    sim.setSplitReplies(3);
    sim.setCoalesceReplies(true); // the other group's line comes along and is skipped
    const CliRun r = run({target, "get", "test"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto json = JsonReader::parse(r.out);
    ASSERT_TRUE(json) << r.out;
    const std::vector<std::string> keys{"TestWave", "TestTime", "TestMode", "TestRange",
                                        "TestUnit", "PluseWidth", "Resolution", "AutoSave"};
    ASSERT_EQ(json->members.size(), keys.size()) << r.out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(json->members[i].first, keys[i]);
        EXPECT_EQ(json->members[i].second.text, sim.setting(keys[i]));
    }
    EXPECT_EQ((*json)["TestRange"].text, "160000");
    EXPECT_EQ(sim.receivedLines(), std::vector<std::string>{"get2"});

    // The system group is read the same way; the date checked is one the test itself never sets.
    const CliRun s = run({target, "get", "system"});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    const auto system = JsonReader::parse(s.out);
    ASSERT_TRUE(system) << s.out;
    EXPECT_EQ((*system)["DateTime"].text, "2026-01-01 08:00:00");
}

// set first reads the current line, then sends the complete group line with the given keys
// replaced.
TEST_F(OtdrcliRemote, SetSendsTheWholeLineAsThePageBuildsIt)
{
    sim.setSetting("PluseWidth", "7"); // a value the page cannot show is sent back unchanged
    const CliRun r = run({target, "set", "test", "TestRange=50000", "TestWave=1310", "TestTime=250"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(sim.waitForLines(2, 3s));
    EXPECT_EQ(sim.receivedLines()[0], "get2");
    // The given range and time are sent in the page's own encoding, both 100 here. The untouched
    // keys keep their current values, PluseWidth=7 passes through unchanged, and each pair ends
    // with a comma.
    EXPECT_EQ(sim.receivedLines()[1], "2TestWave=1310,TestTime=100,TestMode=0,TestRange=100,"
                                      "TestUnit=m,PluseWidth=7,Resolution=0,AutoSave=1,");
    const auto json = JsonReader::parse(r.out);
    ASSERT_TRUE(json) << r.out;
    // The JSON output reports the exact line that was sent.
    EXPECT_EQ((*json)["sent"].text, sim.receivedLines()[1]);

    // The system line starts with 1 instead of 2 and carries its five keys. It is the fourth line
    // received, after get2, the earlier set line and this run's own read.
    const CliRun s = run({target, "set", "system", "Language=0", "DateTime=2025-01-02 03:04:05"});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    ASSERT_TRUE(sim.waitForLines(4, 3s));
    EXPECT_EQ(sim.receivedLines()[3], "1Language=0,AutoPowerOff=10,LightLevel=80,"
                                      "DateTime=2025-01-02 03:04:05,TouchSreeenStatus=0,");
}

// Each case must be refused with exit 2 before connecting: a key of the other group, a range with
// no matching choice, an unparseable date, a set with no pairs, an unknown group, an address
// without a port and a port above 65535. The simulator must record no connection.
TEST_F(OtdrcliRemote, RefusesBadArgumentsBeforeConnecting)
{
    const std::vector<std::vector<std::string>> cases{
        {target, "set", "test", "Language=1"},      // key of the other group
        {target, "set", "test", "TestRange=123"},   // no radio for it
        {target, "set", "system", "DateTime=soon"},
        {target, "set", "test"},
        {target, "get", "both"},
        {"127.0.0.1", "get", "test"},
        {"127.0.0.1:70000", "get", "test"},
    };
    for (const auto& args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(sim.connections(), 0);
}

// Three failures each give exit 1 and a specific message: a closed port that refuses, a listener
// that never answers, and an instrument that hangs up after the request.
TEST_F(OtdrcliRemote, ConnectionFailuresAreClearAndNonZero)
{
    const CliRun refused = run({"127.0.0.1:" + std::to_string(closedLoopbackPort()), "get", "system"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("cannot connect to 127.0.0.1:"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("connection refused"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());

    // An address that does not answer: the connect gives up after its 4 s.
    UnansweredListener silent;
    const CliRun unanswered = run({"127.0.0.1:" + std::to_string(silent.port), "get", "system"});
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_NE(unanswered.err.find("no answer in time"), std::string::npos) << unanswered.err;

    // The instrument hangs up instead of replying.
    sim.setSilent(true);
    // The helper thread waits up to 10 s for the request line, then closes the client, so the
    // program sees the connection end while it waits for its reply. Joining before the checks
    // keeps the thread from outliving the test.
    std::thread closer([this] {
        if (sim.waitForLines(1, 10s))
            sim.closeClient();
    });
    const CliRun closed = run({target, "get", "test"});
    closer.join();
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_NE(closed.err.find("closed the connection"), std::string::npos) << closed.err;
}

// Each case starts a fresh simulator, bends its reply and runs get with a 0.5 s timeout. A null
// message means the reply must still be read; otherwise the run must give exit 1, the message on
// standard error and nothing on standard output.
TEST_F(OtdrcliRemote, EachFaultOfTheInstrumentEndsInAClearMessage)
{
    using Sim = instrumentsim::InstrumentSimulator;
    struct Case {
        const char* what;
        std::function<void(Sim&)> bend;
        const char* message; // nullptr: the reply is read
    };
    // A one-mebibyte line, used to check that an oversized reply is refused as unreadable.
    const std::string megabyte(1024 * 1024, 'x');
    const std::vector<Case> cases{
        {"a reply trickled byte by byte", [](Sim& s) { s.setTrickle(1ms); }, nullptr},
        {"a reply cut in the middle, then the connection closed", [](Sim& s) { s.setCutReply(true); },
         "closed the connection before its reply was complete"},
        {"garbage: non-ASCII, zero bytes, no line end", [](Sim& s) { s.setReplyOverride(Sim::garbageReply()); },
         "reply could not be read (no settings line) (waited 0.5 s)"},
        {"a line of a megabyte", [&](Sim& s) { s.setReplyOverride(megabyte + "\n"); },
         "reply could not be read"},
        {"accepted, never answered", [](Sim& s) { s.setSilent(true); },
         "no reply from the instrument in time (waited 0.5 s)"},
    };
    for (const Case& c : cases) {
        Sim local;
        ASSERT_TRUE(local.start());
        local.setSetting("TestRange", "80000");
        c.bend(local);
        const CliRun r = run({"127.0.0.1:" + std::to_string(local.port()), "get", "test", "--timeout", "0.5"});
        if (!c.message) {
            EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
            const auto json = JsonReader::parse(r.out);
            ASSERT_TRUE(json) << c.what << ": " << r.out;
            EXPECT_EQ((*json)["TestRange"].text, "80000") << c.what;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what;
    }

    // A set whose reply never comes sends nothing.
    sim.setSilent(true);
    const CliRun set = run({target, "--timeout=0.2", "set", "test", "TestWave=1310"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_EQ(sim.receivedLines(), std::vector<std::string>{"get2"});

    // Zero, a negative value, a non-number and 601 are all refused as usage errors.
    for (const char* bad : {"0", "-1", "soon", "601"}) {
        const CliRun r = run({target, "get", "test", "--timeout", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
    }
}

} // namespace
