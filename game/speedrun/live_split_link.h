#pragma once
// The live link to LiveSplit's TCP server: the game's own clock drives LiveSplit's game time.
// On connect "alwayspausegametime"; at a run start "reset", "starttimer", "setgametime 0";
// while running "setgametime <time>" about ten times a second; at a split "setgametime
// <exact time>" then "split"; at a reset "reset". Each command ends with "\r\n". A server
// that is missing or drops the link is logged once and retried with a growing pause, which
// starts short again only once a connection has held for a while: one that accepts and closes
// at once is not reconnected every second, and logs nothing more. Nothing here ever waits on
// the network. The server's replies are read and dropped.

#include "platform/net/tcp_client.h"

#include <cstdint>
#include <string>

namespace hk {

class LiveSplitLink {
public:
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr int kDefaultPort = 16834;

    void Configure(std::string host, int port);
    /// The link over a connected socket (tests, fuzzing).
    void Adopt(int fd);
    /// Call every frame with the real seconds passed: connects, reconnects, sends.
    void Update(float realDelta);
    void Close();

    void StartRun();
    /// The run timer as it stands; sent at most ten times a second.
    void RunTime(double seconds);
    void Split(double exactSeconds);
    void Reset();

    bool connected() const { return _client.state() == TcpClient::State::Connected; }
    /// "h:mm:ss.fff"
    static std::string Time(double seconds);

private:
    void Command(const std::string& command);
    void Problem(const std::string& what);

    TcpClient _client;
    std::string _host = kDefaultHost;
    int _port = kDefaultPort;
    bool _wasConnected = false;
    bool _loggedProblem = false;
    float _retryIn = 0;
    float _backOff = 1;
    float _connectedFor = 0;  // seconds the connection under way has held
    float _sinceTime = 0;
    bool _running = false;
};

}  // namespace hk
