/* The saves page's memory cards: the launcher's own card slots (save kind
 * 2) with Browse and New, and the cards a host's memory-card service
 * manages (save kind 3). No state of their own: every change is a model
 * operation. */
#ifndef QUILLON_LAUNCHER_PAGES_MEMCARD_SLOTS_H
#define QUILLON_LAUNCHER_PAGES_MEMCARD_SLOTS_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/model/cards_paks.h"
#include "launcher/record/theme_palette.h"

/* The card picture's height and the blank's width without the picture
 * (its aspect 0.902439). */
constexpr float kCardPictureHeight = 108.0f;
constexpr float kCardBlankWidth = 97.4634f;

/* The memory-card slot section and the host memory-card section. */
void draw_memory_card_section(LauncherModel* model, const LauncherTheme* theme);
void draw_host_card_section(LauncherModel* model, const LauncherTheme* theme);
/* The grid form of the slot section: count card cells (and the Quick Mods
 * cell when the title offers it). */
void draw_memory_card_grid(LauncherModel* model, const LauncherTheme* theme, int count);

/* The compact view of a slot, its wide view, and its Browse / New buttons. */
void draw_card_slot_row(LauncherModel* model, const LauncherTheme* theme, int slot);
void draw_card_slot_wide(LauncherModel* model, const LauncherTheme* theme, int slot);
void memcard_browse_new(LauncherModel* model, const LauncherTheme* theme, int slot, float width, float height);
void draw_host_card_slot(LauncherModel* model, const LauncherTheme* theme, int slot);

/* The grid's columns and cell width for the available width, gap and cells. */
struct MemcardGrid {
  int columns;
  float cell_width;
};
MemcardGrid memcard_grid_layout(float available, float gap, int cells);
/* Used blocks: the set bits among the mask's 15 low bits. */
int card_used_blocks(uint32_t mask);
/* "Card N · used/15". */
void card_tab_label(int slot, uint32_t mask, char* out, size_t size);

#endif
