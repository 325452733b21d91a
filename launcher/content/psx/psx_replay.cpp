/*
 * Decides whether a file is a replay by its name, its header and a walk over its chunks, and
 * gathers what a list entry needs on the way. psx_replay_check does the work through a read
 * callback, with one adapter for memory and one for an open file. A broken structure refuses the
 * file, while an unusable thumbnail or label is merely passed over. The summary is filled during
 * the walk, so it counts only when the check returns true.
 */
#include "launcher/content/psx/psx_replay.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "runtime/checksum/checksum.h"

namespace {

// Together these bound an accepted file at 28 + 16777216 + 12 * 1000000 = 28777244 bytes, so every
// offset inside it fits in 32 bits.
constexpr uint32_t kMaxFrames = 1000000;
constexpr uint32_t kMaxArea = 16777216;
constexpr uint32_t kFrameRecord = 12;
// Only this much of a build info chunk is searched; a codegen line further in is not found.
constexpr uint32_t kMaxBuildInfo = 1024;

bool digits(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isdigit((unsigned char)s[i])) return false;
  return true;
}

// "codegen=" at the start of the text or right after a line feed, then hex.
bool find_codegen(const char* text, size_t size, uint32_t* hash) {
  static const char kKey[] = "codegen=";
  const size_t key = sizeof kKey - 1;
  for (size_t i = 0; i + key <= size; ++i) {
    if ((i != 0 && text[i - 1] != '\n') || std::memcmp(text + i, kKey, key) != 0) continue;
    uint32_t value = 0;
    for (size_t j = i + key; j < size && std::isxdigit((unsigned char)text[j]); ++j) {
      const char c = (char)std::tolower((unsigned char)text[j]);
      // Unsigned arithmetic keeps the last eight digits of a longer number: 123456789 becomes
      // 0x23456789. A key with no hex digit after it still counts as found, with the value 0.
      value = value * 16u + (uint32_t)(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    *hash = value;
    return true;
  }
  return false;
}

// Refuses control bytes, zero among them, so an accepted label cannot end early as a C string.
// Bytes from 0x80 up pass without a UTF-8 check.
bool label_ok(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] <= 0x1F || bytes[i] == 0x7F) return false;
  return true;
}

struct Bytes {
  const uint8_t* data;
  size_t size;
};

bool read_bytes(void* context, uint64_t offset, void* out, size_t size) {
  const Bytes* b = static_cast<const Bytes*>(context);
  // Subtracting instead of adding keeps the test from overflowing: 8 bytes at offset 100 of 104
  // compare 8 with 4 and fail.
  if (offset > b->size || size > b->size - offset) return false;
  std::memcpy(out, b->data + offset, size);
  return true;
}

bool read_file(void* context, uint64_t offset, void* out, size_t size) {
  FILE* f = static_cast<FILE*>(context);
  // off_t is signed, so a larger offset must be refused before the cast. Seeking on each call lets
  // the checks read in whatever order they like.
  if (offset > (uint64_t)INT64_MAX || fseeko(f, (off_t)offset, SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, f) == size;
}

}  // namespace

