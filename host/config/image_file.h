/* Reading the chosen game image whole, with the reason when it cannot be
 * used: the system's error text, "a directory", "not a regular file",
 * "empty file", "too small: N bytes", "too large: N bytes (...)" or "a ZIP
 * archive, not a game image; ..." (any archive kind the identification
 * names); and a save folder of its own for a host that runs many images. */
#ifndef QUILLON_HOST_IMAGE_FILE_H
#define QUILLON_HOST_IMAGE_FILE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The cartridge loader refuses a shorter image (snes_load's first check). */
#define HOST_IMAGE_MIN_BYTES 32768u
/* The largest cartridge the loader maps; checked before anything is read. */
#define HOST_IMAGE_MAX_BYTES 0x4000000u

/* The reader's rule on a file's size, which the launcher applies before it
 * reads anything: false with the reason ("empty file", "too small: N
 * bytes", "too large: N bytes (...)") for a size no image has. */
bool host_image_size_fits(uint64_t size, char* reason, size_t reason_size);

/* On success *bytes is a malloc'd copy of the file (free it) and *size its
 * length. On failure both are cleared and reason holds why. */
bool host_image_read(const char* path, uint8_t** bytes, uint64_t* size, char* reason, size_t reason_size);

/* The save folder of one image inside base: base, '/' and the image's file
 * name without its extension (so a headered .smc and a .sfc of one name
 * share it), or the first 16 hexadecimal digits of the image's SHA-256 when
 * the name is empty, longer than 64 bytes, begins with '.', or holds a
 * control character or a backslash; so too when it holds a character that
 * exFAT, FAT or NTFS refuse (: ? * " < > |), ends in a space or a dot, or
 * is a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, alone or before a
 * dot), unless a folder of that name is already in base; and when the disk
 * refuses to make a folder of that name in base, for whatever reason. False
 * when the result does not fit. */
bool host_image_save_folder(const char* base, const char* image_path, const uint8_t* bytes, uint64_t size,
                            char* out, size_t out_size);

#ifdef __cplusplus
}
#endif

#endif
