/*
 * Splits the CPUs this process may use between the guest worker and the main thread. The first
 * request for the plan reads the affinity mask and topology files, picks the L3 group with the
 * most distinct cores, and gives the guest one CPU and the main thread the group's other cores.
 * The plan stays in g_plan until the system seam is replaced, and each pinning call applies one of
 * its two sets to the calling thread.
 */
#include "title/pin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int sys_get_affinity(cpu_set_t* set) { return sched_getaffinity(0, sizeof *set, set); }
int sys_set_affinity(const cpu_set_t* set) { return sched_setaffinity(0, sizeof *set, set); }

const PinSystem kDefaultSystem = {sysfs_read_int, sys_get_affinity, sys_set_affinity};
PinSystem g_sys = kDefaultSystem;
PinPlan g_plan;

struct CpuInfo {
  int cpu;
  long core_key;
  long group_key;
};

void compute(PinPlan* plan) {
  // Set before any early return, so an opt-out, a failed mask read or too few cores is decided
  // once and not retried; available then stays 0.
  plan->computed = 1;
  const char* env = std::getenv("VHLW_PIN");
  if (env && env[0] == '0') {
    std::fprintf(stderr, "[vhlw threads] VHLW_PIN=0: threads not pinned\n");
    return;
  }
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (g_sys.get_affinity(&mask) != 0) return;

  std::vector<CpuInfo> cpus;
  for (int cpu = 0; cpu < 256; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) continue;
    long package = g_sys.read_int(PIN_PACKAGE_FILE, cpu);
    if (package < 0) package = 0;
    long core = g_sys.read_int(PIN_CORE_FILE, cpu);
    long l3 = g_sys.read_int(PIN_L3_FILE, cpu);
    // The package goes into the high bits because core ids can repeat between packages: package 1,
    // core 3 gives 65539. A CPU with an unreadable core id is keyed by its own number, and one
    // with an unreadable L3 id is grouped by package.
    cpus.push_back({cpu, core < 0 ? cpu : (package << 16) + core,
                    l3 < 0 ? package : (package << 16) + l3});
  }

  std::vector<long> groups;
  for (const CpuInfo& c : cpus) {
    bool seen = false;
    for (long g : groups) seen = seen || g == c.group_key;
    if (!seen) groups.push_back(c.group_key);
  }
  long best_group = 0;
  int best = 0;
  for (long g : groups) {
    std::vector<long> cores;
    for (const CpuInfo& c : cpus) {
      if (c.group_key != g) continue;
      bool seen = false;
      for (long k : cores) seen = seen || k == c.core_key;
      if (!seen) cores.push_back(c.core_key);
    }
    // Strictly greater, so on a tie the group met first wins.
    if ((int)cores.size() > best) {
      best = (int)cores.size();
      best_group = g;
    }
  }
  if (best < 2) {
    std::fprintf(stderr, "[vhlw threads] fewer than 2 cores available: threads not pinned\n");
    return;
  }

  CPU_ZERO(&plan->guest);
  CPU_ZERO(&plan->main);
  bool have_first = false, have_guest = false;
  long first_core = 0, guest_core = 0;
  for (const CpuInfo& c : cpus) {
    if (c.group_key != best_group) continue;
    if (!have_first) {
      have_first = true;
      first_core = c.core_key;
    } else if (!have_guest && c.core_key != first_core) {
      have_guest = true;
      guest_core = c.core_key;
      CPU_SET(c.cpu, &plan->guest);
    }
  }
  // Leaves out the guest's whole core, not just its CPU. With sibling pairs 0/4, 1/5, 2/6 and 3/7
  // the guest gets CPU 1, main gets 0, 2, 3, 4, 6 and 7, and CPU 5 stays idle.
  for (const CpuInfo& c : cpus)
    if (c.group_key == best_group && c.core_key != guest_core) CPU_SET(c.cpu, &plan->main);

  plan->available = 1;
  plan->cores = best;
  char guest_text[64], main_text[1024];
  cpu_list_format(&plan->guest, guest_text, sizeof guest_text);
  cpu_list_format(&plan->main, main_text, sizeof main_text);
  std::fprintf(stderr,
               "[vhlw threads] guest on CPU %s, main on CPUs %s (same L3, %d cores; VHLW_PIN=0 "
               "turns this off)\n",
               guest_text, main_text, best);
}

}  // namespace

extern "C" {

int sysfs_read_int(const char* format, int cpu) {
  char path[256];
  std::snprintf(path, sizeof path, format, cpu);
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  int value = -1;
  if (std::fscanf(f, "%d", &value) != 1) value = -1;
  std::fclose(f);
  return value;
}

void cpu_list_format(const cpu_set_t* set, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  size_t used = 0;
  for (int cpu = 0; cpu < 256; ++cpu) {
    if (!CPU_ISSET(cpu, set)) continue;
    // The longest entry, ",255" with its terminator, needs 5 bytes, so no number is cut in half; a
    // short buffer just ends the list early.
    if (size - used < 9) break;
    int n = std::snprintf(out + used, size - used, used ? ",%d" : "%d", cpu);
    if (n < 0) break;
    used += (size_t)n;
  }
}

void pin_system_set(const PinSystem* sys) {
  g_sys = sys ? *sys : kDefaultSystem;
  // Clearing computed makes the next pin_plan call work the plan out again through the new
  // functions.
  std::memset(&g_plan, 0, sizeof g_plan);
}

const PinPlan* pin_plan(void) {
  if (!g_plan.computed) compute(&g_plan);
  return &g_plan;
}

void pin_current_thread(int role) {
  const PinPlan* plan = pin_plan();
  if (!plan->available) return;
  if (g_sys.set_affinity(role == 1 ? &plan->guest : &plan->main) != 0)
    std::fprintf(stderr, "[vhlw threads] could not pin the %s thread\n",
                 role == 1 ? "guest" : "main");
}

}  // extern "C"
