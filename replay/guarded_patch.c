/*
 * Swaps short byte runs in memory, comparing the target with the bytes the patch's state implies
 * and counting mismatches. A patch is out, applied, or applied but suspended, and the two flags
 * together tell which bytes the target should hold. Init must come first, since the other
 * operations on a single patch rely on the length and copies it stores. The registry holds
 * pointers for the bulk operations, which share one suspension depth, so a registered patch must
 * stay alive until it is unregistered.
 */
#include "replay/guarded_patch.h"

#include <string.h>

static GuardedPatch* g_registry[GUARDED_PATCH_MAX_REGISTERED];
static uint32_t g_count;
static uint32_t g_depth; /* suspension depth */

static int valid(const GuardedPatch* p) {
  return p && p->target && p->length >= 1 && p->length <= GUARDED_PATCH_MAX_BYTES;
}

static GuardedPatchResult done(GuardedPatch* p, GuardedPatchResult r) {
  p->last_result = (uint32_t)r;
  return r;
}

static int holds(const GuardedPatch* p, const uint8_t* bytes) { return memcmp(p->target, bytes, p->length) == 0; }

GuardedPatchResult guarded_patch_init(GuardedPatch* p, const char* name, uint8_t* target, uint64_t length,
                                      const uint8_t* expected, const uint8_t* bytes) {
  if (!p) return GUARDED_PATCH_INVALID;
  /* Clearing before the argument checks leaves a refused patch with a null target and length 0, so
     valid() rejects it later. */
  memset(p, 0, sizeof *p);
  if (length < 1 || length > GUARDED_PATCH_MAX_BYTES || !target || !expected || !bytes)
    return done(p, GUARDED_PATCH_INVALID);
  p->name = name ? name : "guarded_patch";
  p->target = target;
  p->length = length;
  memcpy(p->expected, expected, length);
  memcpy(p->patch, bytes, length);
  return done(p, GUARDED_PATCH_OK);
}

GuardedPatchResult guarded_patch_apply(GuardedPatch* p) {
  if (!valid(p)) return p ? done(p, GUARDED_PATCH_INVALID) : GUARDED_PATCH_INVALID;
  /* A suspended patch gets past this test, so it can be put back singly; resume_all then skips it
     because its suspended flag is 0. */
  if (p->applied && !p->suspended) return done(p, GUARDED_PATCH_ALREADY_APPLIED);
  if (!holds(p, p->expected)) {
    p->mismatches++;
    return done(p, GUARDED_PATCH_EXPECTED_MISMATCH);
  }
  memcpy(p->target, p->patch, p->length);
  p->applied = 1;
  p->suspended = 0;
  p->applications++;
  return done(p, GUARDED_PATCH_OK);
}

GuardedPatchResult guarded_patch_revert(GuardedPatch* p) {
  if (!valid(p)) return p ? done(p, GUARDED_PATCH_INVALID) : GUARDED_PATCH_INVALID;
  if (!p->applied || p->suspended) return done(p, GUARDED_PATCH_NOT_APPLIED);
  /* Compared before the copy below overwrites the evidence. The expected bytes go back either way,
     so a patch mismatch result still means the patch is out. */
  const int had_patch = holds(p, p->patch);
  memcpy(p->target, p->expected, p->length);
  p->applied = p->suspended = 0;
  if (!had_patch) {
    p->mismatches++;
    return done(p, GUARDED_PATCH_PATCH_MISMATCH);
  }
  return done(p, GUARDED_PATCH_OK);
}

GuardedPatchResult guarded_patch_verify(GuardedPatch* p) {
  if (!valid(p)) return p ? done(p, GUARDED_PATCH_INVALID) : GUARDED_PATCH_INVALID;
  /* A suspended patch counts as out here, so its target is checked against the expected bytes. */
  const int patched = p->applied && !p->suspended;
  if (!holds(p, patched ? p->patch : p->expected)) {
    p->mismatches++;
    return done(p, patched ? GUARDED_PATCH_PATCH_MISMATCH : GUARDED_PATCH_EXPECTED_MISMATCH);
  }
  return done(p, GUARDED_PATCH_OK);
}

