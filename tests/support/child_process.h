#pragma once
// Runs part of a test in a forked child, for what the test process itself must not go through:
// dropped privileges, a file size limit, a call that may block for good.

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hk::test {

enum class RunAs { Self, Unprivileged };

/// The child's exit status, which is what `body` returns; 99 when the child was killed, as it is
/// after `timeoutSeconds` if it hangs; 90 when it could not drop its privileges.
/// Unprivileged runs as nobody when the tests run as root, who reads any file.
inline int RunInChild(const std::function<int()>& body, RunAs as = RunAs::Self, unsigned timeoutSeconds = 10) {
    const pid_t child = ::fork();
    if (child < 0) return 98;
    if (child == 0) {
        ::alarm(timeoutSeconds);
        if (as == RunAs::Unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace hk::test
