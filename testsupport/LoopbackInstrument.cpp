#include "LoopbackInstrument.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

unsigned closedLoopbackPort()
{
    // A socket bound to a port the system hands out but never listening: a connect to it is
    // refused, and while the socket is held (for the whole test program) no other program can take
    // the port and answer in its place.
    static const unsigned port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return unsigned(ntohs(addr.sin_port));
    }();
    return port;
}

UnansweredListener::UnansweredListener()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 0);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // This connect fills the backlog of 0; the listener never accepts it.
    m_first = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(m_first, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
}

UnansweredListener::~UnansweredListener()
{
    ::close(m_first);
    ::close(m_listen);
}

std::string SimulatorFixture::simulatorAddress() const
{
    return "127.0.0.1:" + std::to_string(sim.port());
}
