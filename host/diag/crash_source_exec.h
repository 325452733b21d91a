/* Fills the crash report's runtime facts from the execution core: the live
 * CPU, the shadow stack, the function running last and work RAM. */
#ifndef QUILLON_HOST_CRASH_SOURCE_EXEC_H
#define QUILLON_HOST_CRASH_SOURCE_EXEC_H

#include "host/base/host_log.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The execution core's members; the frame counter, the main-cycle counter
 * and the other report sections stay empty until their owners fill them. */
void host_crash_source_exec(HostCrashSource* out);

#ifdef __cplusplus
}
#endif

#endif
