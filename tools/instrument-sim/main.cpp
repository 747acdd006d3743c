// instrument-sim: runs the OTDR settings-link simulator on 127.0.0.1 until interrupted.
#include "InstrumentSimulator.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Set by the signal handler and polled by the main loop. sig_atomic_t keeps the write
// async-signal-safe.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag. The simulator is stopped from main, not from the handler.
void onSignal(int)
{
    g_stop = 1;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: instrument-sim [--port N] [--split N] [--coalesce] [--close-after-reply] [--silent]\n"
                 "                      [--cut-reply] [--trickle MS] [--garbage] [--long-line BYTES] [--no-read]\n"
                 "  --port N             port on 127.0.0.1 (default 5000, 0 picks a free one)\n"
                 "  --split N            send each reply in N writes\n"
                 "  --coalesce           answer a request with both settings lines in one write\n"
                 "  --close-after-reply  close the connection after the first reply\n"
                 "  --silent             record requests without answering them\n"
                 "  --cut-reply          send the first half of a reply, then close the connection\n"
                 "  --trickle MS         send replies byte by byte, MS milliseconds apart\n"
                 "  --garbage            answer requests with bytes that are no settings line\n"
                 "  --long-line BYTES    answer requests with one line of BYTES bytes\n"
                 "  --no-read            read nothing from the client\n");
}

} // namespace

int main(int argc, char** argv)
{
    long port = 5000;
    instrumentsim::InstrumentSimulator sim;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value option given as the last argument has no value, so it falls through to the usage
        // branch and exits 2.
        if ((arg == "--port" || arg == "--split" || arg == "--trickle" || arg == "--long-line") && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // The limit is 256 MiB for --long-line and 65535 for the others, which keeps --port
            // within 16 bits.
            const long most = arg == "--long-line" ? 256L * 1024 * 1024 : 65535;
            // Rejects trailing characters, negatives and values over the limit. An empty value
            // parses as 0.
            if (*end != '\0' || value < 0 || value > most) {
                usage();
                return 2;
            }
            if (arg == "--port")
                port = value;
            else if (arg == "--split")
                sim.setSplitReplies(static_cast<int>(value));
            else if (arg == "--trickle")
                sim.setTrickle(std::chrono::milliseconds(value));
            else
                sim.setReplyOverride(std::string(static_cast<std::size_t>(value), 'x') + "\n");
        } else if (arg == "--coalesce") {
            sim.setCoalesceReplies(true);
        } else if (arg == "--close-after-reply") {
            sim.setCloseAfterReply(true);
        } else if (arg == "--silent") {
            sim.setSilent(true);
        } else if (arg == "--cut-reply") {
            sim.setCutReply(true);
        } else if (arg == "--garbage") {
            sim.setReplyOverride(instrumentsim::InstrumentSimulator::garbageReply());
        } else if (arg == "--no-read") {
            sim.setReading(false);
        } else {
            usage();
            // --help and -h print usage and exit 0. Any other unknown argument exits 2.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // With port 0 the kernel picks a free port, and the line below prints the one chosen.
    if (!sim.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "instrument-sim: cannot listen on 127.0.0.1:%ld: %s\n", port,
                     std::strerror(errno));
        return 1;
    }
    std::printf("instrument-sim listening on 127.0.0.1:%u\n", sim.port());
    // Flushed at once so that a process reading stdout through a pipe learns the port without
    // waiting.
    std::fflush(stdout);
    // Checks the flag every 100 ms while the server runs on its own thread.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.stop();
    return 0;
}
