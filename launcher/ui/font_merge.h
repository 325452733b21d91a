/* Merging one more font file into the GUI's atlas. */
#ifndef QUILLON_LAUNCHER_UI_FONT_MERGE_H
#define QUILLON_LAUNCHER_UI_FONT_MERGE_H

#include "imgui.h"

/* A face from a regular file through the configuration (its name kept
 * from the configuration); null for a null or empty path, a file that is
 * missing, not regular, under 101 bytes, over 64 MiB or no face. */
ImFont* qvx_add_font_file(const char* path, float size_pixels, const ImFontConfig& config);

/* Nothing for null ranges or a face qvx_add_font_file does not add;
 * otherwise merged into the last font with pixel snapping. The face
 * supplies only its ranges (glyphs outside them are excluded, so an earlier
 * face keeps precedence as far as the exclusion list reaches) and never the
 * colour-emoji code points. Oversampling and the rasteriser density follow
 * the display, so neither is asked for. */
void qvx_merge_font_file(const char* path, const ImWchar* ranges, float size_pixels);

/* The exclusion list for a face limited to ranges (pairs, 0-terminated):
 * every code point outside them, or only the colour-emoji code points when
 * that takes more pairs than the atlas accepts. Written into out (room for
 * 65 values). */
void qvx_glyph_exclusions(const ImWchar* ranges, ImWchar out[65]);

#endif
