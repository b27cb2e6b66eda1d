#include "tests/support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uid_t FALLBACK_NOBODY = 65534;

// A scope that cannot switch or switch back would run the rest of the test
// program with the wrong rights; it ends the program instead.
void require(bool ok, const char* step) {
    if (ok) return;
    std::perror(step);
    std::abort();
}

}  // namespace

uid_t nobody_uid() {
    const passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_uid : FALLBACK_NOBODY;
}

gid_t nobody_gid() {
    const passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_gid : gid_t(FALLBACK_NOBODY);
}

UnprivilegedScope::UnprivilegedScope() {
    if (geteuid() != 0) return;
    int count = getgroups(0, nullptr);
    require(count >= 0, "getgroups");
    groups_.resize(size_t(count));
    require(getgroups(count, groups_.data()) == count, "getgroups");
    require(setgroups(0, nullptr) == 0, "setgroups");
    require(setegid(nobody_gid()) == 0, "setegid");
    require(seteuid(nobody_uid()) == 0, "seteuid");
    switched_ = true;
}

UnprivilegedScope::~UnprivilegedScope() {
    if (!switched_) return;
    require(seteuid(0) == 0, "seteuid");
    require(setegid(0) == 0, "setegid");
    require(setgroups(groups_.size(), groups_.data()) == 0, "setgroups");
}
