#include "platform/net/tcp_client.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hk {

namespace {
// A peer that reads nothing must not make the queue grow without end.
constexpr size_t kMaxQueued = 64 * 1024;
}  // namespace

TcpClient::~TcpClient() { Close(); }

void TcpClient::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _state = State::Closed;
    _out.clear();
}

void TcpClient::Fail(std::string reason) {
    Close();
    _lastError = std::move(reason);
}

bool TcpClient::Connect(const std::string& host, uint16_t port, std::string& error) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "cannot look up " + host + ": " + ::gai_strerror(rc);
        _lastError = error;
        return false;
    }
    error.clear();
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            _fd = fd;
            _state = State::Connecting;
            break;
        }
        error = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (_fd < 0) {
        if (error.empty()) error = "no usable address";
        error = "cannot connect to " + host + ":" + service + ": " + error;
        _lastError = error;
        return false;
    }
    return true;
}

TcpClient::State TcpClient::Poll() {
    if (_state == State::Connecting) {
        // The connect finishes when the socket turns writable; its outcome is in SO_ERROR.
        int soError = 0;
        socklen_t len = sizeof soError;
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof peer;
        if (::getpeername(_fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0) {
            _state = State::Connected;
        } else if (::getsockopt(_fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError != 0) {
            Fail(std::strerror(soError));
            return _state;
        } else {
            return _state;  // still under way
        }
    }
    if (_state != State::Connected) return _state;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (_in.size() < kMaxQueued) _in.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            Fail("the peer closed the connection");
            return _state;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        Fail(std::strerror(errno));
        return _state;
    }
    Flush();
    return _state;
}

void TcpClient::Flush() {
    while (!_out.empty() && _state == State::Connected) {
        const ssize_t n = ::send(_fd, _out.data(), _out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            _out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        Fail(n < 0 ? std::strerror(errno) : "send failed");
    }
}

void TcpClient::Send(std::string_view text) {
    if (_state == State::Closed) return;
    if (_out.size() + text.size() > kMaxQueued) return;
    _out.append(text);
    if (_state == State::Connected) Flush();
}

std::string TcpClient::TakeReceived() {
    std::string taken;
    taken.swap(_in);
    return taken;
}

}  // namespace hk
