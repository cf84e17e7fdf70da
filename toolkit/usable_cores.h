// How many cores this process may really use: the CPUs of its affinity mask, fewer when a
// cgroup's CPU quota allows less time than that. A batch sizes its pool of workers by it, so
// that a process confined to two cores (taskset, a container's quota) starts two workers, not
// one per core of the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trimelan {

// The cores that a quota of `quota` microseconds in every `period` gives, rounded up, at least
// one; nullopt for no quota (a quota or period that is not positive).
std::optional<unsigned> QuotaCores(std::int64_t quota, std::int64_t period);
// The same from the text of a cgroup v2 "cpu.max" file ("max 100000", "150000 100000").
std::optional<unsigned> CpuMaxCores(std::string_view text);

// The CPUs of the affinity mask, no more than the tightest CPU quota of this process's cgroups
// (v2 and v1, the cgroup and its parents); at least one. Read anew at every call.
unsigned UsableCores();

}  // namespace trimelan
