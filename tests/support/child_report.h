#pragma once
// Runs a check in a forked child and brings back what it reported: for checks that must run
// as another user (permissions do not bind root) or that must not share the parent's open
// store connections. Header-only, for the unit and reliability tests alike.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

// Turns this process into nobody when it runs as root; false when that fails.
inline bool dropRootToNobody() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
}

// Runs `body` in a child (as nobody when `asNobody` and this runs as root) and returns its
// report: empty when all was as expected. A child that could not drop root or that ended
// badly adds its exit status to the report.
inline std::string reportFromChild(const std::function<std::string()>& body, bool asNobody) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (asNobody && !dropRootToNobody()) _exit(3);
        const std::string report = body();
        if (write(fds[1], report.data(), report.size()) < 0) _exit(4);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child status " + std::to_string(status) + ")";
    return report;
}

}  // namespace testsupport
