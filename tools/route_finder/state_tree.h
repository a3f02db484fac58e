#pragma once
// Saved states of the running game as sleeping processes, for a search that tries many ways on
// from each of many places. Each node is a process forked from its parent node and holding the
// game as it stood after the inputs that led there; asked to try an input, a node forks a child
// that plays it and reports back, so trying costs only the new frames. The search talks to the
// nodes over one local socket; at most `workers` children play at once, the nodes themselves
// only wait. A node whose searcher goes away (its socket closes) ends itself.
//
// What a child plays and reports is the `play` function's business: it gets the step's text and
// returns the result's, both one line.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hk {

class StateTree {
public:
    using Play = std::function<std::string(const std::string& step)>;
    using Done = std::function<void(const std::string& result)>;

    /// `play` runs in the children, on the game as their node holds it.
    StateTree(int workers, Play play);
    ~StateTree();
    StateTree(const StateTree&) = delete;
    StateTree& operator=(const StateTree&) = delete;

    /// The game as this process holds it now becomes a node; returns its id. False (-1) when no
    /// socket could be made.
    int Root();
    /// Plays `step` on from `node` in a child that reports and ends.
    void Try(int node, const std::string& step, Done done);
    /// Plays `step` on from `node` in a child that stays, as a new node; returns its id (usable
    /// at once: orders for it wait until it is there).
    int Branch(int node, const std::string& step, Done done);
    /// Ends a node (its children already running go on).
    void Drop(int node);
    /// Waits until every Try and Branch given so far has reported.
    void Finish();
    int workers() const { return _workers; }
    /// Nodes alive or on their way.
    size_t nodeCount() const { return _nodes.size(); }

private:
    struct Order {
        int node;
        std::string line;  // what the node is told
        int job;
    };
    struct Connection {
        int fd = -1;
        std::string in;
        int node = -1;  // once it has said which node it is
    };
    void Pump(bool block);
    void SendNow(const Order& order);
    void Dispatch();
    void Handle(Connection& c, const std::string& line);
    [[noreturn]] void ServeAsNode(int fd, int id);
    [[noreturn]] void RunChild(const std::string& line, int parentFd);
    int Connect() const;

    int _workers;
    Play _play;
    std::string _address;  // abstract socket name
    int _listen = -1;
    std::map<int, int> _nodes;        // node id -> its connection's fd (-1 until it says hello)
    std::map<int, Connection> _conns;  // by fd
    std::vector<Order> _queue;        // waiting for a worker or for their node
    std::map<int, Done> _pending;     // job -> callback
    int _running = 0;
    int _nextNode = 0, _nextJob = 0;
    bool _child = false;  // this process is a node or a player, not the searcher
};

}  // namespace hk
