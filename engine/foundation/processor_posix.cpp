#include "engine/foundation/processor.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace vx {

namespace {

struct processor_counts {
	uint32_t cores = 1;
	uint32_t threads = 1;
};

bool read_topology_value(int cpu, const char *field, long &value) {
	char path[128];
	std::snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu%d/topology/%s", cpu, field);
	FILE *file = std::fopen(path, "r");
	if (!file)
		return false;
	const bool read = std::fscanf(file, "%ld", &value) == 1;
	std::fclose(file);
	return read;
}

processor_counts read_processor_counts() {
	processor_counts counts;
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (sched_getaffinity(getpid(), sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
		counts.threads = static_cast<uint32_t>(CPU_COUNT(&allowed));
		// A core is one (package, core) pair; without topology every thread counts as a core.
		std::set<std::pair<long, long>> cores;
		bool topology = true;
		for (int cpu = 0; cpu < CPU_SETSIZE && topology; ++cpu) {
			if (!CPU_ISSET(cpu, &allowed))
				continue;
			long package = 0, core = 0;
			topology =
			    read_topology_value(cpu, "physical_package_id", package) && read_topology_value(cpu, "core_id", core);
			cores.insert({package, core});
		}
		counts.cores = topology ? static_cast<uint32_t>(cores.size()) : counts.threads;
	}
	debug(format("Core count: %1, HW thread count: %2").arg(counts.cores).arg(counts.threads).c_str());
	return counts;
}

const processor_counts &get_processor_counts() {
	static const processor_counts counts = read_processor_counts();
	return counts;
}

} // namespace

uint32_t get_system_core_count() { return get_processor_counts().cores; }
uint32_t get_system_thread_count() { return get_processor_counts().threads; }

bool SetProcessPriority(unsigned int index) {
	static const int nice_values[] = {19, 10, 0, -5, -10, -20};
	if (index >= sizeof(nice_values) / sizeof(nice_values[0]))
		return false;
	// A nice value belongs to each thread here, not to the process: every thread gets it (threads
	// started later inherit it from their creator).
	DIR *threads = opendir("/proc/self/task");
	if (!threads)
		return setpriority(PRIO_PROCESS, 0, nice_values[index]) == 0;
	bool all = true;
	while (const dirent *entry = readdir(threads)) {
		char *end = nullptr;
		const long id = std::strtol(entry->d_name, &end, 10);
		if (id <= 0 || *end)
			continue;
		// A thread that has ended meanwhile is not a failure.
		if (setpriority(PRIO_PROCESS, id_t(id), nice_values[index]) != 0 && errno != ESRCH)
			all = false;
	}
	closedir(threads);
	return all;
}

bool BeginTimerPeriod() { return true; }
bool EndTimerPeriod() { return true; }

} // namespace vx
