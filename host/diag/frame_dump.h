/* Diagnostic dumps: the per-frame series (JSON record, work RAM, picture) and
 * the safety check of a one-shot state dump's name. */
#ifndef QUILLON_HOST_FRAME_DUMP_H
#define QUILLON_HOST_FRAME_DUMP_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FRAMEDUMP_WRAM_BYTES 131072u

/* Reads QUILLON_FRAMEDUMP_PIXELS/_START/_END, makes the directory (with its
 * missing parents) and turns the series on; false, with a line on stderr
 * naming the folder and the reason, when it cannot be made. The machine
 * calls framedump_wram after every frame. */
bool framedump_start(const char* directory);
void framedump_stop(void);
bool framedump_active(void);
bool framedump_frame_in_range(uint32_t frame);
void framedump_wram(uint32_t frame, const uint8_t* wram);
/* 32-bit top-down BMP of the presented picture (pixel dumps only). */
void framedump_picture(uint32_t frame, const uint32_t* pixels, int32_t pitch, int32_t width,
                       int32_t height);
/* VRAM, CGRAM and a register summary (pixel dumps with
 * QUILLON_FRAMEDUMP_VIDEO=1 only). */
struct Ppu;
void framedump_ppu(uint32_t frame, const struct Ppu* ppu);
bool framedump_pixels_on(void);
const char* framedump_directory(void);

/* A state dump's base name must stay inside its folder: not empty, no "/"
 * and no "..". Prints the refusal when it does not. */
bool state_dump_name_allowed(const char* base_name);

#ifdef __cplusplus
}
#endif

#endif