static int find(const GuardedPatch* p) {
  for (uint32_t i = 0; i < g_count; ++i)
    if (g_registry[i] == p) return (int)i;
  return -1;
}

GuardedPatchResult guarded_patch_register(GuardedPatch* p) {
  if (!valid(p)) return GUARDED_PATCH_INVALID;
  if (find(p) >= 0) return GUARDED_PATCH_OK;
  if (g_count >= GUARDED_PATCH_MAX_REGISTERED) return GUARDED_PATCH_REGISTRY_FULL;
  g_registry[g_count++] = p;
  return GUARDED_PATCH_OK;
}

void guarded_patch_unregister(GuardedPatch* p) {
  const int i = find(p);
  if (i < 0) return;
  /* The last entry fills the gap, so order is not kept: removing index 0 of 3 moves entry 2 to
     index 0 and leaves a count of 2. */
  g_registry[i] = g_registry[--g_count];
  g_registry[g_count] = NULL;
}

void guarded_patch_suspend_all(void) {
  /* Only the outermost call touches memory. After two suspends the depth is 2; the first resume
     lowers it to 1 and returns, the second reaches 0 and restores the patches. */
  if (g_depth++ != 0) return;
  for (uint32_t i = 0; i < g_count; ++i) {
    GuardedPatch* p = g_registry[i];
    if (!p->applied || p->suspended) continue;
    if (!holds(p, p->patch)) {
      p->mismatches++;
      p->last_result = GUARDED_PATCH_PATCH_MISMATCH;
    }
    memcpy(p->target, p->expected, p->length);
    /* The applied flag stays set, which is how resume_all knows this patch has to go back in. */
    p->suspended = 1;
  }
}

void guarded_patch_resume_all(void) {
  /* The zero test comes first so that an unmatched resume cannot wrap the unsigned depth. */
  if (g_depth == 0 || --g_depth != 0) return;
  for (uint32_t i = 0; i < g_count; ++i) {
    GuardedPatch* p = g_registry[i];
    if (!p->applied || !p->suspended) continue;
    if (holds(p, p->expected)) {
      memcpy(p->target, p->patch, p->length);
      p->suspended = 0;
      p->last_result = GUARDED_PATCH_OK;
    } else {
      /* The place changed meanwhile: leave it and drop the patch. */
      p->mismatches++;
      p->last_result = GUARDED_PATCH_EXPECTED_MISMATCH;
      p->applied = p->suspended = 0;
    }
  }
}

void guarded_patch_revert_all(void) {
  for (uint32_t i = 0; i < g_count; ++i) {
    GuardedPatch* p = g_registry[i];
    /* Suspended patches already have their expected bytes back, so they need no copy, only the
       flag reset below. */
    if (p->applied && !p->suspended) guarded_patch_revert(p);
  }
  for (uint32_t i = 0; i < g_count; ++i) g_registry[i]->applied = g_registry[i]->suspended = 0;
  /* Dropping the depth ends any open suspension; resumes still owed by callers then do nothing. */
  g_depth = 0;
}

uint32_t guarded_patch_count(void) { return g_count; }

/* An index is good only until the next unregister, which may move entries. */
GuardedPatch* guarded_patch_at(uint32_t index) { return index < g_count ? g_registry[index] : NULL; }

const char* guarded_patch_result_name(int code) {
  switch (code) {
    case GUARDED_PATCH_OK: return "ok";
    case GUARDED_PATCH_ALREADY_APPLIED: return "already-applied";
    case GUARDED_PATCH_NOT_APPLIED: return "not-applied";
    case GUARDED_PATCH_EXPECTED_MISMATCH: return "expected-mismatch";
    case GUARDED_PATCH_PATCH_MISMATCH: return "patch-mismatch";
    case GUARDED_PATCH_INVALID: return "invalid";
    case GUARDED_PATCH_REGISTRY_FULL: return "registry-full";
    default: return "unknown";
  }
}
