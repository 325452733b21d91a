/* The host's hooks and jobs as the launcher's records hold them: plain hooks,
 * progress reports and the generate and build jobs. */
#ifndef QUILLON_LAUNCHER_RECORD_JOBS_H
#define QUILLON_LAUNCHER_RECORD_JOBS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Hooks whose call form belongs to a host that fills them; this program's
 * host leaves them null. */
typedef void (*LauncherHostHook)(void);
typedef void (*LauncherProgressFn)(void* user, const char* text, float fraction);
/* Generate and build: (image path, output, size, error, size, progress,
 * progress user) -> non-zero on success. */
typedef int32_t (*LauncherJobHook)(const char* image_path, char* output, size_t output_size, char* error,
                                   size_t error_size, LauncherProgressFn progress, void* progress_user);

#ifdef __cplusplus
}
#endif

#endif