extern "C" {

// Accepts <title>-boot-<8 digits>-<6 digits>Z.psxrpl, with an optional counter from -1 to -99
// before the extension. The title is one or more letters, digits or underscores.
bool psx_replay_name_ok(const char* name) {
  if (!name) return false;
  const size_t n = std::strlen(name);
  static const char kExt[] = ".psxrpl";
  const size_t ext = sizeof kExt - 1;
  if (n <= ext || std::strcmp(name + n - ext, kExt) != 0) return false;
  const size_t stem = n - ext;
  const char* boot = nullptr;
  // The first match is enough: the title may hold no hyphen, so a name with an earlier part such
  // as "a-b-boot-" fails below in any case.
  for (size_t i = 0; i + 6 <= stem && !boot; ++i)
    if (std::memcmp(name + i, "-boot-", 6) == 0) boot = name + i;
  if (!boot || boot == name) return false;
  for (const char* p = name; p < boot; ++p)
    if (!std::isalnum((unsigned char)*p) && *p != '_') return false;
  const char* stamp = boot + 6;
  const size_t rest = (size_t)(name + stem - stamp);
  // The length test comes first, as stamp[15] is inside the stem only when 16 characters are left.
  if (rest < 16 || stamp[8] != '-' || stamp[15] != 'Z' || !digits(stamp, 8) || !digits(stamp + 9, 6)) return false;
  if (rest == 16) return true;
  const char* counter = stamp + 16;
  const size_t c = rest - 16;
  if (c != 2 && c != 3) return false;
  if (counter[0] != '-' || !std::isdigit((unsigned char)counter[1]) || counter[1] == '0') return false;
  return c == 2 || std::isdigit((unsigned char)counter[2]);
}

bool psx_replay_check(PsxReplayReadFn read, void* context, uint64_t file_size, ReplayFileSummary* summary) {
  if (!read || !summary) return false;
  std::memset(summary, 0, sizeof *summary);
  uint8_t head[PSX_REPLAY_HEADER];
  if (!read(context, 0, head, sizeof head)) return false;
  if (std::memcmp(head, "PSXRTI3\0", 8) != 0) return false;
  const uint32_t version = read_u32_le(head + 8), record = read_u32_le(head + 12), frames = read_u32_le(head + 16);
  const uint32_t reserved = read_u32_le(head + 20), area = read_u32_le(head + 24);
  if (version != 3 || record != kFrameRecord || frames < 1 || frames > kMaxFrames || reserved != 0) return false;
  if (area == 0 || area % 4 != 0 || area > kMaxArea) return false;
  // The size must match exactly: an area of 64 bytes and 10 frames need 28 + 64 + 120 = 212. This
  // is the only check made on the frame records.
  if (file_size != PSX_REPLAY_HEADER + (uint64_t)area + (uint64_t)kFrameRecord * frames) return false;
  summary->frame_count = frames;

  int starts = 0;
  uint64_t pos = 0;
  // pos never passes area, so the subtraction cannot wrap. Fewer than 8 bytes hold no chunk head;
  // a remainder of 4 ends the loop and fails the final test.
  while (area - pos > 7) {
    const uint64_t chunk = PSX_REPLAY_HEADER + pos;
    uint8_t chunk_head[8];
    if (!read(context, chunk, chunk_head, sizeof chunk_head)) return false;
    const uint32_t tag = read_u32_le(chunk_head), length = read_u32_le(chunk_head + 4);
    // Chunk data is padded to 4 bytes: a length of 5 takes 8, so pos moves on by 16. The 64-bit
    // sum keeps a length near the 32-bit limit from wrapping to a small one.
    const uint64_t rounded = ((uint64_t)length + 3) & ~(uint64_t)3;
    const uint64_t room = area - pos - 8;
    if (length > room || rounded > room) return false;
    const uint64_t data = chunk + 8;
    if (tag == 0x301 || tag == 0x306) {
      ++starts;
      summary->power_on = tag == 0x306;
    } else if (tag == 0x302 || tag == 0x303 || tag == 0x307) {
    } else if (tag < 0x80000000u) {
      // An unknown tag with the top bit clear refuses the file. With the top bit set it is
      // skipped, except in 0x80000100 to 0x800001FF, where just the tags listed above pass.
      return false;
    } else if ((tag >= 0x80000101u && tag <= 0x80000105u) || tag == 0x80000110u || tag == 0x80000111u) {
    } else if (tag >= 0x80000100u && tag <= 0x800001FFu) {
      return false;
    } else if (tag == 0x80000304u && length >= 4) {
      uint8_t size[4];
      if (read(context, data, size, sizeof size)) {
        const uint32_t w = (uint32_t)size[0] | (uint32_t)size[1] << 8, h = (uint32_t)size[2] | (uint32_t)size[3] << 8;
        // The length must fit the picture exactly, 4 + 128 * 96 * 4 = 49156 for 128 by 96;
        // otherwise the chunk is ignored and the file stays valid.
        if (w >= 1 && w <= 256 && h >= 1 && h <= 256 && length == 4 + w * h * 4) {
          // Past the 8-byte chunk head and the 4 bytes of width and height.
          summary->thumbnail_offset = (uint32_t)(chunk + 12);
          summary->thumbnail_width = w;
          summary->thumbnail_height = h;
        }
      }
    } else if (tag == 0x80000305u && length >= 1 && length <= PSX_REPLAY_LABEL) {
      uint8_t label[PSX_REPLAY_LABEL];
      if (read(context, data, label, length) && label_ok(label, length)) {
        std::memcpy(summary->label, label, length);
        summary->label[length] = 0;
      }
    } else if (tag == 0x80000308u) {
      char info[kMaxBuildInfo];
      const size_t n = length < kMaxBuildInfo ? length : kMaxBuildInfo;
      if (read(context, data, info, n)) {
        uint32_t hash = 0;
        // A later build info chunk overrides an earlier one, also when it holds no hash.
        summary->codegen_hash_found = find_codegen(info, n, &hash) ? 1 : 0;
        summary->codegen_hash = hash;
      }
    }
    pos += 8 + rounded;
  }
  // The chunks must fill the area to its end, and exactly one of them must be a start chunk, 0x301
  // or 0x306.
  return pos == area && starts == 1;
}

bool psx_replay_check_bytes(const uint8_t* data, size_t size, uint64_t file_size, ReplayFileSummary* summary) {
  // Null data counts as zero bytes, so the header read fails and the check returns false.
  Bytes bytes{data, data ? size : 0};
  return psx_replay_check(read_bytes, &bytes, file_size, summary);
}

bool psx_replay_read_file(const char* name, const char* path, ReplayFileSummary* summary, int64_t* modified) {
  if (!psx_replay_name_ok(name) || !path || std::strlen(path) > 511) return false;
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
  // Written before the content is checked, so it may be set even when the result is false.
  if (modified) *modified = (int64_t)st.st_mtime;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const bool ok = psx_replay_check(read_file, f, (uint64_t)st.st_size, summary);
  std::fclose(f);
  return ok;
}

}  // extern "C"
