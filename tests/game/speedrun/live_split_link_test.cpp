// The LiveSplit link against a local server: the exact command lines in order, a server that
// is not there, one that drops the connection, and one restarted mid-run.

#include "game/speedrun/live_split_link.h"
#include "platform/log/log.h"
#include "support/fake_live_split.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hk {
namespace {

/// A listening socket on 127.0.0.1 at a free port, and the one client it accepted.
class TestServer {
public:
    TestServer() {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(_listen, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~TestServer() {
        Drop();
        if (_listen >= 0) ::close(_listen);
    }
    bool Accept() {
        pollfd p{_listen, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        _client = ::accept(_listen, nullptr, nullptr);
        return _client >= 0;
    }
    void Drop() {
        if (_client >= 0) ::close(_client);
        _client = -1;
    }
    /// Everything the client sent so far.
    std::string Read() {
        std::string got;
        char buffer[4096];
        for (pollfd p{_client, POLLIN, 0}; _client >= 0 && ::poll(&p, 1, 0) > 0;) {
            const ssize_t n = ::recv(_client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    int port = 0;

private:
    int _listen = -1;
    int _client = -1;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back("unterminated: " + text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

/// Frames of 1/60 s until `done` or a real second has passed.
template <class F>
bool Frames(LiveSplitLink& link, F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        link.Update(1.0f / 60);
        if (done()) return true;
    }
    return false;
}

TEST(LiveSplitLink, SendsTheRunInOrder) {
    TestServer server;
    LiveSplitLink link;
    link.Configure("127.0.0.1", server.port);
    ASSERT_TRUE(Frames(link, [&] { return server.Accept(); }));
    ASSERT_TRUE(Frames(link, [&] { return link.connected(); }));

    link.StartRun();
    double t = 0;
    for (int frame = 0; frame < 30; ++frame) {  // half a second: about five time updates
        t += 1.0 / 60;
        link.Update(1.0f / 60);
        link.RunTime(t);
    }
    link.Split(0, 0.51234);
    link.Reset();
    link.Update(0);
    std::string got;
    Frames(link, [&] {
        got += server.Read();
        return got.ends_with("reset\r\n") && got.find("split") != std::string::npos;
    });
    const std::vector<std::string> lines = Lines(got);
    std::vector<std::string> want = {"alwayspausegametime", "reset", "starttimer", "setgametime 0"};
    ASSERT_GE(lines.size(), want.size() + 3);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i;
    size_t times = 0;
    for (size_t i = want.size(); i + 3 < lines.size(); ++i, ++times) EXPECT_TRUE(lines[i].starts_with("setgametime 0:00:00.")) << lines[i];
    EXPECT_GE(times, 4u);
    EXPECT_LE(times, 6u);
    EXPECT_EQ(lines[lines.size() - 3], "setgametime 0:00:00.512");
    EXPECT_EQ(lines[lines.size() - 2], "split");
    EXPECT_EQ(lines.back(), "reset");
    EXPECT_EQ(LiveSplitLink::Time(3725.5), "1:02:05.500");
}

TEST(LiveSplitLink, MissingOrDroppedServerIsLoggedOnceAndRetried) {
    ScopedLogCapture log;
    int port = 0;
    {
        TestServer gone;  // a port nobody listens on once it closes
        port = gone.port;
    }
    LiveSplitLink link;
    link.Configure("127.0.0.1", port);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 600; ++frame) {  // ten game seconds of retries
        link.Update(1.0f / 60);
        link.RunTime(frame / 60.0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no frame waits on the network";
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(log.Count(LogLevel::Warning, "LiveSplit"), 1);

    // By name, as the default host is given: looked up off the frame.
    TestServer server;
    link.Configure("localhost", server.port);
    ASSERT_TRUE(Frames(link, [&] { return server.Accept(); }));
    ASSERT_TRUE(Frames(link, [&] { return link.connected(); }));
    std::string got;
    ASSERT_TRUE(Frames(link, [&] { return (got += server.Read()) == "alwayspausegametime\r\n"; }));
    EXPECT_EQ(log.Count(LogLevel::Info, "connected"), 1);

    // The server goes away: one more warning, then the link comes back on its own.
    server.Drop();
    ASSERT_TRUE(Frames(link, [&] { return !link.connected(); }));
    EXPECT_EQ(log.Count(LogLevel::Warning, "LiveSplit"), 2);
    ASSERT_TRUE(Frames(link, [&] { return server.Accept(); }));
    ASSERT_TRUE(Frames(link, [&] { return link.connected(); }));
    got.clear();
    ASSERT_TRUE(Frames(link, [&] { return (got += server.Read()) == "alwayspausegametime\r\n"; }));
}

// What each run sends after the connect's "alwayspausegametime": a practice run from stage 3
// skips the first two segments, a split never lands on a segment the game did not reach, and a
// run that follows the link's own reset does not reset again.
TEST(LiveSplitLink, SplitsOnlyTheSegmentTheRunReached) {
    const struct {
        const char* what;
        std::function<void(LiveSplitLink&)> play;
        std::vector<std::string> lines;
    } cases[] = {
        {"a practice run from stage 3 against the full run's splits",
         [](LiveSplitLink& l) {
             l.StartRun(2);
             l.Split(2, 10.25);
             l.Split(4, 31.5);  // stage 4's dragon was passed by
         },
         {"reset", "starttimer", "setgametime 0", "skipsplit", "skipsplit", "setgametime 0:00:10.250", "split",
          "skipsplit", "setgametime 0:00:31.500", "split"}},
        {"a split for a segment already left behind",
         [](LiveSplitLink& l) {
             l.StartRun(0);
             l.Split(1, 20);
             l.Split(1, 21);
             l.Split(0, 22);
         },
         {"reset", "starttimer", "setgametime 0", "skipsplit", "setgametime 0:00:20.000", "split"}},
        {"two runs with a reset between",
         [](LiveSplitLink& l) {
             l.StartRun(0);
             l.Reset();
             l.Reset();  // nothing follows: nothing to end
             l.StartRun(0);
         },
         {"reset", "starttimer", "setgametime 0", "reset", "starttimer", "setgametime 0"}},
        {"no run followed", [](LiveSplitLink& l) { l.Split(0, 5); l.Reset(); }, {}},
    };
    for (const auto& c : cases) {
        test::FakeLiveSplit server;
        LiveSplitLink link;
        link.Configure("127.0.0.1", server.port);
        ASSERT_EQ(server.WaitFor(1, [&] { link.Update(1.0f / 60); }), std::vector<std::string>{"alwayspausegametime"});
        server.Clear();
        c.play(link);
        link.Update(0);
        server.WaitFor(c.lines.size(), [&] { link.Update(0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // and nothing more
        link.Update(0);
        EXPECT_EQ(server.Lines(), c.lines) << c.what;
    }
}

// LiveSplit closed and started again in the middle of a run, one split made while it was gone:
// once the link is back, LiveSplit gets the run from its start, every split with its time, then
// the time the run stands at.
TEST(LiveSplitLink, ARestartedServerIsBroughtToTheRun) {
    ScopedLogCapture log;
    test::FakeLiveSplit server;
    LiveSplitLink link;
    link.Configure("127.0.0.1", server.port);
    auto frame = [&] { link.Update(1.0f / 60); };
    ASSERT_EQ(server.WaitFor(1, frame).size(), 1u);
    link.StartRun(0);
    link.Split(0, 12.5);
    for (int i = 0; i < 7; ++i) frame();
    link.RunTime(20);
    ASSERT_EQ(server.WaitFor(7, frame).size(), 7u);

    server.Restart();
    ASSERT_TRUE(Frames(link, [&] { return !link.connected(); }));
    link.Split(1, 30.25);
    link.RunTime(41.0625);
    const std::vector<std::string> before = {"alwayspausegametime", "reset", "starttimer", "setgametime 0",
                                             "setgametime 0:00:12.500", "split", "setgametime 0:00:20.000"};
    const std::vector<std::string> after = {"alwayspausegametime", "reset", "starttimer", "setgametime 0",
                                            "setgametime 0:00:12.500", "split", "setgametime 0:00:30.250", "split",
                                            "setgametime 0:00:41.063"};
    std::vector<std::string> got = server.WaitFor(before.size() + after.size(), frame);
    ASSERT_EQ(got.size(), before.size() + after.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 7), before);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 7, got.end()), after);
    EXPECT_EQ(log.Count(LogLevel::Info, "connected"), 2);
}

// A server that takes the connection and closes it at once, over and over: retried with a
// growing pause, and after its first two ends no longer logged, not twice a second.
TEST(LiveSplitLink, AServerThatAcceptsAndClosesIsRetriedQuietlyWithAGrowingPause) {
    ScopedLogCapture log;
    TestServer server;
    LiveSplitLink link;
    link.Configure("127.0.0.1", server.port);
    int accepted = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {  // a minute of game time
        link.Update(1.0f / 60);
        if (server.Accept()) {
            ++accepted;
            server.Drop();
        }
    }
    EXPECT_GE(accepted, 3) << "it keeps trying";
    EXPECT_LE(accepted, 8) << "pauses of 1, 2, 4, 8, 16 and 30 s, not one a second";
    EXPECT_LE(log.Count(LogLevel::Info, "LiveSplit"), 2) << "the first connections, then quiet";
    EXPECT_LE(log.Count(LogLevel::Warning, "LiveSplit"), 2) << "their ends, and nothing for the ones after";
}

// A server that floods the link with replies: each frame reads a bounded share and goes on.
TEST(LiveSplitLink, AFloodOfRepliesIsReadABoundedShareAFrame) {
    const ScopedLogCapture quiet;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int bigger = 4 << 20;
    ::setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &bigger, sizeof bigger);
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &bigger, sizeof bigger);
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    const std::string chunk(64 * 1024, 'x');
    size_t sent = 0;
    for (ssize_t n = 0; sent < (8u << 20) && (n = ::send(pair[1], chunk.data(), chunk.size(), 0)) > 0;)
        sent += static_cast<size_t>(n);
    ASSERT_GT(sent, 256u * 1024) << "the test needs more waiting than one frame may read";
    LiveSplitLink link;
    link.Adopt(pair[0]);
    link.Update(1.0f / 60);
    int waiting = 0;
    ASSERT_EQ(::ioctl(pair[0], FIONREAD, &waiting), 0);
    EXPECT_GE(static_cast<size_t>(waiting), sent - 64 * 1024) << "one frame read no more than 64 KiB";
    EXPECT_TRUE(link.connected());
    ::close(pair[1]);
}

}  // namespace
}  // namespace hk
