/* The slice frame driver for game variants: a field's worth of master
 * clocks in at most 64 scheduled slices, then the picture drawn line by
 * line while the HDMA tables are walked and the vertical IRQ replayed. On
 * the first field it applies the variant's boot policy (pokes and an entry
 * that replaces the reset vector). */
#ifndef QUILLON_EXEC_VARIANT_DRIVER_H
#define QUILLON_EXEC_VARIANT_DRIVER_H

#include "replay/contract/replay.h"
#include "runtime/exec/contract/game_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The variant's run one frame, render and on-attach. */
void frame_driver_run(void);
void frame_driver_slice_render(void);
/* The next field boots (with the boot policy). */
void frame_driver_run_reset(void);

/* Copies the policy (null: none), keeping at most 8 pokes. */
void frame_driver_set_boot_policy(const BootPolicy* policy);
BootPolicy frame_driver_boot_policy(void);

/* The shared variant record around these functions, its id the name when
 * one is given (else the previous id, "variant" at first). */
const GameOps* variant_ops_build(const char* name);

#ifdef __cplusplus
}
#endif

#endif
