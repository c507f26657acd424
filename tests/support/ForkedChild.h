#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillon::test {

struct ChildReport {
    enum class End { Returned, CannotDropPrivileges, Died };
    End end = End::Died;
    std::string text;                // what the body returned
    std::int64_t peakGrowthKiB = -1; // peak resident memory during the body above that before it
    int signal = 0;                  // the signal that ended the child, 0 when none did
};

// Runs body in a forked child and hands back the text it returned, so that a
// test can change what it cannot undo in its own process (its user, its
// memory peak). The child ends with _exit and runs no gtest code of its own:
// it reports, the parent asserts.
//
// unprivileged: a child running as root first becomes nobody (65534), since
// root ignores permission bits and a read-only directory would not be
// read-only for it; paths it must reach have to be open to others.
ChildReport RunInChild(const std::function<std::string()>& body, bool unprivileged = false);

// The address space this process has mapped now, in bytes (VmSize of
// /proc/self/status), for a child that sets RLIMIT_AS a little above it.
std::uint64_t AddressSpaceBytes();

} // namespace quillon::test
