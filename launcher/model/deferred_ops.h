/* Model operations that belong to modules not built yet (content import,
 * peripherals).
 * Initialisation and identification call them
 * under their own names; until their modules land they change nothing. */
#ifndef QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H
#define QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H

#include "launcher/launcher_model.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"

#ifdef __cplusplus
extern "C" {
#endif

void launcher_poll_content_import(LauncherModel* model);
/* The launch gate's tests of those modules: until they land nothing blocks. */
bool launcher_content_import_busy(const LauncherModel* model);
bool launcher_peripherals_ready(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
