#pragma once
// Runs jobs in child processes forked from this one, so each begins from the game exactly as it
// stands when the job is given (the cheapest way to save a running game's state and go back to
// it). At most `workers` run at once; each gives back its result as bytes.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace hk {

class ForkPool {
public:
    explicit ForkPool(int workers) : _workers(workers < 1 ? 1 : workers) {}
    ~ForkPool();
    ForkPool(const ForkPool&) = delete;
    ForkPool& operator=(const ForkPool&) = delete;

    using Job = std::function<std::string()>;
    using Done = std::function<void(std::string result, bool ok)>;
    /// Forks now and runs `job` in the child; `done` gets its result here once it has exited
    /// (ok false when it died without one). Waits first while all workers are busy.
    void Submit(Job job, Done done);
    /// Waits for every job given so far.
    void Finish();
    int workers() const { return _workers; }

    /// Runs `job` in a child forked now and waits for it: for looking ahead from the game as it
    /// stands without changing it.
    static std::optional<std::string> RunAside(const Job& job);

private:
    struct Running {
        pid_t pid = 0;
        std::string out;
        Done done;
    };
    /// Reads from the running jobs until at least one has finished.
    void CollectOne();

    int _workers;
    std::map<int, Running> _running;  // by the read end of its pipe
};

}  // namespace hk
