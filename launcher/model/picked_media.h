/* The model operations that take a picked path for a disc slot or a
 * native save import. The save-import provider's table is not part of
 * this build yet: no source describes itself, and a chosen save is only
 * recorded for the preview. */
#ifndef QUILLON_LAUNCHER_MODEL_PICKED_MEDIA_H
#define QUILLON_LAUNCHER_MODEL_PICKED_MEDIA_H

#include <stdbool.h>
#include <stdint.h>

#include "launcher/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A native save source as the host's save-import provider describes it. */
typedef struct SaveImportInfo {
  int32_t kind; /* 0..3 */
  char text[256];
  char suggested_path[1024];
  const char* const* patterns;
  int32_t pattern_count;
  const char* filter_label;
} SaveImportInfo;

bool launcher_get_save_import_info(const LauncherModel* model, int index, SaveImportInfo* info);
/* Ignored while a preparation runs; a path of 1,024 characters or more is
 * refused with "The save path is too long."; otherwise the path waits for
 * the preview. */
void launcher_preview_save_import(LauncherModel* model, int index, const char* path);
/* The slot's chosen disc (cut to 1,023 characters; empty falls back to the
 * host's default), or an SBI file attached to it through the host's hook;
 * the selected slot's disc becomes the game image. */
void launcher_set_disc_path(LauncherModel* model, int slot, const char* path);

#ifdef __cplusplus
}
#endif

#endif
