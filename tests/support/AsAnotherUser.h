#pragma once
// Running a piece of a test as another local user: the unprivileged user "nobody", in a child
// process. Only root can do this; callers skip otherwise.

#include <sys/wait.h>
#include <unistd.h>

namespace vorda::test {

// Runs f() in a forked child whose user and group are "nobody"; returns the child's exit code
// (f's result), 100 when the user could not be changed, 101 when the child did not exit.
// f must only use what is safe in a forked child: system calls and plain file work.
template <class F> int AsAnotherUser(F f)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(f());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

} // namespace vorda::test
