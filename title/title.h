/* This title's constant descriptor and game operations, and the hooks they
 * name that live in no other title file. */
#ifndef QUILLON_TITLE_TITLE_H
#define QUILLON_TITLE_TITLE_H

#include "host/base/game_descriptor.h"
#include "runtime/exec/contract/game_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const GameDescriptor g_title_descriptor;
extern const GameOps g_title_ops;

/* Comfort settings, then the screen set-up that reads what they exported. */
void title_on_start(void);
/* After a pass's guest fields; the frame-timing record is not used. */
void title_after_frame(const FrameStats* stats);
/* The GPU-layer picture hooks: no layer pictures yet, so both decline and the
 * host shows the PPU's own picture. */
int title_compose_picture(struct ComposeRequest* request);
int title_compose_in_between(struct InBetweenRequest* request);

/* The game operations on the beam frame driver: one guest field; draw the
 * finished field into the PPU's picture; the next field starts from the
 * reset vector (on attach and after every reset). */
void title_run_frame(void);
void title_render_frame(void);
void title_reset_driver(void);

#ifdef __cplusplus
}
#endif

#endif
