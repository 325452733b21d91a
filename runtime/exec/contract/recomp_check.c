/*
 * Compares the guest bytes that generated functions embody with those the loaded image maps, and
 * keeps one flag per function saying whether it may run natively. The flags live in the generated
 * tables and callers hold pointers to them, so a later check or clear takes effect without another
 * name lookup.
 */
#include "runtime/exec/contract/recomp_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint8_t g_recomp_flag_unresolved;
/* Shared by names without an entry; it lies outside the tables, so neither the check nor the clear
   changes it. */
static uint8_t g_flag_always_on = 1;

uint8_t* recomp_fn_flag(const char* name) {
  /* A null name skips the search. */
  for (uint32_t u = 0; name && u < recomp_main_check_count; u++) {
    const RecompUnitCheck* t = &recomp_main_checks[u];
    for (uint32_t i = 0; i < t->function_count; i++)
      if (strcmp(t->functions[i].name, name) == 0) return &t->functions[i].on;
  }
  return &g_flag_always_on;
}

/* The first address whose byte differs, or -1 when every byte matches. */
static int64_t first_mismatch(const RecompUnitCheck* t, const RecompFnCheck* fn, RecompImageByteFn byte_at) {
  for (uint32_t s = 0; s < fn->span_count; s++) {
    const RecompCodeSpan* span = &t->spans[fn->first_span + s];
    for (uint32_t i = 0; i < span->length; i++) {
      /* The offset wraps within the bank: from $00FFFE, i = 2 reads $000000, not $010000. */
      uint32_t a = (span->address24 & 0xFF0000u) | ((span->address24 + i) & 0xFFFFu);
      /* An unmapped address gives -1, which equals no table byte and so counts as a mismatch. */
      if (byte_at(a) != t->bytes[span->offset + i]) return a;
    }
  }
  /* A function without spans also ends here and stays on. */
  return -1;
}

RecompCheckResult recomp_image_check(RecompImageByteFn byte_at) {
  RecompCheckResult r = {0, 0};
  const char* v = getenv("QUILLON_VERBOSE");
  const int verbose = v && v[0] && v[0] != '0';
  for (uint32_t u = 0; u < recomp_main_check_count; u++) {
    const RecompUnitCheck* t = &recomp_main_checks[u];
    for (uint32_t i = 0; i < t->function_count; i++) {
      RecompFnCheck* fn = &t->functions[i];
      int64_t at = first_mismatch(t, fn, byte_at);
      fn->on = at < 0;
      r.functions++;
      if (at < 0) continue;
      r.off++;
      if (verbose)
        fprintf(stderr, "[execution_mode]   %s runs in the interpreter: first mismatch at $%02X:%04X\n", fn->name,
                (unsigned)(at >> 16), (unsigned)(at & 0xFFFF));
    }
  }
  fprintf(stderr, "[execution_mode] recompiled functions: %u of %u match this image; %u run in the interpreter\n",
          (unsigned)(r.functions - r.off), (unsigned)r.functions, (unsigned)r.off);
  return r;
}

void recomp_image_check_clear(void) {
  for (uint32_t u = 0; u < recomp_main_check_count; u++) {
    const RecompUnitCheck* t = &recomp_main_checks[u];
    for (uint32_t i = 0; i < t->function_count; i++) t->functions[i].on = 1;
  }
}
