/* Patch files for the game image: IPS, IPS32 and BPS. Two appliers read the
 * same formats and differ in what they accept and how they answer:
 * - the runtime applier (rom_patch_apply) takes IPS and BPS under a size
 *   limit and answers with a RomPatchResult;
 * - the launcher applier (apply_patch, apply_ips_patch, apply_bps_patch)
 *   also takes IPS32, makes nothing larger than a cartridge can be
 *   (PATCH_TARGET_LIMIT) and answers only true or false.
 * Both leave the source alone and hand back a new heap image that the
 * caller frees. */
#ifndef QUILLON_REPLAY_PATCH_H
#define QUILLON_REPLAY_PATCH_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum RomPatchResult {
  ROM_PATCH_OK = 0,
  ROM_PATCH_INVALID = 1,      /* not a valid IPS or BPS file */
  ROM_PATCH_WRONG_SOURCE = 2, /* made for another source image */
  ROM_PATCH_BAD_RESULT = 3,   /* the result fails its own checksum */
  ROM_PATCH_TOO_LARGE = 4,    /* the result exceeds the size limit */
  ROM_PATCH_NO_MEMORY = 5
} RomPatchResult;

#define ROM_PATCH_VARIANT_LIMIT (16u * 1024u * 1024u)

RomPatchResult rom_patch_apply(const uint8_t* source, size_t source_length, const uint8_t* patch,
                               size_t patch_length, size_t size_limit, uint8_t** out_image, size_t* out_length);
const char* rom_patch_result_name(int code);
/* 1 IPS (8 bytes or more from "PATCH"), 2 BPS (16 or more from "BPS1"), else 0. */
int rom_patch_kind(const uint8_t* patch, size_t length);

/* 1 "PATCH", 2 "IPS32" (5 bytes or more), 3 "BPS1" (4 or more), else 0. */
int patch_kind(const uint8_t* patch, size_t length);
/* The largest image the launcher applier makes: the largest the cartridge
 * loader takes (64 MiB, the host's image reader holds it to the same), with
 * a copier header. A larger result is refused before anything is
 * allocated. */
#define PATCH_TARGET_LIMIT ((uint64_t)0x4000000u + 512u)
/* The length of the image the launcher applier would make of a source of
 * source_length bytes, read from the patch without making it: a BPS
 * patch's declared target size; for IPS and IPS32 the source length or the
 * furthest end of a record when that is larger. False when the patch is not
 * one the launcher applier reads, or its records are cut short. */
bool patch_target_length(size_t source_length, const uint8_t* patch, size_t patch_length, uint64_t* length);
bool apply_ips_patch(const uint8_t* source, size_t source_length, const uint8_t* patch, size_t patch_length,
                     uint8_t** out_image, size_t* out_length);
bool apply_bps_patch(const uint8_t* source, size_t source_length, const uint8_t* patch, size_t patch_length,
                     uint8_t** out_image, size_t* out_length);
bool apply_patch(const uint8_t* source, size_t source_length, const uint8_t* patch, size_t patch_length,
                 uint8_t** out_image, size_t* out_length);

#ifdef __cplusplus
}
#endif

#endif
