#pragma once

// The instrument on loopback for the tests of the remote link: the instrument simulator on a free
// port of 127.0.0.1, and a port where nothing listens.

#include "InstrumentSimulator.h"

#include <string>

// A loopback port nothing listens on: a connect to it is refused.
unsigned closedLoopbackPort();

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
