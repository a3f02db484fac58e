/*
 * Keeps saved states of a running program as idle forked processes, and plays steps from them in
 * parallel. The searcher queues orders with Try and Branch; Dispatch sends them while fewer than
 * `_workers` are running, and the node that gets one forks a child to play it. The child connects
 * back on the tree's socket with its result: after a TRY it ends, after a BRANCH it stays as a new
 * node that holds the state it reached. Pump reads these replies and Handle runs the callbacks,
 * all in the searcher's process. Root comes first, since every order names a node; Finish pumps
 * until no callback is pending.
 */
#include "tools/route_finder/state_tree.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hk {

namespace {

[[noreturn]] void Die(const char* what) {
    std::perror(what);
    std::exit(1);
}

// A send may take only part of the text, so it loops. MSG_NOSIGNAL turns a closed other end into a
// false return, where SIGPIPE would end the process.
bool SendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

/// One line from `fd` (blocking), without its end; false at the end of the stream.
bool ReadLine(int fd, std::string& buffer, std::string& line) {
    while (true) {
        if (const size_t nl = buffer.find('\n'); nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

sockaddr_un Address(const std::string& name) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, name.data(), std::min(name.size(), sizeof a.sun_path));
    return a;
}

// An abstract name has no end mark, so the length must count its exact bytes: a 26-byte name gives
// 2 + 26 = 28 on Linux. Bind and connect must pass the same length or the names differ.
socklen_t AddressLength(const std::string& name) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + std::min(name.size(), sizeof(sockaddr_un::sun_path)));
}

}  // namespace

StateTree::StateTree(int workers, Play play) : _workers(workers < 1 ? 1 : workers), _play(std::move(play)) {
    static int count = 0;
    // An abstract socket: no file to leave behind; the leading NUL is part of the name.
    _address = std::string(1, '\0') + "hingeknight-routes-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    _listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listen < 0) Die("route_finder: socket");
    const sockaddr_un a = Address(_address);
    if (bind(_listen, reinterpret_cast<const sockaddr*>(&a), AddressLength(_address)) != 0) Die("route_finder: bind");
    if (listen(_listen, 1024) != 0) Die("route_finder: listen");
}

StateTree::~StateTree() {
    // A forked child has a copy of this object, but it closed `_listen` itself and that number may
    // since have gone to its own connection.
    if (_child) return;
    for (auto& [fd, c] : _conns) close(fd);
    if (_listen >= 0) close(_listen);
}

int StateTree::Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) _exit(1);
    const sockaddr_un a = Address(_address);
    while (connect(fd, reinterpret_cast<const sockaddr*>(&a), AddressLength(_address)) != 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        _exit(1);  // the searcher is gone
    }
    return fd;
}

int StateTree::Root() {
    const int id = _nextNode++;
    _nodes[id] = -1;
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) Die("route_finder: fork");
    if (pid == 0) {
        _child = true;
        // Ends the root with its parent. Later forks do not inherit this; idle nodes leave when
        // their socket reaches its end.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(_listen);
        const int fd = Connect();
        if (!SendAll(fd, "NODE " + std::to_string(id) + " -1\n")) _exit(1);
        ServeAsNode(fd, id);
    }
    return id;
}

// The step must hold no newline, as one line is one order; blanks at its start are lost when the
// child reads it.
void StateTree::Try(int node, const std::string& step, Done done) {
    const int job = _nextJob++;
    _pending[job] = std::move(done);
    _queue.push_back({node, "TRY " + std::to_string(job) + " " + step + "\n", job});
    Dispatch();
}

// The id can be used at once: orders for it wait in the queue until its process says hello. Job 7
// making node 3 goes out as "BRANCH 7 3 step" and returns as "NODE 3 7 result".
int StateTree::Branch(int node, const std::string& step, Done done) {
    const int job = _nextJob++, id = _nextNode++;
    _nodes[id] = -1;
    _pending[job] = std::move(done);
    _queue.push_back({node, "BRANCH " + std::to_string(job) + " " + std::to_string(id) + " " + step + "\n", job});
    Dispatch();
    return id;
}

// Orders already sent still finish, since their children answer on connections of their own. One
// still queued for this node makes Dispatch exit, so drop a node after its last order has gone
// out.
void StateTree::Drop(int node) {
    const auto it = _nodes.find(node);
    if (it == _nodes.end()) return;
    if (it->second < 0) {
        // Not there yet: it is let go as soon as it says hello.
        _nodes[node] = -2;
        return;
    }
    SendAll(it->second, "QUIT\n");
    close(it->second);
    _conns.erase(it->second);
    _nodes.erase(it);
}

void StateTree::SendNow(const Order& order) {
    ++_running;
    if (!SendAll(_nodes[order.node], order.line)) {
        std::fprintf(stderr, "route_finder: a saved state went away\n");
        std::exit(1);
    }
}

