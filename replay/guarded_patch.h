/* Guarded byte patches: up to 256 bytes replaced at a fixed place in memory
 * only while it holds the bytes the patch expects, and put back on demand.
 * A process-global registry of up to 64 patches can take them all out for a
 * while (nestable suspend/resume), put them back, or revert them for good.
 * Every operation answers a GuardedPatchResult, also kept as the patch's
 * last result. No locking: one thread uses them. */
#ifndef QUILLON_REPLAY_GUARDED_PATCH_H
#define QUILLON_REPLAY_GUARDED_PATCH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GUARDED_PATCH_MAX_BYTES 256
#define GUARDED_PATCH_MAX_REGISTERED 64

typedef enum GuardedPatchResult {
  GUARDED_PATCH_OK = 0,
  GUARDED_PATCH_ALREADY_APPLIED = 1,
  GUARDED_PATCH_NOT_APPLIED = 2,
  GUARDED_PATCH_EXPECTED_MISMATCH = 3,
  GUARDED_PATCH_PATCH_MISMATCH = 4,
  GUARDED_PATCH_INVALID = 5,
  GUARDED_PATCH_REGISTRY_FULL = 6
} GuardedPatchResult;

/* Owned by the caller; the registry keeps only pointers. */
typedef struct GuardedPatch {
  const char* name; /* "guarded_patch" when none is given; not copied */
  uint8_t* target;
  uint64_t length; /* 1..256 */
  uint8_t expected[GUARDED_PATCH_MAX_BYTES];
  uint8_t patch[GUARDED_PATCH_MAX_BYTES];
  uint32_t applied;
  uint32_t suspended; /* applied, with the expected bytes back for a while */
  uint32_t applications;
  uint32_t mismatches;
  uint32_t last_result;
} GuardedPatch;

GuardedPatchResult guarded_patch_init(GuardedPatch* patch, const char* name, uint8_t* target, uint64_t length,
                                      const uint8_t* expected, const uint8_t* bytes);
GuardedPatchResult guarded_patch_apply(GuardedPatch* patch);
GuardedPatchResult guarded_patch_revert(GuardedPatch* patch);
GuardedPatchResult guarded_patch_verify(GuardedPatch* patch);

GuardedPatchResult guarded_patch_register(GuardedPatch* patch);
void guarded_patch_unregister(GuardedPatch* patch);
void guarded_patch_suspend_all(void);
void guarded_patch_resume_all(void);
void guarded_patch_revert_all(void);
uint32_t guarded_patch_count(void);
GuardedPatch* guarded_patch_at(uint32_t index);

const char* guarded_patch_result_name(int code);

#ifdef __cplusplus
}
#endif

#endif
