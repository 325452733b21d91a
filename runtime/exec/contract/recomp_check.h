/* The check of every generated function against the loaded image. The
 * listings behind most functions are reconstructed, so some bytes may differ
 * from the user's image; a function whose embodied bytes differ is marked
 * off and its entry hands over to the interpreter at its own PC, whoever
 * calls it, so a wrong reconstruction costs speed, never correctness. */
#ifndef QUILLON_EXEC_RECOMP_CHECK_H
#define QUILLON_EXEC_RECOMP_CHECK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A run of guest bytes a function's body embodies: `length` bytes from
 * address24 on (within one bank), the expected ones at `offset` of the
 * unit's byte table. */
typedef struct RecompCodeSpan {
  uint32_t address24;
  uint32_t length;
  uint32_t offset;
} RecompCodeSpan;

/* One generated function: its spans in the unit's span table, and its
 * flag (1 while it may run natively). */
typedef struct RecompFnCheck {
  const char* name;
  uint32_t first_span;
  uint32_t span_count;
  uint8_t on;
} RecompFnCheck;

typedef struct RecompUnitCheck {
  RecompFnCheck* functions;
  uint32_t function_count;
  const RecompCodeSpan* spans;
  const uint8_t* bytes;
} RecompUnitCheck;

/* Every unit's table, written by the generator with the dispatch table. */
extern const RecompUnitCheck recomp_main_checks[];
extern const uint32_t recomp_main_check_count;

/* The flag of the function `name`; a name without a table entry gets a flag
 * that is always on. Resolved once per function (see RH_PROLOGUE). */
uint8_t* recomp_fn_flag(const char* name);
/* Always 0: the flag every function starts with, until it is resolved. */
extern uint8_t g_recomp_flag_unresolved;

/* The byte the machine maps at a 24-bit address, or -1 when none. */
typedef int (*RecompImageByteFn)(uint32_t address24);

typedef struct RecompCheckResult {
  uint32_t functions;
  uint32_t off;
} RecompCheckResult;

/* Compares every function's bytes with the image as `byte_at` maps it and
 * sets the flags; prints "recompiled functions: N of M match this image; K
 * run in the interpreter" on stderr, and with QUILLON_VERBOSE set the first
 * mismatching PC of each function marked off. */
RecompCheckResult recomp_image_check(RecompImageByteFn byte_at);
/* Turns every flag on again (no image, or a new one to check). */
void recomp_image_check_clear(void);

#ifdef __cplusplus
}
#endif

#endif
