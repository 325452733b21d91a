/* Merging one more font file into the GUI's atlas. */
#ifndef QUILLON_LAUNCHER_UI_FONT_MERGE_H
#define QUILLON_LAUNCHER_UI_FONT_MERGE_H

/* Nothing for a null or empty path or a file that does not open; otherwise
 * merged into the last font with pixel snapping. The rasteriser density
 * follows the display's framebuffer scale, so it is not asked for. */
void qvx_merge_font_file(const char* path, float size_pixels);

#endif
