/* Choosing the game image (command line, rom.cfg, a graphical file chooser)
 * and deciding whether it is the dump the title was built for (through the
 * identification of host/base/image_id.h). */
#ifndef QUILLON_HOST_ROM_ID_H
#define QUILLON_HOST_ROM_ID_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "host/base/game_descriptor.h"
#include "host/base/image_id.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RomCheck {
  const char* expected_sha256; /* null or empty: no check */
  const KnownRomEntry* known;
  int32_t known_count;
  const char* game_name; /* null or empty shows "This game" */
  const char* note;      /* appended to long messages */
} RomCheck;

typedef bool (*RomValidator)(const char* path, bool forced, void* context);

bool rom_choose(int argc, char** argv, char* buf, size_t size, RomValidator validator, void* context);
bool rom_choose_with_known(int argc, char** argv, char* buf, size_t size, const RomCheck* check);
/* rom_choose_with_known without writing rom.cfg: start-up remembers the
 * path once the image has loaded, so a path that fails is never kept. */
bool rom_choose_for_load(int argc, char** argv, char* buf, size_t size, const RomCheck* check);
/* rom.cfg beside the executable; false (nothing read or written) when the
 * executable's folder is unknown. */
bool rom_cfg_read(char* buf, size_t size);
/* The first line of a cfg file without its trailing CR and LF; false when
 * the file does not open, or the line is empty or longer than the buffer
 * holds (never taken cut). */
bool rom_cfg_read_file(const char* path, char* buf, size_t size);
/* Written whole through the atomic file writer, so a reader never sees a
 * half-written rom.cfg. */
bool rom_cfg_write(const char* path);
/* One line "text\n" into the file at path, the same way; false for an empty
 * text. */
bool rom_cfg_write_file(const char* path, const char* text);
/* Whether the one line holds the image path whole: no line break in it and
 * no carriage return at its end, which the reader drops. */
bool rom_cfg_holds(const char* image_path);
/* rom_cfg_write_file for one image path; a path the line cannot hold whole
 * is refused (the file is left as it was) with the not-remembered line. */
bool rom_cfg_write_path(const char* path, const char* image_path);
bool rom_file_chooser(char* buf, size_t size);

/* Further validators for rom_choose (this program calls none of them).
 * Contexts: a uint32_t expected CRC-32 (0: no check); 32 bytes of expected
 * SHA-256; a RomDigestTable. */
bool rom_validate_crc32(const char* path, bool forced, void* expected_crc32);
bool rom_validate_sha256(const char* path, bool forced, void* expected_sha256);
typedef struct RomDigestTable {
  const uint8_t (*digests)[32];
  int32_t count;
} RomDigestTable;
bool rom_validate_sha256_table(const char* path, bool forced, void* table);

/* The known-image table of start-up: the descriptor's list plus, when
 * expected_sha256 is 64 characters and not yet listed, the title's own dump.
 * Free with known_images_free. */
KnownRomEntry* known_images_build(const GameDescriptor* desc, int32_t* count_out);
void known_images_free(KnownRomEntry* table, int32_t count);
/* Both texts must parse: 64 and 8 hexadecimal digits. */
bool parse_expected_digests(const char* sha256_text, const char* crc32_text, uint8_t sha256_out[32],
                            uint32_t* crc32_out);

#ifdef __cplusplus
}
#endif

#endif
