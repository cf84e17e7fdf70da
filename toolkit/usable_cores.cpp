/*
 * Finds how many cores the process can use by taking the smaller of two counts: the CPUs in its
 * affinity mask and the tightest CPU quota of its cgroups. For the quota, each usable line of
 * /proc/self/cgroup gives a path, which tightestUp walks from that folder up to the mount, reading
 * one folder at a time through v2Cores or v1Cores. A file that cannot be read or parsed turns into
 * nullopt along the way, which means "no limit here" and not an error. Nothing is kept between
 * calls.
 */
#include "toolkit/usable_cores.h"

#include "toolkit/numbers.h"
#include "toolkit/str.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

namespace trimelan {

namespace {

// A cgroup file's first line, or empty when it cannot be read.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<std::int64_t> readInt64(std::string_view text) {
    text = TrimmedBlanks(text);
    // Eighteen characters, a sign included, stay below 10^18, so the multiplication below cannot
    // overflow 64 bits.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    std::size_t i = text.front() == '-' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return text.front() == '-' ? -value : value;
}

// The CPUs the affinity mask allows, in a set large enough for any machine.
unsigned affinityCpus() {
    // The kernel answers EINVAL when its own mask is larger than the set, so the set grows from
    // 1024 to 4096 and on up to 1048576 CPUs; another error ends the search.
    for (std::size_t cpus = 1024; cpus <= (std::size_t{1} << 20); cpus *= 4) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const bool got = sched_getaffinity(0, size, set) == 0;
        const int count = got ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got)
            return static_cast<unsigned>(std::max(count, 1));
        if (errno != EINVAL)
            break;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// The tightest quota of a cgroup and its parents: `read` gives the cores of one folder.
template <typename Read>
std::optional<unsigned> tightestUp(const std::string& root, std::string path, Read read) {
    // For "/a/b" the folders read are root + "/a/b", root + "/a" and the root itself; the empty
    // path ends the loop after its own reading.
    std::optional<unsigned> tightest;
    for (;;) {
        if (const std::optional<unsigned> cores = read(root + path))
            tightest = std::min(tightest.value_or(*cores), *cores);
        if (path.empty() || path == "/")
            return tightest;
        const std::size_t slash = path.find_last_of('/');
        path.resize(slash == std::string::npos ? 0 : slash);
    }
}

std::optional<unsigned> v2Cores(const std::string& dir) {
    return CpuMaxCores(firstLine(dir + "/cpu.max"));
}

std::optional<unsigned> v1Cores(const std::string& dir) {
    // The minus sign must be readable here: a quota of -1 passes readInt64 and becomes "no quota"
    // in QuotaCores.
    const std::optional<std::int64_t> quota = readInt64(firstLine(dir + "/cpu.cfs_quota_us"));
    const std::optional<std::int64_t> period = readInt64(firstLine(dir + "/cpu.cfs_period_us"));
    if (!quota || !period)
        return std::nullopt;
    return QuotaCores(*quota, *period);
}

// The quota of this process's cgroups, from /proc/self/cgroup's "id:controllers:path" lines.
std::optional<unsigned> cgroupCores() {
    std::ifstream in("/proc/self/cgroup");
    std::optional<unsigned> tightest;
    const auto take = [&](std::optional<unsigned> cores) {
        if (cores)
            tightest = std::min(tightest.value_or(*cores), *cores);
    };
    for (std::string line; std::getline(in, line);) {
        // Only the first two colons split the line, so a path may hold colons of its own.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        // An empty controller list, as in "0::/user.slice", marks the v2 hierarchy.
        if (controllers.empty()) {
            take(tightestUp("/sys/fs/cgroup", path, v2Cores));
            continue;
        }
        // The added commas match whole names: "cpu,cpuacct" is accepted, "cpuset" is not.
        if (("," + controllers + ",").find(",cpu,") == std::string::npos)
            continue;
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
            take(tightestUp(mount, path, v1Cores));
    }
    return tightest;
}

}  // namespace

std::optional<unsigned> QuotaCores(std::int64_t quota, std::int64_t period) {
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    // Rounds up: 150000 in 100000 gives 249999 / 100000 = 2.
    const std::int64_t cores = (quota + period - 1) / period;
    return static_cast<unsigned>(std::clamp<std::int64_t>(cores, 1, 1 << 20));
}

std::optional<unsigned> CpuMaxCores(std::string_view text) {
    // TrimmedBlanks removes only character 32, so tabs and line ends go first.
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    text = TrimmedBlanks(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    // "max" is no number, so an unlimited group ends as nullopt.
    const std::optional<std::int64_t> quota = readInt64(text.substr(0, blank));
    const std::optional<std::int64_t> period = readInt64(text.substr(blank + 1));
    if (!quota || !period)
        return std::nullopt;
    return QuotaCores(*quota, *period);
}

unsigned UsableCores() {
    const unsigned cpus = affinityCpus();
    const std::optional<unsigned> quota = cgroupCores();
    return quota ? std::min(cpus, *quota) : cpus;
}

}  // namespace trimelan
