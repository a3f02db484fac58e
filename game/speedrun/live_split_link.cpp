#include "game/speedrun/live_split_link.h"

#include "platform/log/log.h"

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
    // Rounding to whole milliseconds before splitting lets the carry reach the larger units:
    // 59.9996 s gives 0:01:00.000. Negative times become 0.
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
    _shortLived = 0;
}

void LiveSplitLink::Adopt(int fd) {
    Close();
    _client.Adopt(fd);
}

void LiveSplitLink::Close() {
    _client.Close();
    // Clearing this keeps the next Update from reporting a deliberate close as a dropped
    // connection, and the zero wait lets it connect at once.
    _wasConnected = false;
    _retryIn = 0;
}

void LiveSplitLink::Problem(const std::string& what) {
    // Once until the link works again: a player without LiveSplit running gets no log spam.
    if (!_loggedProblem) Log::Warning("LiveSplit link to {}:{}: {}; retrying in the background", _host, _port, what);
    _loggedProblem = true;
    // The pause is taken before it is doubled, so repeated failures wait 1, 2, 4, 8, 16 and then
    // 30 seconds.
    _retryIn = _backOff;
    _backOff = std::min(kMaxBackOff, _backOff * 2);
}

void LiveSplitLink::Update(float realDelta) {
    _sinceTime += realDelta;
    if (_client.state() == TcpClient::State::Closed) {
        if (_wasConnected) {
            if (_connectedFor < kSteadySeconds) ++_shortLived;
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
        if (_wasConnected && _connectedFor < kSteadySeconds) ++_shortLived;
        _wasConnected = false;
        Problem(_client.lastError().empty() ? "the connection dropped" : _client.lastError());
        return;
    }
    if (now == TcpClient::State::Connected && !_wasConnected) {
        _wasConnected = true;
        _connectedFor = 0;
        // A server that takes connections and drops them at once is not news every time.
        if (_shortLived <= 1) {
            Log::Info("LiveSplit link to {}:{} connected", _host, _port);
            _loggedProblem = false;
        }
        Command("alwayspausegametime");
        _resetSent = false;
        if (_following) {
            // A run under way when the link came up: LiveSplit may have been restarted, or may
            // still hold the run as it was when the link dropped. Either way, start it afresh.
            Command("reset");
            SendRunSoFar();
        }
    }
    if (now == TcpClient::State::Connected) {
        _connectedFor += realDelta;
        if (_connectedFor >= kSteadySeconds) {  // the link works: pauses start short again
            _backOff = 1;
            _shortLived = 0;
        }
    }
    (void)_client.TakeReceived();  // the server's answers are not needed
}

void LiveSplitLink::Command(const std::string& command) {
    if (_client.state() != TcpClient::State::Connected) return;
    _client.Send(command + "\r\n");
}

void LiveSplitLink::StartRun(int firstSegment) {
    if (!_resetSent) Command("reset");
    _following = true;
    _firstSegment = std::max(0, firstSegment);
    _splits.clear();
    _runTime = 0;
    _sinceTime = 0;
    SendRunSoFar();
}

void LiveSplitLink::SendRunSoFar() {
    _resetSent = false;
    Command("starttimer");
    Command("setgametime 0");
    for (_nextSegment = 0; _nextSegment < _firstSegment; ++_nextSegment) Command("skipsplit");
    for (const MadeSplit& split : _splits) SendSplit(split);
    const double splitAt = _splits.empty() ? 0.0 : _splits.back().time;
    if (_runTime > splitAt) Command("setgametime " + Time(_runTime));
}

void LiveSplitLink::SendSplit(const MadeSplit& split) {
    for (; _nextSegment < split.segment; ++_nextSegment) Command("skipsplit");
    Command("setgametime " + Time(split.time));
    Command("split");
    _nextSegment = split.segment + 1;
}

void LiveSplitLink::RunTime(double seconds) {
    if (!_following) return;
    _runTime = seconds;
    if (_sinceTime < kTimeInterval) return;
    _sinceTime = 0;
    Command("setgametime " + Time(seconds));
}

void LiveSplitLink::Split(int segment, double exactSeconds) {
    if (!_following || segment < _nextSegment) return;
    _splits.push_back({segment, exactSeconds});
    _runTime = exactSeconds;
    SendSplit(_splits.back());
    _sinceTime = 0;
}

void LiveSplitLink::Reset() {
    if (!_following) return;
    _following = false;
    _splits.clear();
    Command("reset");
    _resetSent = connected();
}

}  // namespace hk
