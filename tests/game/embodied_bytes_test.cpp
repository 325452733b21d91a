// Every guest byte a generated function embodies lies in a range its unit's
// metadata marks as reconstructed, so the check of the user's own image
// compares each of them (the stand-ins, which are never compared, are never
// embodied).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/exec/contract/recomp_check.h"
#include "tests/game/game_meta.h"

namespace {

TEST(EmbodiedBytes, EveryEmbodiedByteIsReconstructed) {
  const std::vector<game_meta::Range> ranges = game_meta::reconstructed_ranges(GAME_META_FILES);
  ASSERT_FALSE(ranges.empty());
  ASSERT_GT(recomp_main_check_count, 0u);
  std::vector<std::string> outside;
  uint64_t bytes = 0;
  for (uint32_t u = 0; u < recomp_main_check_count; u++) {
    const RecompUnitCheck& t = recomp_main_checks[u];
    for (uint32_t i = 0; i < t.function_count; i++) {
      const RecompFnCheck& fn = t.functions[i];
      for (uint32_t s = 0; s < fn.span_count; s++) {
        const RecompCodeSpan& span = t.spans[fn.first_span + s];
        for (uint32_t k = 0; k < span.length; k++, bytes++) {
          const uint32_t a = (span.address24 & 0xFF0000u) | ((span.address24 + k) & 0xFFFFu);
          if (game_meta::reconstructed(ranges, a)) continue;
          char at[64];
          std::snprintf(at, sizeof at, "%s $%02X:%04X", fn.name, (unsigned)(a >> 16), (unsigned)(a & 0xFFFF));
          outside.push_back(at);
        }
      }
    }
  }
  EXPECT_GT(bytes, 0u);
  std::string list;
  for (size_t i = 0; i < outside.size() && i < 40; i++) list += "\n  " + outside[i];
  EXPECT_TRUE(outside.empty()) << outside.size() << " embodied bytes lie outside every reconstructed range:" << list;
}

}  // namespace
