// Runs a piece of a test without the superuser's privileges, so that a permission denial is
// real under root too (CI containers often run as root, who passes every permission check).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace trimelan::test {

inline constexpr uid_t kNobody = 65534;

// The body's result (0 for success). Under root it runs in a child process as user and group
// nobody (65534), whose files the body must be able to reach; otherwise it runs here. -1 when
// the child could not be started or did not end normally.
inline int RunWithoutPrivileges(const std::function<int()>& body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace trimelan::test
