/*
 * Keeps one static hook record that the setters fill in member by member before handing its
 * address to ppu_set_title_hooks. Members start out null, so the setters can run in any order.
 */
#include "title/title_hooks.h"

/* Zero-initialised and trivially destructible: exit handlers may still reach
 * it after the program's objects are gone. */
static PpuTitleHooks g_record;

/* The address stays the same for the whole run, so a held pointer also sees later changes. */
const PpuTitleHooks* title_hooks(void) { return &g_record; }

void title_hooks_set_line(TitleLineHookFn fn) {
  g_record.line_hook = fn;
  ppu_set_title_hooks(&g_record);
}

void title_hooks_set_xlate_vram(void (*fn)(uint16_t word_address)) {
  g_record.xlate_note_vram_write = fn;
  ppu_set_title_hooks(&g_record);
}

void title_hooks_set_ws(int (*has_source)(int slot),
                        uint16_t (*fetch_columns)(int slot, int column, int map_row, int hscroll,
                                                  uint16_t entry_address, uint16_t entry),
                        void (*observe_vram)(uint16_t word_address, uint16_t value)) {
  /* The three members are replaced together: passing null for one removes it even if an earlier
     call set it. */
  g_record.ws_scene_has_source = has_source;
  g_record.ws_fetch_columns = fetch_columns;
  g_record.ws_observe_vram = observe_vram;
  ppu_set_title_hooks(&g_record);
}

void title_hooks_set_ws_origins(int32_t (*origin_x)(int slot), int32_t (*origin_y)(int slot),
                                int32_t (*base_y)(int slot)) {
  g_record.ws_scene_origin_x = origin_x;
  g_record.ws_scene_origin_y = origin_y;
  g_record.ws_scene_base_y = base_y;
  ppu_set_title_hooks(&g_record);
}
