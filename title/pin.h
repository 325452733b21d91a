/* Pinning of the guest worker and the main thread to different physical
 * cores of one last-level cache group. */
#ifndef QUILLON_TITLE_PIN_H
#define QUILLON_TITLE_PIN_H

#include <sched.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the plan reads the machine; the defaults are the system calls and the
 * sysfs topology files. */
typedef struct PinSystem {
  int (*read_int)(const char* format, int cpu); /* -1 when unreadable */
  int (*get_affinity)(cpu_set_t* set);          /* 0 on success */
  int (*set_affinity)(const cpu_set_t* set);    /* 0 on success */
} PinSystem;

typedef struct PinPlan {
  int computed;
  int available;
  int cores; /* distinct cores of the chosen group */
  cpu_set_t guest;
  cpu_set_t main;
} PinPlan;

/* Replaces the system seam (null restores the defaults) and forgets the plan. */
void pin_system_set(const PinSystem* sys);
/* The plan, computing it on first use. */
const PinPlan* pin_plan(void);
/* Role 1 pins the calling thread to the guest set, any other role to the main
 * set. */
void pin_current_thread(int role);

void cpu_list_format(const cpu_set_t* set, char* out, size_t size);
int sysfs_read_int(const char* format, int cpu);

#define PIN_PACKAGE_FILE "/sys/devices/system/cpu/cpu%d/topology/physical_package_id"
#define PIN_CORE_FILE "/sys/devices/system/cpu/cpu%d/topology/core_id"
#define PIN_L3_FILE "/sys/devices/system/cpu/cpu%d/cache/index3/id"

#ifdef __cplusplus
}
#endif

#endif
