/* Mods and custom content in the launcher's records: the providers by name
 * and a content import's progress. */
#ifndef QUILLON_LAUNCHER_RECORD_MODS_H
#define QUILLON_LAUNCHER_RECORD_MODS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct RecompLauncherCModProvider;
struct LauncherContentProvider;

/* A custom-content import's progress as the content provider reports it. */
typedef struct LauncherContentImportStatus {
  int32_t state; /* 0 idle, 1 importing, 2 finished, 3 failed, 4 waiting for review */
  int32_t progress; /* -1 unknown, else 0..100 */
  char text[256];
  char detail[1024];
} LauncherContentImportStatus;

#ifdef __cplusplus
}
#endif

#endif
