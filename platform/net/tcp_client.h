#pragma once
// A TCP client that never blocks the frame: the connect, the sends and the reads all run
// on a non-blocking socket and make progress only when Poll is called. Text sent while not
// connected is dropped, so a missing peer never piles up a backlog.

#include <cstdint>
#include <string>
#include <string_view>

namespace hk {

class TcpClient {
public:
    enum class State { Closed, Connecting, Connected };

    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    /// Starts connecting to `host`:`port` (a name or a numeric address; the lookup of a name
    /// may take as long as the system resolver takes, so callers use local names). Closes an
    /// earlier socket first. False with `error` when the connect failed at once.
    bool Connect(const std::string& host, uint16_t port, std::string& error);
    void Close();

    /// Advances the connect, sends what is queued and reads what arrived. Returns the state
    /// after it; a refused connect or a peer that went away leaves it Closed with `lastError`.
    State Poll();
    State state() const { return _state; }
    const std::string& lastError() const { return _lastError; }

    /// Queues `text` while Connecting or Connected (sent on the next Polls); dropped when Closed.
    void Send(std::string_view text);
    /// Everything received so far, removed from the client.
    std::string TakeReceived();

private:
    void Fail(std::string reason);
    void Flush();

    int _fd = -1;
    State _state = State::Closed;
    std::string _out;
    std::string _in;
    std::string _lastError;
};

}  // namespace hk
