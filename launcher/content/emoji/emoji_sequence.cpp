// Emoji sequence lengths and runs over UTF-8 text.
#include "launcher/content/emoji/emoji_sequence.h"

#include <algorithm>
#include <iterator>

#include "launcher/text/emoji.h"

namespace {

// Finds emoji in UTF-8 text by byte offset. find_emoji_run scans for a place where
// emoji_sequence_length accepts a sequence, then extends it across joiners into one run. That
// function classifies the first code point with the range tables and lets a Cursor consume the
// modifiers that may follow, with decode_utf8 underneath reading one code point at a time. Nothing
// is stored between calls, so a caller resumes from the end of the last run.
struct Range {
  uint32_t first, last;
};

// Code points shown as emoji without a variation selector.
constexpr Range kPresentation[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F},
    {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF},
};

// Symbols drawn as text unless U+FE0F follows.
constexpr Range kTextDefault[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C},   {0x2049, 0x2049},   {0x2122, 0x2122},
    {0x2139, 0x2139},   {0x2194, 0x2199},   {0x21A9, 0x21AA},   {0x2328, 0x2328},   {0x23CF, 0x23CF},
    {0x23ED, 0x23EF},   {0x23F1, 0x23F2},   {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB},
    {0x25B6, 0x25B6},   {0x25C0, 0x25C0},   {0x25FB, 0x25FC},   {0x2600, 0x2604},   {0x260E, 0x260E},
    {0x2611, 0x2611},   {0x2618, 0x2618},   {0x261D, 0x261D},   {0x2620, 0x2620},   {0x2622, 0x2623},
    {0x2626, 0x2626},   {0x262A, 0x262A},   {0x262E, 0x262F},   {0x2638, 0x263A},   {0x2640, 0x2640},
    {0x2642, 0x2642},   {0x265F, 0x2660},   {0x2663, 0x2663},   {0x2665, 0x2666},   {0x2668, 0x2668},
    {0x267B, 0x267B},   {0x267E, 0x267E},   {0x2692, 0x2692},   {0x2694, 0x2697},   {0x2699, 0x2699},
    {0x269B, 0x269C},   {0x26A0, 0x26A0},   {0x26A2, 0x26A7},   {0x26B0, 0x26B1},   {0x26C8, 0x26CD},
    {0x26CF, 0x26CF},   {0x26D1, 0x26D1},   {0x26D3, 0x26D3},   {0x26E9, 0x26E9},   {0x26EB, 0x26F1},
    {0x26F4, 0x26F4},   {0x26F7, 0x26F9},   {0x2702, 0x2704},   {0x2708, 0x2709},   {0x270C, 0x270D},
    {0x270F, 0x270F},   {0x2712, 0x2712},   {0x2714, 0x2714},   {0x2716, 0x2716},   {0x271D, 0x271D},
    {0x2721, 0x2721},   {0x2733, 0x2734},   {0x2744, 0x2744},   {0x2747, 0x2747},   {0x2763, 0x2764},
    {0x27A1, 0x27A1},   {0x2934, 0x2935},   {0x2B05, 0x2B07},   {0x3030, 0x3030},   {0x303D, 0x303D},
    {0x3297, 0x3297},   {0x3299, 0x3299},   {0x1F170, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F202, 0x1F202},
    {0x1F237, 0x1F237},
};

constexpr uint32_t kVariation16 = 0xFE0F;
constexpr uint32_t kKeycap = 0x20E3;
constexpr uint32_t kJoiner = 0x200D;
// Kept out of tag_character, so that the loop over tags stops in front of it and the closing tag
// can be checked separately.
constexpr uint32_t kTagEnd = 0xE007F;

// The set must be sorted with no overlaps, as only the last range starting at or before c is
// tested. For 0x2616 that is {0x2614, 0x2615}, whose end is too low, so the answer is false.
template <size_t N>
bool in_set(const Range (&set)[N], uint32_t c) {
  const Range* r = std::upper_bound(std::begin(set), std::end(set), c,
                                    [](uint32_t v, const Range& e) { return v < e.first; });
  return r != std::begin(set) && c <= (r - 1)->last;
}

