/* keybinds.ini's one writer: the text of the file and its publication, for
 * the host's table (the default file of a first start) and for the
 * launcher's copy (every rebind). Either table reads back what it wrote
 * and what the other wrote. */
#ifndef QUILLON_HOST_BASE_KEYBINDS_FILE_H
#define QUILLON_HOST_BASE_KEYBINDS_FILE_H

#include <stdint.h>

#ifdef __cplusplus
#include <string>
extern "C" {
#endif

#define KEYBINDS_FILE_KEYS 12
#define KEYBINDS_FILE_PLAYERS 8

/* The twelve key names in the file's order (a, b, x, y, l, r, start,
 * select, up, down, left, right); "?" outside 0..11. */
const char* keybinds_file_key_name(int key_index);

/* Writes the file at path from eight players' twelve codes. A missing or
 * empty file gets the header, [player1] and [player2], then the sections of
 * players 3 to 8 that extra_mask marks (bit 0 = player 3) or that bind at
 * least one key. The user's file keeps every line, comment, byte-order mark
 * and line end: only a bind that differs from its line (or, for a key the
 * file lacks, from the default) is written, in the file's line end; with no
 * such bind the file is not written. Whole or not at all; a linked file stays a link and the text goes to its
 * target, with the target's permissions. "[Keybinds] Wrote %s" on stdout
 * once it is there, else the reason on stderr. 1 when written. */
int keybinds_file_write(const char* path, const int32_t (*binds)[KEYBINDS_FILE_KEYS], uint32_t extra_mask);

#ifdef __cplusplus
}

/* The text keybinds_file_write publishes. */
std::string keybinds_file_text(const int32_t (*binds)[KEYBINDS_FILE_KEYS], uint32_t extra_mask);
#endif

#endif
