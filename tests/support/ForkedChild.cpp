/*
 * Runs a function in a forked child and carries its text back over a pipe, together with how far
 * resident memory rose while it ran. The child sends a decimal number, a newline and then the
 * text; the parent reads to end of file, reaps the child and only then judges its exit status. A
 * report starts out as Died, so a failed pipe or fork reads as Died too.
 */
#include "support/ForkedChild.h"

#include <cerrno>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::test {

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 77;

bool DropPrivileges() {
    if (geteuid() != 0) {
        return true;
    }
    // The user goes last: once setuid has given up root, the two group calls would be refused.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), -1 when absent.
std::int64_t StatusKiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Starts a new high-water mark of resident memory at the current size.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

void WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    // write may accept only part of the text, so the rest is offered again until none is left or
    // an error ends it.
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

ChildReport RunInChild(const std::function<std::string()>& body, bool unprivileged) {
    ChildReport report;
    int fds[2];
    if (pipe(fds) != 0) {
        return report;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return report;
    }
    if (pid == 0) {
        close(fds[0]);
        if (unprivileged && !DropPrivileges()) {
            _exit(kCannotDrop);
        }
        // Taken after the reset, so that the memory inherited from the parent counts as the
        // baseline and not as growth.
        const std::int64_t before = ResetPeak() ? StatusKiB("VmRSS") : -1;
        const std::string text = body();
        const std::int64_t peak = before >= 0 ? StatusKiB("VmHWM") : -1;
        // The growth goes first, on a line of its own.
        WriteAll(fds[1], std::to_string(peak >= 0 ? peak - before : -1) + "\n" + text);
        close(fds[1]);
        // Unlike exit, _exit runs no atexit handlers and does not flush stdio buffers copied from
        // the parent, whose contents could otherwise appear twice.
        _exit(0);
    }
    // While the parent holds its own copy of the write end, read would never report end of file.
    close(fds[1]);
    std::string received;
    char buffer[4096];
    // The pipe is drained before waitpid: a child with more text than the pipe holds blocks in
    // write and could not exit while the parent waited.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) {
        report.end = ChildReport::End::CannotDropPrivileges;
        return report;
    }
    if (WIFSIGNALED(status)) {
        report.signal = WTERMSIG(status);
    }
    // Only the first newline separates, so the text may contain more of them.
    const std::size_t newline = received.find('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || newline == std::string::npos) {
        return report;
    }
    report.end = ChildReport::End::Returned;
    report.peakGrowthKiB = std::stoll(received.substr(0, newline));
    report.text = received.substr(newline + 1);
    return report;
}

std::uint64_t AddressSpaceBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return static_cast<std::uint64_t>(std::stoll(line.substr(7))) * 1024;
        }
    }
    return 0;
}

} // namespace quillon::test
