// find_emoji_run over chat text: plain ASCII, and text where one code point
// in twenty is an emoji, as a substitution pass walks every line drawn.
#include <benchmark/benchmark.h>

#include <string>

#include "launcher/text/emoji.h"

namespace {

// Measures how fast find_emoji_run gets through about 1 MiB of invented chat text, with and
// without emoji. chat_text builds the same string on each call, before timing starts, and walk
// scans it from run to run and reports bytes per second.
std::string chat_text(bool with_emoji) {
  const std::string words[] = {"good ", "game ", "see ", "you ", "at ", "the ", "next ", "match, ", "4 ", "#1 "};
  const std::string emoji[] = {"\xF0\x9F\x98\x80", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
                               "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xE2\x9D\xA4\xEF\xB8\x8F"};
  std::string s;
  int code_points = 0, emoji_count = 0;
  for (unsigned i = 0; s.size() < (1u << 20); ++i) {
    // Each emoji counts as one code point here, even a flag made of two. After the first word of 5
    // letters, 0 < 5 adds an emoji; the next waits until the count passes 20.
    if (with_emoji && emoji_count * 20 < code_points) {
      s += emoji[i % 4];
      ++emoji_count;
      ++code_points;
      continue;
    }
    // 7 and 10 share no factor, so all ten words come up in a mixed order: 0, 7, 4, 1 and so on.
    const std::string& w = words[(i * 7) % 10];
    s += w;
    code_points += (int)w.size();
  }
  return s;
}

void walk(benchmark::State& state, const std::string& text) {
  int runs = 0;
  for (auto _ : state) {
    int start = 0, offset = 0, length = 0;
    while (find_emoji_run(text.data(), (int)text.size(), start, &offset, &length)) {
      // Going on from the end of the run keeps the scan moving forward and stops it finding the
      // same run twice.
      start = offset + length;
      ++runs;
    }
    benchmark::DoNotOptimize(runs);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void BM_FindEmojiRunAscii(benchmark::State& state) { walk(state, chat_text(false)); }
void BM_FindEmojiRunFivePercentEmoji(benchmark::State& state) { walk(state, chat_text(true)); }

}  // namespace

BENCHMARK(BM_FindEmojiRunAscii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEmojiRunFivePercentEmoji)->Unit(benchmark::kMicrosecond);