bool regional_indicator(uint32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool skin_tone(uint32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool tag_character(uint32_t c) { return c >= 0xE0020 && c <= 0xE007E; }
bool keycap_base(uint32_t c) { return c == '#' || c == '*' || (c >= '0' && c <= '9'); }

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// A cursor over the text: the code point at pos and its byte count.
struct Cursor {
  const char* s;
  int n;
  int pos;
  uint32_t peek(int* bytes) const {
    uint32_t c = 0;
    *bytes = decode_utf8(s + pos, n - pos, &c);
    return c;
  }
  // Takes the next code point when it is `want`.
  bool take(uint32_t want) {
    int k = 0;
    // The end test comes first, because decoding nothing yields code point 0 with a length of 0.
    if (pos >= n || peek(&k) != want) return false;
    pos += k;
    return true;
  }
  // Like take, but for a class of code points; the cursor stays put when the test fails.
  bool take_if(bool (*pred)(uint32_t)) {
    int k = 0;
    if (pos >= n || !pred(peek(&k))) return false;
    pos += k;
    return true;
  }
  // One or more tag characters closed by U+E007F, or nothing at all.
  void take_tag_sequence() {
    // Remembered so that an unclosed tag sequence is given back whole rather than half consumed.
    const int start = pos;
    while (take_if(tag_character)) {
    }
    if (pos == start || !take(kTagEnd)) pos = start;
  }
};

}  // namespace

// Returns the bytes used, which is 0 only for null or empty input. A malformed or cut-off
// character gives U+FFFD and uses one byte, so a caller moves on and can pick up again at the next
// lead byte.
int decode_utf8(const char* bytes, int length, uint32_t* out_code_point) {
  uint32_t c = 0;
  int used = 0;
  if (bytes && length > 0) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    c = 0xFFFD;
    used = 1;
    if (b[0] < 0x80) {
      c = b[0];
    } else if ((b[0] & 0xE0) == 0xC0 && length >= 2 && continuation(b[1])) {
      c = (uint32_t)(b[0] & 0x1F) << 6 | (b[1] & 0x3F);
      used = 2;
    } else if ((b[0] & 0xF0) == 0xE0 && length >= 3 && continuation(b[1]) && continuation(b[2])) {
      c = (uint32_t)(b[0] & 0x0F) << 12 | (uint32_t)(b[1] & 0x3F) << 6 | (b[2] & 0x3F);
      used = 3;
    } else if ((b[0] & 0xF8) == 0xF0 && length >= 4 && continuation(b[1]) && continuation(b[2]) &&
               continuation(b[3])) {
      // F0 9F 98 80 gives 0, 0x1F << 12, 0x18 << 6 and 0, which together make U+1F600.
      c = (uint32_t)(b[0] & 0x07) << 18 | (uint32_t)(b[1] & 0x3F) << 12 | (uint32_t)(b[2] & 0x3F) << 6 |
          (b[3] & 0x3F);
      used = 4;
    }
  }
  if (out_code_point) *out_code_point = c;
  return used;
}

// Byte length of the single sequence at the start of the text, or 0 when none starts there.
// Joiners are left to find_emoji_run.
int emoji_sequence_length(const char* bytes, int length) {
  if (!bytes || length <= 0) return 0;
  Cursor at{bytes, length, 0};
  int first_bytes = 0;
  const uint32_t c = at.peek(&first_bytes);
  at.pos = first_bytes;
  if (regional_indicator(c)) {
    // Two indicators form one flag of 8 bytes; a lone one still counts, with 4. A third starts the
    // next sequence.
    at.take_if(regional_indicator);
    return at.pos;
  }
  if (keycap_base(c)) {
    at.take(kVariation16);
    // Without the closing keycap mark the digit is ordinary text. "1" FE0F 20E3 is 1 + 3 + 3 = 7
    // bytes.
    return at.take(kKeycap) ? at.pos : 0;
  }
  if (in_set(kPresentation, c)) {
    at.take(kVariation16);
    // Skin tones lie inside the presentation ranges, so one can stand alone as an emoji but does
    // not take a second tone.
    if (!skin_tone(c)) at.take_if(skin_tone);
    at.take_tag_sequence();
    return at.pos;
  }
  if (in_set(kTextDefault, c)) {
    // The selector is what makes these symbols emoji: U+2764 alone gives 0, and with U+FE0F it
    // gives 6.
    if (!at.take(kVariation16)) return 0;
    at.take_if(skin_tone);
    return at.pos;
  }
  return 0;
}

// Returns 1 with the first run at or after start, or 0 with both outputs untouched.
int find_emoji_run(const char* text, int length, int start, int* out_offset, int* out_length) {
  if (!text || !out_offset || !out_length || start < 0) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  int i = start;
  while (i < length) {
    // Chat text is mostly ASCII, and of ASCII only keycap bases can start
    // a sequence.
    if (b[i] < 0x80 && !keycap_base(b[i])) {
      ++i;
      continue;
    }
    const int first = emoji_sequence_length(text + i, length - i);
    if (first == 0) {
      uint32_t c = 0;
      // Steps over a whole character; the minimum of 1 guarantees that the loop advances.
      i += std::max(1, decode_utf8(text + i, length - i, &c));
      continue;
    }
    Cursor at{text, length, i + first};
    // Each pass needs a joiner and a full sequence after it. Two 4-byte emoji around a joiner make
    // one run of 4 + 3 + 4 = 11 bytes, while two side by side are separate runs.
    for (;;) {
      const int joiner_at = at.pos;
      if (!at.take(kJoiner)) break;
      const int next = emoji_sequence_length(text + at.pos, length - at.pos);
      if (next == 0) {
        at.pos = joiner_at;  // a joiner before no emoji stays outside the run
        break;
      }
      at.pos += next;
    }
    *out_offset = i;
    *out_length = at.pos - i;
    return 1;
  }
  return 0;
}
