/* One card draft's pane of the Memory Card Manager: its file, validity and
 * free blocks, the block map, the saves with their animated icons, drag and
 * drop between the drafts, and the actions on the selected save. It
 * changes only drafts or arms the window's requests. */
#ifndef QUILLON_LAUNCHER_PAGES_CARD_PANE_H
#define QUILLON_LAUNCHER_PAGES_CARD_PANE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "imgui.h"
#include "launcher/record/launcher_model.h"

namespace card_manager_ui {

/* The drag payload "PS1_CARD_SAVE", copied whole. */
struct CardDragRecord {
  int32_t slot;
  uint64_t save_index;
  uint64_t change_counter;
};
extern const char* const kCardDragType;

void draw_card_pane(LauncherModel* model, int32_t slot, ImVec2 size);

/* The icon frame shown at the time (ImGui clock, seconds): period 0.32 s for
 * exactly two frames, else 0.22 s; 0 without frames. */
int icon_frame_index(double time, size_t frames);
/* The block map's cell for the available width, clamped to 2..22. */
float block_cell_size(float available);
/* Lines the buttons of these widths take in the width, packed in order
 * with the spacing between them (a button wider than the width gets the
 * width). */
int button_lines(const std::vector<float>& widths, float available, float spacing);

}  // namespace card_manager_ui

#endif