void StateTree::Dispatch() {
    for (size_t i = 0; i < _queue.size() && _running < _workers;) {
        const auto node = _nodes.find(_queue[i].node);
        if (node == _nodes.end() || node->second == -2) {
            std::fprintf(stderr, "route_finder: an order for a node already let go\n");
            std::exit(1);
        }
        if (node->second < 0) {
            // This node has not connected yet (-1); later orders for ready nodes may overtake its
            // own.
            ++i;
            continue;
        }
        const Order order = _queue[i];
        _queue.erase(_queue.begin() + static_cast<long>(i));
        SendNow(order);
    }
}

void StateTree::Handle(Connection& c, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    int job = -1;
    if (verb == "NODE") {
        int id = -1;
        in >> id >> job;
        c.node = id;
        if (_nodes[id] == -2) {
            SendAll(c.fd, "QUIT\n");
            _nodes.erase(id);
        } else {
            _nodes[id] = c.fd;
        }
    } else if (verb == "RESULT") {
        in >> job;
    }
    // The root's hello carries job -1: it answers no order, so it must not free a worker's place.
    if (job < 0) return;
    std::string result;
    std::getline(in >> std::ws, result);
    // The place is freed and the entry removed before the callback runs, because the callback may
    // queue more work and dispatch it at once.
    --_running;
    const auto it = _pending.find(job);
    if (it == _pending.end()) return;
    Done done = std::move(it->second);
    _pending.erase(it);
    if (done) done(result);
}

void StateTree::Pump(bool block) {
    std::vector<pollfd> polls{{_listen, POLLIN, 0}};
    for (const auto& [fd, c] : _conns) polls.push_back({fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), block ? -1 : 0) < 0) {
        if (errno == EINTR) return;
        Die("route_finder: poll");
    }
    if (polls[0].revents & POLLIN) {
        const int fd = accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) _conns[fd] = Connection{fd, {}, -1};
    }
    std::vector<int> closed;
    for (size_t i = 1; i < polls.size(); ++i) {
        if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const int fd = polls[i].fd;
        if (!_conns.count(fd)) continue;  // let go by a callback meanwhile
        char chunk[8192];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed.push_back(fd);
            continue;
        }
        Connection& c = _conns[fd];
        c.in.append(chunk, static_cast<size_t>(n));
        for (size_t nl; (nl = c.in.find('\n')) != std::string::npos;) {
            const std::string line = c.in.substr(0, nl);
            c.in.erase(0, nl + 1);
            Handle(c, line);
            // The callback may have dropped this very node, which erases the connection `c` refers
            // to.
            if (!_conns.count(fd)) break;
        }
    }
    for (int fd : closed) {
        const auto it = _conns.find(fd);
        if (it == _conns.end()) continue;
        // A finished TRY has node -1 and a node told to quit is no longer in `_nodes`, so their
        // ends are normal. A node still mapped to this socket has died with its state, and the
        // search stops.
        if (it->second.node >= 0 && _nodes.count(it->second.node) && _nodes[it->second.node] == fd) {
            std::fprintf(stderr, "route_finder: saved state %d went away\n", it->second.node);
            std::exit(1);
        }
        close(fd);
        _conns.erase(it);
    }
}

void StateTree::Finish() {
    while (!_pending.empty()) {
        Dispatch();
        Pump(true);
    }
    Dispatch();
}

void StateTree::ServeAsNode(int fd, int id) {
    (void)id;
    std::signal(SIGCHLD, SIG_IGN);  // its players end on their own, unwaited
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::string buffer, line;
    while (ReadLine(fd, buffer, line)) {
        if (line == "QUIT") break;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) _exit(1);
        // The node itself never plays, so its state stays as it was for the next order.
        if (pid == 0) RunChild(line, fd);
    }
    _exit(0);
}

void StateTree::RunChild(const std::string& line, int parentFd) {
    close(parentFd);
    std::signal(SIGCHLD, SIG_DFL);
    std::istringstream in(line);
    std::string verb;
    int job = -1, id = -1;
    in >> verb >> job;
    if (verb == "BRANCH") in >> id;
    std::string step;
    std::getline(in >> std::ws, step);
    const std::string result = _play(step);
    std::fflush(stdout);
    const int fd = Connect();
    if (verb == "TRY") {
        SendAll(fd, "RESULT " + std::to_string(job) + " " + result + "\n");
        close(fd);
        _exit(0);
    }
    if (!SendAll(fd, "NODE " + std::to_string(id) + " " + std::to_string(job) + " " + result + "\n")) _exit(1);
    // The process that played the step becomes the node, with the state in its own memory; this
    // call never returns.
    ServeAsNode(fd, id);
}

}  // namespace hk
