/* Text handed to a writer piece by piece, without stdio or allocation: the
 * crash handler writes the runtime's report sections through it, and the
 * stream forms of those sections go through the same words. */
#ifndef QUILLON_TEXT_REPORT_TEXT_H
#define QUILLON_TEXT_REPORT_TEXT_H

#include <stdint.h>
#include <stdio.h>

#include "runtime/text/decimal_text.h"

typedef void (*ReportTextSink)(void* context, const char* text);

/* The sink of the stream forms: context is a FILE*. */
static inline void report_text_to_stream(void* stream, const char* text) { fputs(text, (FILE*)stream); }

static inline void report_text_u64(ReportTextSink put, void* context, uint64_t v) {
  char b[DECIMAL_TEXT_SIZE];
  put(context, decimal_text(v, b));
}

static inline void report_text_i64(ReportTextSink put, void* context, int64_t v) {
  if (v < 0) put(context, "-");
  report_text_u64(put, context, v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v);
}

/* digits upper-case hexadecimal digits of v (at most 16), zero-padded. */
static inline void report_text_hex(ReportTextSink put, void* context, uint64_t v, int digits) {
  char b[17];
  if (digits > 16) digits = 16;
  b[digits] = 0;
  for (int i = digits - 1; i >= 0; i--) {
    b[i] = "0123456789ABCDEF"[v & 15];
    v >>= 4;
  }
  put(context, b);
}

#endif
