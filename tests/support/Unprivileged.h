#pragma once
// Running a piece of a test as a user without privileges: the tests run as
// root, and root passes every permission check, so a refused permission
// is only seen by a process that has given its privileges up. The piece
// runs in a child process of the test (user and group 65534, no other
// groups) and gives back a small number as its exit code.

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

constexpr uid_t kNobody = 65534;

// What the piece returned (0 to 99), or nothing with the reason in why
// when it could not be run without privileges.
inline std::optional<int> Run(const std::function<int()>& piece, std::string& why)
{
    if (::geteuid() != 0) {
        // Already without privileges: run it here.
        return piece();
    }
    const pid_t child = ::fork();
    if (child < 0) {
        why = "no child process could be started";
        return std::nullopt;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(100);
        // No way back to root: else the piece would prove nothing.
        if (::setresuid(0, 0, 0) == 0)
            ::_exit(101);
        ::_exit(piece());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        why = "the child process did not end by itself";
        return std::nullopt;
    }
    const int code = WEXITSTATUS(status);
    if (code >= 100) {
        why = "privileges could not be given up here (no user 65534, or setresuid refused)";
        return std::nullopt;
    }
    return code;
}

} // namespace unprivileged
