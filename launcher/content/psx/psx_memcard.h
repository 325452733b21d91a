/* A blank PlayStation memory card: the raw 128 KiB image of a freshly
 * formatted card with no saves, written to a file that must not exist yet. */
#ifndef QUILLON_LAUNCHER_CONTENT_PSX_MEMCARD_H
#define QUILLON_LAUNCHER_CONTENT_PSX_MEMCARD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PSX_MEMCARD_SIZE 131072

/* Fills `image` (PSX_MEMCARD_SIZE bytes) with the formatted card. */
void build_ps1_memory_card(uint8_t* image);

/* 0 when the whole image went into a new file at `path`, -1 otherwise (an
 * existing file is never touched). The image is written through the atomic
 * writer (replay/atomic_file.h) and linked into place, so a failure or an
 * interruption leaves nothing at `path` and a retry can succeed. */
int32_t create_ps1_memory_card(const char* path);

#ifdef __cplusplus
}
#endif

#endif
