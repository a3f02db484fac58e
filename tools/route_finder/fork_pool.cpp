#include "tools/route_finder/fork_pool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk {

namespace {

void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

/// In the child: run the job, send its result, and leave without running anything of the
/// parent's (no destructors, no exit handlers, no stdio buffers flushed twice).
[[noreturn]] void RunChild(int fd, const ForkPool::Job& job) {
    // Gone with the parent, and stopped by a signal at once (the game's handler waits for a frame).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::string result = job();
    std::fflush(stdout);
    std::fflush(stderr);
    // A marker ahead of the result, so that a child that died half way is told from one that finished.
    WriteAll(fd, "+" + result);
    close(fd);
    _exit(0);
}

}  // namespace

ForkPool::~ForkPool() { Finish(); }

void ForkPool::Submit(Job job, Done done) {
    while (static_cast<int>(_running.size()) >= _workers) CollectOne();
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("route_finder: pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("route_finder: fork");
        std::exit(1);
    }
    if (pid == 0) {
        close(fds[0]);
        for (auto& [fd, r] : _running) close(fd);
        RunChild(fds[1], job);
    }
    close(fds[1]);
    _running[fds[0]] = Running{pid, {}, std::move(done)};
}

void ForkPool::CollectOne() {
    std::vector<pollfd> polls;
    for (const auto& [fd, r] : _running) polls.push_back({fd, POLLIN, 0});
    while (true) {
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("route_finder: poll");
            std::exit(1);
        }
        // Handed on after the reading, so a callback that gives new jobs finds the pool in order.
        std::vector<std::pair<Done, std::string>> finished;
        std::vector<bool> oks;
        for (pollfd& p : polls) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& r = _running[p.fd];
            char buffer[65536];
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                r.out.append(buffer, static_cast<size_t>(n));
                continue;
            }
            // The job has closed its end: it is done.
            close(p.fd);
            int status = 0;
            while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
            }
            const bool ok = !r.out.empty() && r.out[0] == '+' && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            Done done = std::move(r.done);
            std::string out = ok ? r.out.substr(1) : std::string();
            _running.erase(p.fd);
            p.fd = -1;
            finished.emplace_back(std::move(done), std::move(out));
            oks.push_back(ok);
        }
        for (size_t i = 0; i < finished.size(); ++i)
            if (finished[i].first) finished[i].first(std::move(finished[i].second), oks[i]);
        if (!finished.empty()) return;
    }
}

void ForkPool::Finish() {
    while (!_running.empty()) CollectOne();
}

std::optional<std::string> ForkPool::RunAside(const Job& job) {
    ForkPool one(1);
    std::optional<std::string> out;
    one.Submit(job, [&](std::string result, bool ok) {
        if (ok) out = std::move(result);
    });
    one.Finish();
    return out;
}

}  // namespace hk
