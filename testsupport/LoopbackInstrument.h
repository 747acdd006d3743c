#pragma once

// The instrument on loopback for the tests of the remote link: the instrument simulator on a free
// port of 127.0.0.1, a port where nothing listens, and a port where a connect gets no answer.

#include "InstrumentSimulator.h"

#include <string>

// A loopback port nothing listens on: a connect to it is refused (the same port for the whole
// test program, held so that no other program takes it).
unsigned closedLoopbackPort();

// A loopback listener that never accepts and whose queue is already full: a connect to `port`
// gets no answer (as from a switched-off instrument) until its timeout.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;
    unsigned port = 0;

private:
    int m_listen = -1;
    int m_first = -1;
};

// Gives a test fixture the simulator `sim`. The fixture derives from it (after ::testing::Test)
// and asserts startSimulator() in its SetUp; being a base, the simulator outlives the fixture's
// own members, so the clients they hold go first.
class SimulatorFixture {
protected:
    // Starts the simulator on a free loopback port; false when no port could be bound.
    bool startSimulator() { return sim.start(); }
    // "127.0.0.1:<port>" of the started simulator.
    std::string simulatorAddress() const;

    instrumentsim::InstrumentSimulator sim;
};
