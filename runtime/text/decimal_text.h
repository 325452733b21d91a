/* An unsigned number as decimal digits, without stdio or locale: safe in a
 * signal handler, so the crash reports print their numbers with it. */
#ifndef QUILLON_TEXT_DECIMAL_TEXT_H
#define QUILLON_TEXT_DECIMAL_TEXT_H

#include <stdint.h>

enum { DECIMAL_TEXT_SIZE = 24 }; /* 20 digits and the NUL, with room */

/* The digits of v, NUL-terminated, at the end of buf; answers where they
 * start. The answer is the text: buf's first bytes are not written, so a
 * caller that drops it reads garbage (hence the warning). */
__attribute__((warn_unused_result)) static inline const char* decimal_text(uint64_t v, char buf[DECIMAL_TEXT_SIZE]) {
  int i = DECIMAL_TEXT_SIZE - 1;
  buf[i] = 0;
  do {
    buf[--i] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  return buf + i;
}

#endif
