/* The segmented tab bar (player, lobby side and game-panel tabs), the
 * gamepad glyph a segment can carry, and the animated octagon backdrop. */
#ifndef QUILLON_LAUNCHER_UI_TABS_H
#define QUILLON_LAUNCHER_UI_TABS_H

#include <stdint.h>

#include "imgui.h"
#include "launcher/ui/widgets.h"

/* Segment indicator kinds. */
enum { TAB_INDICATOR_DOT = 0, TAB_INDICATOR_NONE = 1, TAB_INDICATOR_PAD = 2 };
#define TAB_SEGMENTS_MAX 8

/* Draws up to 8 segments; the clicked segment, else the (stepped)
 * selection. on flags, kinds and dot colours may be null. */
int draw_segmented_tabs(const char* id, int count, int selected, const char* const* labels, const uint8_t* on,
                        const TabStripStyle& style, float width, int per_row, int step, const int32_t* kinds,
                        const ImU32* dot_colours);
/* The columns a bar of this many segments uses: per row at most, falling
 * back to 2 and then 1 when the widest segment does not fit. */
int segmented_tab_columns(int count, int per_row, float widest, float width, float gap);

void draw_pad_icon(ImDrawList* list, ImU32 colour, ImVec2 centre);
/* time: seconds of ImGui's clock. */
void draw_octagon_backdrop(ImDrawList* list, ImVec2 position, ImVec2 size, double time);

#endif
