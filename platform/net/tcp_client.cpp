/*
 * Runs a TCP connection in small steps from Poll. Connect turns a numeric address into candidates
 * at once, or leaves a name to a resolver thread whose answer Poll picks up. ConnectNext then
 * tries the candidates one at a time, and Poll sees each attempt through to Connected or on to the
 * next. Once connected, Poll reads into _in and then flushes _out. The Lookup block is the only
 * state shared with the resolver thread, and its mutex guards it.
 */
#include "platform/net/tcp_client.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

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
// Read per Poll at most: a peer that floods faster than we read must not hold the frame.
constexpr size_t kMaxReadPerPoll = 64 * 1024;
}  // namespace

/// Shared with the lookup thread; whoever is last frees the result.
struct TcpClient::Lookup {
    std::mutex mutex;
    bool done = false;
    // Set by Close when nobody wants the answer any more; the resolver thread then frees it.
    bool abandoned = false;
    int rc = 0;
    addrinfo* result = nullptr;
};

struct TcpClient::Address {
    int family = 0, type = 0, protocol = 0;
    sockaddr_storage address{};
    socklen_t length = 0;
};

TcpClient::~TcpClient() { Close(); }

// Leaves _in alone, so text that arrived before the connection ended can still be taken.
void TcpClient::Close() {
    if (_lookup) {
        const std::lock_guard lock(_lookup->mutex);
        _lookup->abandoned = true;
        // The lock makes sure one side frees the result: a finished lookup is freed here, an
        // unfinished one by the thread when it sees abandoned.
        if (_lookup->done && _lookup->result) ::freeaddrinfo(_lookup->result);
        _lookup->result = nullptr;
    }
    _lookup.reset();
    _addresses.clear();
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _state = State::Closed;
    _out.clear();
}

void TcpClient::Adopt(int fd) {
    Close();
    _lastError.clear();
    _target = "a socket";
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    _fd = fd;
    _state = State::Connected;
}

void TcpClient::Fail(std::string reason) {
    Close();
    _lastError = std::move(reason);
}

bool TcpClient::Connect(const std::string& host, uint16_t port, std::string& error) {
    Close();
    _lastError.clear();
    _target = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // With AI_NUMERICHOST a name fails at once instead of being looked up, so this call does not
    // wait for a resolver.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) {
        TakeAddresses(found);
        ::freeaddrinfo(found);
        error.clear();
        return ConnectNext(error);
    }
    // A name: looked up on its own thread; Poll carries on once it has an answer.
    auto lookup = std::make_shared<Lookup>();
    // The thread is detached and may outlive the client, so it captures copies of the strings and
    // a share of the Lookup, never this.
    std::thread([lookup, host, service] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* result = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        // Locked only after getaddrinfo has returned, so Poll and Close do not wait for a slow
        // resolver.
        const std::lock_guard lock(lookup->mutex);
        lookup->rc = rc;
        lookup->done = true;
        if (lookup->abandoned) {
            if (result) ::freeaddrinfo(result);
        } else {
            lookup->result = result;
        }
    }).detach();
    _lookup = std::move(lookup);
    _state = State::Connecting;
    error.clear();
    return true;
}

void TcpClient::TakeAddresses(const addrinfo* found) {
    _addresses.clear();
    for (int pass = 0; pass < 2; ++pass)
        for (const addrinfo* a = found; a; a = a->ai_next) {
            if ((a->ai_family == AF_INET) != (pass == 0) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
            // Copied because the callers free the addrinfo list right after this.
            auto address = std::make_shared<Address>();
            address->family = a->ai_family;
            address->type = a->ai_socktype;
            address->protocol = a->ai_protocol;
            std::memcpy(&address->address, a->ai_addr, a->ai_addrlen);
            address->length = a->ai_addrlen;
            _addresses.push_back(std::move(address));
        }
}

bool TcpClient::ConnectNext(std::string& error) {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    while (!_addresses.empty()) {
        const std::shared_ptr<Address> a = _addresses.front();
        // Removed before the attempt, so a failed address is not tried twice and an empty list
        // means nothing is left.
        _addresses.erase(_addresses.begin());
        const int fd = ::socket(a->family, a->type | SOCK_NONBLOCK | SOCK_CLOEXEC, a->protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // EINPROGRESS is the usual answer of a non-blocking connect. Even an immediate success
        // stays Connecting here; Poll confirms it through getpeername.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a->address), a->length) == 0 || errno == EINPROGRESS) {
            _fd = fd;
            _state = State::Connecting;
            return true;
        }
        error = std::strerror(errno);
        ::close(fd);
    }
    // Otherwise error holds the reason of the last failed attempt.
    if (error.empty()) error = "no usable address";
    error = "cannot connect to " + _target + ": " + error;
    _lastError = error;
    _state = State::Closed;
    return false;
}

TcpClient::State TcpClient::Poll() {
    if (_lookup) {
        addrinfo* found = nullptr;
        int rc = 0;
        {
            const std::lock_guard lock(_lookup->mutex);
            if (!_lookup->done) return _state;
            found = _lookup->result;
            rc = _lookup->rc;
            // Ownership moves to this call, which frees the list once TakeAddresses has copied it.
            _lookup->result = nullptr;
        }
        _lookup.reset();
        if (rc != 0) {
            Fail("cannot look up " + _target + ": " + ::gai_strerror(rc));
            return _state;
        }
        TakeAddresses(found);
        ::freeaddrinfo(found);
        std::string error;
        if (!ConnectNext(error)) return _state;
    }
    if (_state == State::Connecting) {
        // The connect finishes when the socket turns writable; its outcome is in SO_ERROR.
        int soError = 0;
        socklen_t len = sizeof soError;
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof peer;
        // getpeername succeeds only on a connected socket. If it fails and SO_ERROR is still 0,
        // the attempt is undecided and the next Poll asks again.
        if (::getpeername(_fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0) {
            _state = State::Connected;
        } else if (::getsockopt(_fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError != 0) {
            std::string error = std::strerror(soError);
            // Fail would also clear _addresses, so it is used only when none is left; ConnectNext
            // closes the failed socket itself.
            if (_addresses.empty()) Fail("cannot connect to " + _target + ": " + error);
            else ConnectNext(error);  // the next address, or Closed with the reason
            return _state;
        } else {
            return _state;  // still under way
        }
    }
    if (_state != State::Connected) return _state;
    char buffer[4096];
    // The limit is checked before each recv, so one Poll can pass it by less than one buffer of
    // 4096 bytes.
    for (size_t read = 0; read < kMaxReadPerPoll;) {
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            read += static_cast<size_t>(n);
            // Once 64 KiB wait untaken, further bytes are still read from the socket but dropped,
            // which keeps _in bounded.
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
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE,
        // which would by default end the process. A partial send removes just the bytes that went
        // out.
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
    // A text that does not fit is dropped whole, never cut: with 65000 bytes queued, 600 more
    // would make 65600, above 65536.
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
