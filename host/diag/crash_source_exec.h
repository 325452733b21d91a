/* Fills the crash report's runtime facts from the execution core: the live
 * CPU, the shadow stack, the function running last, work RAM, the frame and
 * main-cycle counters and the core's own report sections. */
#ifndef QUILLON_HOST_CRASH_SOURCE_EXEC_H
#define QUILLON_HOST_CRASH_SOURCE_EXEC_H

#include "host/base/host_log.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every member but the execution share, which the machine's owner adds. */
void host_crash_source_exec(HostCrashSource* out);

#ifdef __cplusplus
}
#endif

#endif
