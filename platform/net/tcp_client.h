#pragma once
// A TCP client that never blocks the frame: the connect, the sends and the reads all run
// on a non-blocking socket and make progress only when Poll is called. Text sent while not
// connected is dropped, so a missing peer never piles up a backlog.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct addrinfo;

namespace hk {

class TcpClient {
public:
    enum class State { Closed, Connecting, Connected };

    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    /// Starts connecting to `host`:`port`, a numeric address or a name (looked up on a thread of
    /// its own, so a slow resolver never holds a frame). Closes an earlier socket first. False
    /// with `error` when the connect failed at once.
    bool Connect(const std::string& host, uint16_t port, std::string& error);
    /// Takes `fd`, a connected stream socket (tests and fuzzing drive the client over a socket pair).
    void Adopt(int fd);
    void Close();

    /// Advances the connect, sends what is queued and reads what arrived (at most 64 KiB, the
    /// rest on the next Polls, so a flood never holds a frame). Returns the state
    /// after it; a refused connect or a peer that went away leaves it Closed with `lastError`.
    State Poll();
    State state() const { return _state; }
    const std::string& lastError() const { return _lastError; }

    /// Queues `text` while Connecting or Connected (sent on the next Polls); dropped when Closed.
    void Send(std::string_view text);
    /// Everything received so far, removed from the client.
    std::string TakeReceived();

    struct Lookup;

private:
    void Fail(std::string reason);
    void Flush();
    /// Keeps the addresses found, IPv4 first (local servers often listen on IPv4 only).
    void TakeAddresses(const addrinfo* found);
    /// Tries the remaining addresses in turn until one connect is under way.
    bool ConnectNext(std::string& error);

    struct Address;
    std::vector<std::shared_ptr<Address>> _addresses;

    std::shared_ptr<Lookup> _lookup;  // a name lookup under way
    std::string _target;              // host:port, for messages
    int _fd = -1;
    State _state = State::Closed;
    std::string _out;
    std::string _in;
    std::string _lastError;
};

}  // namespace hk
