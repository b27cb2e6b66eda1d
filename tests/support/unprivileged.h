// Running a stretch of a test as an ordinary user. Tests of files the user
// cannot read or write need permissions to apply, and they do not to root,
// under which CI runs: while an UnprivilegedScope lives, a process running as
// root has the effective user and group "nobody" and no supplementary
// groups. For any other user it changes nothing.
#pragma once

#include <sys/types.h>

#include <vector>

class UnprivilegedScope {
public:
    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    bool switched_ = false;
    std::vector<gid_t> groups_;
};

// The user and group id of "nobody" (65534 when the system has no such user).
uid_t nobody_uid();
gid_t nobody_gid();
