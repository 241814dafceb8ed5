#pragma once
// Runs a test's step as an unprivileged user, so that refused permissions
// are refused as they are where users run: the superuser passes every
// permission check. Run as the superuser, the step runs in a child process
// that drops to the user and group "nobody" (65534) with no other groups
// and answers by its exit status; run as any other user, it runs as it
// is. The step must leave what it does on disk, or answer by its status.

#include <sys/types.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace unprivileged {

constexpr uid_t kNobody = 65534;

inline bool IsSuperuser()
{
    return ::geteuid() == 0;
}

// The step's status (0 to 255), or -1 when the child could not run it
// (why says why).
inline int Run(const std::function<int()>& step, std::string& why)
{
    if (!IsSuperuser())
        return step();
    const pid_t child = ::fork();
    if (child < 0) {
        why = "no process could be started";
        return -1;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(254);
        ::_exit(step() & 0xFF);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        why = "the unprivileged process did not end normally";
        return -1;
    }
    if (WEXITSTATUS(status) == 254) {
        why = "the process could not drop to an unprivileged user";
        return -1;
    }
    return WEXITSTATUS(status);
}

// Hands a file or folder (and everything below a folder) to the
// unprivileged user, so that the step may change what the test means it
// to. Nothing to do when the test does not run as the superuser.
inline bool GiveTo(const std::string& path)
{
    if (!IsSuperuser())
        return true;
    const std::string command = "chown -R " + std::to_string(kNobody) + ":" + std::to_string(kNobody) + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace unprivileged
