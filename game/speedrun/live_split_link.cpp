#include "game/speedrun/live_split_link.h"

#include "platform/core/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hk {

namespace {
constexpr float kMaxBackOff = 30;
constexpr float kTimeInterval = 0.1f;
constexpr float kSteadySeconds = 10;  // a connection that held this long counts as working
}  // namespace

std::string LiveSplitLink::Time(double seconds) {
    const int64_t ms = std::llround(std::max(0.0, seconds) * 1000);
    return fmt::format("{}:{:02}:{:02}.{:03}", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
}

void LiveSplitLink::Configure(std::string host, int port) {
    if (host == _host && port == _port) return;
    _host = std::move(host);
    _port = port;
    Close();
    // Another server: its problems are its own.
    _backOff = 1;
    _loggedProblem = false;
}

void LiveSplitLink::Adopt(int fd) {
    Close();
    _client.Adopt(fd);
}

void LiveSplitLink::Close() {
    _client.Close();
    _wasConnected = false;
    _retryIn = 0;
}

void LiveSplitLink::Problem(const std::string& what) {
    // Once until the link works again: a player without LiveSplit running gets no log spam.
    if (!_loggedProblem) Log::Warning("LiveSplit link to {}:{}: {}; retrying in the background", _host, _port, what);
    _loggedProblem = true;
    _retryIn = _backOff;
    _backOff = std::min(kMaxBackOff, _backOff * 2);
}

void LiveSplitLink::Update(float realDelta) {
    _sinceTime += realDelta;
    if (_client.state() == TcpClient::State::Closed) {
        if (_wasConnected) {
            _wasConnected = false;
            Problem(_client.lastError().empty() ? "the connection dropped" : _client.lastError());
        }
        _retryIn -= realDelta;
        if (_retryIn > 0) return;
        std::string error;
        if (_port < 1 || _port > 65535) {
            Problem(fmt::format("port {} is not a TCP port", _port));
            return;
        }
        if (!_client.Connect(_host, static_cast<uint16_t>(_port), error)) {
            Problem(error);
            return;
        }
    }
    const TcpClient::State now = _client.Poll();
    if (now == TcpClient::State::Closed) {
        _wasConnected = false;
        Problem(_client.lastError().empty() ? "the connection dropped" : _client.lastError());
        return;
    }
    if (now == TcpClient::State::Connected && !_wasConnected) {
        _wasConnected = true;
        _connectedFor = 0;
        // After a problem, quiet until the connection has held (a server that accepts and closes).
        if (!_loggedProblem) Log::Info("LiveSplit link to {}:{} connected", _host, _port);
        Command("alwayspausegametime");
        if (_running) Command("starttimer");  // a run under way when the link came up
    }
    if (now == TcpClient::State::Connected) {
        _connectedFor += realDelta;
        if (_connectedFor >= kSteadySeconds && (_loggedProblem || _backOff > 1)) {
            if (_loggedProblem) Log::Info("LiveSplit link to {}:{} connected again", _host, _port);
            _loggedProblem = false;
            _backOff = 1;
        }
    }
    (void)_client.TakeReceived();  // the server's answers are not needed
}

void LiveSplitLink::Command(const std::string& command) {
    if (_client.state() != TcpClient::State::Connected) return;
    _client.Send(command + "\r\n");
}

void LiveSplitLink::StartRun() {
    _running = true;
    Command("reset");
    Command("starttimer");
    Command("setgametime 0");
    _sinceTime = 0;
}

void LiveSplitLink::RunTime(double seconds) {
    if (!_running || _sinceTime < kTimeInterval) return;
    _sinceTime = 0;
    Command("setgametime " + Time(seconds));
}

void LiveSplitLink::Split(double exactSeconds) {
    Command("setgametime " + Time(exactSeconds));
    Command("split");
    _sinceTime = 0;
}

void LiveSplitLink::Reset() {
    _running = false;
    Command("reset");
}

}  // namespace hk
