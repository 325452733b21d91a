// The guest bytes a translated function stands for, as the image check's
// tables record them: a function is found by name and its spans are compared
// with the routine's address range.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/exec/contract/recomp_check.h"

namespace gametest {

// A function's entry in the image check's tables, with its unit's spans.
inline const RecompFnCheck* find_function_check(const std::string& name, const RecompCodeSpan** spans) {
  for (uint32_t u = 0; u < recomp_main_check_count; u++)
    for (uint32_t i = 0; i < recomp_main_checks[u].function_count; i++)
      if (recomp_main_checks[u].functions[i].name == name) {
        *spans = recomp_main_checks[u].spans;
        return &recomp_main_checks[u].functions[i];
      }
  return nullptr;
}

// Every byte of [first, last] and none of another routine's, leaving out the
// bytes [gap_first, gap_last] when a gap is given (gap_first 0: none).
inline void expect_function_embodies(const char* name, uint32_t first, uint32_t last, uint32_t gap_first = 0,
                                     uint32_t gap_last = 0) {
  SCOPED_TRACE(name);
  const RecompCodeSpan* spans = nullptr;
  const RecompFnCheck* check = find_function_check(name, &spans);
  ASSERT_NE(check, nullptr);
  uint32_t bytes = 0;
  for (uint32_t s = 0; s < check->span_count; s++) {
    const RecompCodeSpan& span = spans[check->first_span + s];
    const uint32_t end = span.address24 + span.length - 1;
    EXPECT_GE(span.address24, first);
    EXPECT_LE(end, last);
    if (gap_first) {
      EXPECT_TRUE(end < gap_first || span.address24 > gap_last) << std::hex << span.address24;
    }
    bytes += span.length;
  }
  const uint32_t gap = gap_first ? gap_last - gap_first + 1 : 0;
  EXPECT_EQ(bytes, last - first + 1 - gap) << "every byte of the routine, none of another";
}

}  // namespace gametest
