/* The one record of the title's PPU hooks. Each title module sets its own
 * member and re-installs the whole record, so installing or removing one
 * hook never clears another. */
#ifndef QUILLON_TITLE_TITLE_HOOKS_H
#define QUILLON_TITLE_TITLE_HOOKS_H

#include "runtime/console/ppu/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*TitleLineHookFn)(Ppu* ppu, int line, int draw, int event);

/* The record as installed (never null). */
const PpuTitleHooks* title_hooks(void);
/* Sets the per-line hook (null removes it) and re-installs the record. */
void title_hooks_set_line(TitleLineHookFn fn);
/* Sets the VRAM-write notes of the translation tables (null removes it). */
void title_hooks_set_xlate_vram(void (*fn)(uint16_t word_address));
/* Sets the widescreen world-map members (null removes each). */
void title_hooks_set_ws(int (*has_source)(int slot),
                        uint16_t (*fetch_columns)(int slot, int column, int map_row, int hscroll,
                                                  uint16_t entry_address, uint16_t entry),
                        void (*observe_vram)(uint16_t word_address, uint16_t value));
/* Sets the widescreen origin getters of the 16 x 16-tile renderer. */
void title_hooks_set_ws_origins(int32_t (*origin_x)(int slot), int32_t (*origin_y)(int slot),
                                int32_t (*base_y)(int slot));

#ifdef __cplusplus
}
#endif

#endif
