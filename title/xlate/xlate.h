/* Translation tables: a text file that replaces the game's text and tile
 * data in the cartridge ROM image, work RAM and VRAM for a chosen language
 * with a chain of fallback languages. Nothing in this program loads a table,
 * so the layer stays inactive; the entries below are its whole interface.
 *
 * Every entry works on the one state of the layer, without a lock: the
 * caller of xlate_apply keeps it from running while the guest runs. Nothing
 * here prints. */
#ifndef QUILLON_TITLE_XLATE_XLATE_H
#define QUILLON_TITLE_XLATE_XLATE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the table at path with the language selected (null or empty: "off").
 * Everything loaded before is dropped first. True when the file was read to
 * its end, which makes the layer active; otherwise xlate_last_error says why
 * and the records read so far stay visible in the status reply. */
bool xlate_load_table(const char* path, const char* language);

/* Writes the translations of the selected language into the machine's ROM
 * image (after a load or a change of language), work RAM (every pass) and
 * VRAM (after VRAM writes). Does nothing while the layer is inactive. */
void xlate_apply(void);

/* The PPU's VRAM-write hook: marks VRAM for the next pass while active.
 * Installed in the title's PPU hooks only while the layer is active. */
void xlate_note_vram_write(uint16_t word_address);

/* Back to the state of a fresh start: no table, "off", counters 0. */
void xlate_reset(void);

/* Selects a language (null or empty: "off") for the next pass. */
void xlate_set_language(const char* language);

/* The selected language, or "off" while inactive, cut to size - 1 bytes
 * and terminated; nothing for a null buffer or a size of 0 or less. */
void xlate_get_language(char* buffer, int size);

/* The last load or text-encoding error; valid until the state changes. */
const char* xlate_last_error(void);

/* Runs one JSON command ("stats" only; null means "stats") into the reply
 * as snprintf would; returns the reply's full length, 0 without a buffer. */
int xlate_command(const char* command, char* reply, int reply_size);

#ifdef __cplusplus
}
#endif

#endif
