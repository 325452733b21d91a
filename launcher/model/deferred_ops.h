/* The peripherals' launch test. The host lists no peripheral rows, so
 * there is nothing to check and it always passes. */
#ifndef QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H
#define QUILLON_LAUNCHER_MODEL_DEFERRED_OPS_H

#include "launcher/record/launcher_model.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/save_import.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The launch gate's test of the peripheral rows: true, none are listed. */
bool launcher_peripherals_ready(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
