#pragma once
// A stand-in for LiveSplit's TCP server on 127.0.0.1: it accepts the game's connection on a
// thread of its own and keeps every command line it reads. Restart() drops the connection and
// listens again on the same port, as a LiveSplit that was closed and started again.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hk::test {

class FakeLiveSplit {
public:
    FakeLiveSplit() {
        Listen(0);
        _thread = std::thread([this] { Serve(); });
    }
    ~FakeLiveSplit() {
        _stop = true;
        _thread.join();
        const std::lock_guard lock(_mutex);
        CloseAll();
    }
    FakeLiveSplit(const FakeLiveSplit&) = delete;
    FakeLiveSplit& operator=(const FakeLiveSplit&) = delete;

    /// The connection and everything unread are gone; a new listener takes the same port.
    void Restart() {
        const std::lock_guard lock(_mutex);
        CloseAll();
        _partial.clear();
        Listen(port);
    }

    /// The command lines read so far, without their "\r\n"; a line cut short shows as
    /// "unterminated: ..." once it is all there is left.
    std::vector<std::string> Lines() {
        const std::lock_guard lock(_mutex);
        std::vector<std::string> lines = _lines;
        if (!_partial.empty()) lines.push_back("unterminated: " + _partial);
        return lines;
    }
    void Clear() {
        const std::lock_guard lock(_mutex);
        _lines.clear();
    }
    /// Calls `step` (a frame of the game) until `count` lines have arrived, at most two real
    /// seconds; then the lines.
    template <class Step>
    std::vector<std::string> WaitFor(size_t count, Step step) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (Lines().size() < count && std::chrono::steady_clock::now() < until) {
            step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Lines();
    }
    bool connected() {
        const std::lock_guard lock(_mutex);
        return _client >= 0;
    }

    uint16_t port = 0;

private:
    void Listen(uint16_t at) {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(at);
        EXPECT_EQ(::bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(_listen, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    void CloseAll() {
        if (_client >= 0) ::close(_client);
        if (_listen >= 0) ::close(_listen);
        _client = _listen = -1;
    }
    void Serve() {
        while (!_stop) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard lock(_mutex);
            pollfd p[2] = {{_listen, POLLIN, 0}, {_client, POLLIN, 0}};
            if (::poll(p, 2, 0) <= 0) continue;
            if (p[0].revents & POLLIN) {
                if (_client >= 0) ::close(_client);
                _client = ::accept(_listen, nullptr, nullptr);
                _partial.clear();
            }
            if (_client >= 0 && (p[1].revents & (POLLIN | POLLHUP))) Read();
        }
    }
    void Read() {
        char buffer[4096];
        const ssize_t n = ::recv(_client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) {
            ::close(_client);
            _client = -1;
            return;
        }
        if (n < 0) return;
        _partial.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = _partial.find("\r\n")) != std::string::npos; _partial.erase(0, end + 2))
            _lines.push_back(_partial.substr(0, end));
    }

    std::mutex _mutex;
    std::thread _thread;
    std::atomic<bool> _stop = false;
    int _listen = -1;
    int _client = -1;
    std::string _partial;
    std::vector<std::string> _lines;
};

}  // namespace hk::test
