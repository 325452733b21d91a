/* Battery saves kept aside for their size: a whole save of another
 * cartridge's SRAM found under the battery save's name is moved to
 * "<save>.<bytes>-bytes" (".1", ".2", ... after it when that name is taken).
 * Finding the newest one of a size lets the cartridge it fits have it back. */
#ifndef QUILLON_RUNTIME_BATTERY_ASIDE_H
#define QUILLON_RUNTIME_BATTERY_ASIDE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The newest regular file of exactly size bytes kept aside from path, its
 * path formed as path's own folder part plus its name; false when none. */
bool battery_aside_newest(const char* path, uint32_t size, char* out, size_t out_size);

#ifdef __cplusplus
}
#endif

#endif
