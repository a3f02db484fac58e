#pragma once
// The live link to LiveSplit's TCP server: the game's own clock drives LiveSplit's game time.
// On connect "alwayspausegametime"; at a run start "reset" (unless this link has just reset
// it), "starttimer", "setgametime 0" and a "skipsplit" for each segment before the run's
// first; while running "setgametime <time>" about ten times a second; at a split
// "setgametime <exact time>" then "split"; at a reset "reset". Each command ends with "\r\n".
// The link keeps the run as the game made it, so a server that comes back mid-run (or a
// LiveSplit started late) is brought to it: reset, started, every split made so far with its
// time, then the current time. A server that is missing or drops the link is logged once and
// retried with a growing pause, which starts short again only once a connection has held for
// a while: one that accepts and closes at once is not reconnected every second, and after its
// first two ends logs nothing more. Nothing here ever waits on the network; the server's replies are read a
// bounded share a frame and dropped.

#include "platform/net/tcp_client.h"

#include <cstdint>
#include <string>
#include <vector>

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

    /// A run LiveSplit follows begins at LiveSplit's segment `firstSegment` (a practice run
    /// from a later stage against the full run's splits); the segments before it are skipped.
    void StartRun(int firstSegment = 0);
    /// The run timer as it stands; sent at most ten times a second.
    void RunTime(double seconds);
    /// The run finished LiveSplit's segment `segment` at `exactSeconds`. Segments passed over
    /// are skipped first; one LiveSplit has already left behind is never split again.
    void Split(int segment, double exactSeconds);
    /// Ends the run LiveSplit follows; nothing is sent when it follows none.
    void Reset();

    bool connected() const { return _client.state() == TcpClient::State::Connected; }
    /// A run is followed (from its start until a reset; a finished run stays followed).
    bool following() const { return _following; }
    /// "h:mm:ss.fff"
    static std::string Time(double seconds);

private:
    struct MadeSplit {
        int segment;
        double time;
    };

    void Command(const std::string& command);
    void Problem(const std::string& what);
    /// From a LiveSplit that is not running to the run as the game has it.
    void SendRunSoFar();
    void SendSplit(const MadeSplit& split);

    TcpClient _client;
    std::string _host = kDefaultHost;
    int _port = kDefaultPort;
    bool _wasConnected = false;
    bool _loggedProblem = false;
    float _retryIn = 0;
    float _backOff = 1;
    float _connectedFor = 0;  // seconds the connection under way has held
    int _shortLived = 0;      // connections in a row that dropped before they held
    float _sinceTime = 0;

    bool _following = false;
    bool _resetSent = false;  // LiveSplit was reset over this connection and not started since
    int _firstSegment = 0;
    int _nextSegment = 0;  // LiveSplit's current segment, as the commands sent leave it
    std::vector<MadeSplit> _splits;
    double _runTime = 0;
};

}  // namespace hk
