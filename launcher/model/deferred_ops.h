/* Model operations that belong to modules not built yet (peripherals).
 * Initialisation and identification call them
 * under their own names; until their modules land they change nothing. */
#ifndef QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H
#define QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H

#include "launcher/record/launcher_model.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/save_import.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The launch gate's test of that module: until it lands nothing blocks. */
bool launcher_peripherals_ready(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
