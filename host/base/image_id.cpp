/*
 * Identifies a ROM image by its digests and says in words what is wrong when it is not the
 * expected dump. rom_identify_file loads the file and hands the bytes to rom_identify, which drops
 * a copier header, hashes the rest, looks the digests up in the caller's table and settles a
 * verdict. The message for a mismatch is built piece by piece through Msg, with the cartridge
 * header's own title and region added when the image is unknown. The caller owns the result and
 * message buffers, and no state is kept between calls.
 */
#include "host/base/image_id.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/checksum/checksum.h"

// A change to the struct's layout stops the build here, so code relying on the 136 bytes cannot
// drift from it unnoticed.
static_assert(sizeof(RomIdentity) == 136, "RomIdentity is 136 bytes");

namespace {

// Appends while room remains; the text is cut at the buffer's end.
struct Msg {
  char* buf;
  size_t size;
  // Characters written so far, without the terminating NUL; it stays below size.
  size_t used;
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (!buf || size == 0 || used + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf + used, size - used, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the whole text would have had. With size 10 and used 4, a
    // result of 8 does not fit in the 6 left, so used becomes 9 and later calls return at once.
    used = (size_t)n >= size - used ? size - 1 : used + (size_t)n;
  }
};

bool given(const char* s) { return s && s[0]; }

// A null matches nothing, not even another null. The loop ends with the shorter string, so the
// last comparison holds only when both ended together.
bool same_nocase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  return *a == *b;
}

uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Indexed by header byte 25, so the order matters; rom_header_describe checks the index against a
// literal 18, which must follow the length of this list.
const char* const kRegions[] = {"Japan", "North America", "Europe", "Sweden", "Finland", "Denmark",
                                "France", "Netherlands", "Spain", "Germany", "Italy", "China",
                                "Indonesia", "South Korea", "International", "Canada", "Brazil",
                                "Australia"};

// Sums the image as if its size were a power of two: the part beyond the largest power of two that
// fits is repeated to fill a second block of that length. For 3 MiB, l is 2 MiB and the last 1 MiB
// is counted twice. The size must not be 0, which the caller's header position test ensures.
bool checksum_matches(const uint8_t* image, size_t size, uint16_t stored) {
  size_t l = 1;
  while (l <= size / 2) l <<= 1;
  uint32_t sum = 0;
  for (size_t i = 0; i < l; ++i) sum += image[i];
  if (size > l) {
    size_t rest = size - l;
    for (size_t i = 0; i < l; ++i) sum += image[l + i % rest];
  }
  return (uint16_t)sum == stored;
}

}  // namespace

extern "C" {

// out needs room for 2 * n + 1 characters, the NUL included.
void rom_digest_hex(const uint8_t* d, size_t n, char* out, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[d[i] >> 4];
    out[2 * i + 1] = digits[d[i] & 15];
  }
  out[2 * n] = 0;
}

const char* rom_archive_kind(const uint8_t* d, size_t n) {
  if (!d) return nullptr;
  if (n > 3 && d[0] == 'P' && d[1] == 'K' &&
      ((d[2] == 3 && d[3] == 4) || (d[2] == 5 && d[3] == 6) || (d[2] == 7 && d[3] == 8)))
    return "ZIP";
  if (n > 5 && d[0] == 0x37 && d[1] == 0x7A && d[2] == 0xBC && d[3] == 0xAF && d[4] == 0x27 && d[5] == 0x1C)
    return "7-Zip";
  if (n > 5 && std::memcmp(d, "Rar!\x1A\x07", 6) == 0) return "RAR";
  if (n >= 2 && d[0] == 0x1F && d[1] == 0x8B) return "gzip";
  return nullptr;
}

// A size 512 bytes over a multiple of 1024 marks the extra header: 1049088 bytes is 1 MiB plus
// 512, so 512 are skipped.
size_t rom_copier_header_size(uint64_t file_size) { return file_size % 1024 == 512 ? 512 : 0; }

int32_t known_rom_find_sha256(const KnownRomEntry* known, int32_t count, const char* sha256) {
  if (!known || !given(sha256)) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (same_nocase(known[i].sha256, sha256)) return i;
  return -1;
}

// Scores each place a header may stand and describes the best one. Without a matching checksum
// pair a place reaches at most 2 + 2 + 1 = 5 and is refused, while a pair needs either a fitting
// map byte or a mostly printable title to reach 6.
bool rom_header_describe(const uint8_t* image, size_t size, bool short_style, char* buf, size_t buf_size) {
  if (buf && buf_size) buf[0] = 0;
  if (!image) return false;
  static const size_t kPositions[] = {0x7FC0, 0xFFC0, 0x40FFC0, 0x407FC0};
  int best = -1, best_score = -1;
  for (int i = 0; i < 4; ++i) {
    size_t pos = kPositions[i];
    if (size < pos + 64) continue;
    const uint8_t* h = image + pos;
    // The checksum and its complement are stored side by side, so their XOR has all bits set.
    bool pair = (le16(h + 28) ^ le16(h + 30)) == 0xFFFF;
    uint8_t map = h[21];
    bool hi = pos == 0xFFC0 || pos == 0x40FFC0;
    // Bit 0x10 is ignored: 0x20 and 0x30 both fit the low positions, 0x21 and 0x31 the high ones.
    bool map_fits = (map & 0xE0) == 0x20 &&
                    (hi ? (map & 0x0B) == 0x01 : ((map & 0x0F) == 0 || (map & 0x0F) == 2 || (map & 0x0F) == 3));
    int score = pair && map_fits ? 6 : map_fits ? 2 : pair ? 4 : 0;
    int printable = 0;
    for (int k = 0; k < 21; ++k)
      if ((h[k] >= 0x20 && h[k] <= 0x7E) || (h[k] >= 0xA0 && h[k] <= 0xDF)) ++printable;
    if (printable > 18) score += 2;
    if (h[61] & 0x80) score += 1;
    // Strictly greater, so on a tie the earlier position in the list wins.
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  if (best < 0 || best_score <= 5) return false;
  const uint8_t* h = image + kPositions[best];
  char title[22];
  // Quotes are blanked as well, because the title is printed between quotes. Bytes from 0xA0 up
  // counted as printable in the score but become spaces here.
  for (int k = 0; k < 21; ++k) title[k] = h[k] >= 0x20 && h[k] <= 0x7E && h[k] != '"' ? (char)h[k] : ' ';
  int tl = 21;
  while (tl > 0 && title[tl - 1] == ' ') --tl;
  title[tl] = 0;
  unsigned version = h[27];
  const char* region = h[25] < 18 ? kRegions[h[25]] : nullptr;
  bool pair = (le16(h + 28) ^ le16(h + 30)) == 0xFFFF;
  bool match = pair && checksum_matches(image, size, le16(h + 30));
  Msg m{buf, buf_size, 0};
  if (short_style) {
    m.add("header \"%s\" v1.%u", title, version);
    if (region) m.add(", %s", region);
    if (!match) m.add(", checksum mismatch");
  } else {
    m.add("Its header reads \"%s\" v1.%u", title, version);
    if (region) m.add(" (%s)", region);
    m.add("%s", match ? "." : ", but its checksum no longer matches, so it has been patched or is a bad dump.");
  }
  return true;
}

bool rom_header_summary(const uint8_t* image, size_t size, char* buf, size_t buf_size) {
  return rom_header_describe(image, size, false, buf, buf_size);
}

// An empty expected digest accepts any non-empty data. The message stays empty for a verified
// image, and a non-empty game_name selects the long wording.
int32_t rom_identify(const uint8_t* data, size_t size, const KnownRomEntry* known, int32_t known_count,
                     const char* expected, const char* game_name, const char* note, RomIdentity* out,
                     char* msg, size_t msg_size) {
  RomIdentity local;
  if (!out) out = &local;
  std::memset(out, 0, sizeof *out);
  out->known_index = -1;
  if (msg && msg_size) msg[0] = 0;
  Msg m{msg, msg_size, 0};
  bool long_style = given(game_name);
  if (!data || size == 0) {
    out->verdict = ROM_UNREADABLE;
    m.add("%s", long_style ? "This file is empty." : "Cannot read this file (it is empty).");
    return out->verdict;
  }
  const uint8_t* image = data;
  size_t image_size = size;
  const size_t header = rom_copier_header_size(size);
  // Digests are taken without the copier header, so the same dump matches with or without it.
  image += header;
  image_size -= header;
  uint8_t sha256[32], sha1[20];
  sha256_buffer(image, image_size, sha256);
  sha1_buffer(image, image_size, sha1);
  uint32_t crc = crc32_buffer(image, image_size);
  rom_digest_hex(sha256, 32, out->sha256, false);
  rom_digest_hex(sha1, 20, out->sha1, false);
  std::snprintf(out->crc32, sizeof out->crc32, "%08X", crc);

  for (int32_t i = 0; known && i < known_count; ++i) {
    const KnownRomEntry& e = known[i];
    // An entry with no digest at all would pass the three tests below and match every image.
    if (!given(e.sha256) && !given(e.sha1) && !given(e.crc32)) continue;
    if (given(e.sha256) && !same_nocase(e.sha256, out->sha256)) continue;
    if (given(e.sha1) && !same_nocase(e.sha1, out->sha1)) continue;
    if (given(e.crc32) && !same_nocase(e.crc32, out->crc32)) continue;
    // The first match is kept unless a later one carries the expected digest.
    if (out->known_index < 0 || (given(expected) && same_nocase(e.sha256, expected))) out->known_index = i;
  }
  if (!given(expected) || same_nocase(expected, out->sha256)) {
    out->verdict = ROM_VERIFIED;
    return out->verdict;
  }
  if (out->known_index < 0) {
    // Looks at data rather than image, since an archive's signature stands at the very start of
    // the file, even when its size happens to look like one with a copier header.
    out->archive_kind = rom_archive_kind(data, size);
    if (out->archive_kind) {
      out->verdict = ROM_ARCHIVE;
      if (long_style)
        m.add("This is a %s archive, not a ROM. Extract it first, then select the .sfc or .smc file that was inside.",
              out->archive_kind);
      else
        m.add("This is a %s archive: extract the ROM from it first.", out->archive_kind);
    } else {
      out->verdict = ROM_NOT_RECOGNIZED;
    }
  } else {
    out->verdict = ROM_WRONG_DUMP;
  }
  int32_t wanted_index = known_rom_find_sha256(known, known_count, expected);
  const char* wanted_name =
      wanted_index >= 0 && given(known[wanted_index].name) ? known[wanted_index].name : "the original ROM";
  char wanted[256];
  std::snprintf(wanted, sizeof wanted, "%s (SHA-256 %s)", wanted_name, expected);
  // An archive already has its message and takes neither branch; just the note may follow.
  if (out->verdict == ROM_NOT_RECOGNIZED) {
    char header[256];
    bool has_header = rom_header_describe(image, image_size, !long_style, header, sizeof header);
    if (!long_style) {
      m.add("Not a known dump");
      if (has_header) m.add(" (%s)", header);
      m.add(". Select %s.", wanted);
    } else {
      if (has_header) m.add("%s ", header);
      m.add("This file does not match any known dump (its SHA-256 is %s). It may be another revision or region, "
            "a hack, a translation or a bad dump. %s needs %s.",
            out->sha256, game_name, wanted);
    }
  } else if (out->verdict == ROM_WRONG_DUMP) {
    const KnownRomEntry& e = known[out->known_index];
    const char* name = given(e.name) ? e.name : "a different ROM";
    if (!long_style) {
      m.add("Wrong ROM: this is %s. Select %s.", name, wanted);
    } else {
      m.add("This is %s. %s needs %s.", name, game_name, wanted);
      if (given(e.note)) m.add(" %s", e.note);
    }
  }
  if (long_style && given(note)) m.add(" %s", note);
  return out->verdict;
}

// With no expected digest the file is not even opened: the verdict is verified and the digests
// stay empty.
int32_t rom_identify_file(const char* path, const KnownRomEntry* known, int32_t known_count,
                          const char* expected, const char* game_name, const char* note, RomIdentity* out,
                          char* msg, size_t msg_size) {
  RomIdentity local;
  if (!out) out = &local;
  if (!given(expected)) {
    std::memset(out, 0, sizeof *out);
    out->known_index = -1;
    if (msg && msg_size) msg[0] = 0;
    return out->verdict = ROM_VERIFIED;
  }
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  long len = -1;
  uint8_t* data = nullptr;
  bool ok = false;
  if (f && std::fseek(f, 0, SEEK_END) == 0 && (len = std::ftell(f)) >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
    // At least one byte is requested, so a null result means failure and an empty file still
    // counts as read.
    data = (uint8_t*)std::malloc(len > 0 ? (size_t)len : 1);
    ok = data && std::fread(data, 1, (size_t)len, f) == (size_t)len;
  }
  if (f) std::fclose(f);
  if (!ok) {
    std::free(data);
    std::memset(out, 0, sizeof *out);
    out->known_index = -1;
    out->verdict = ROM_UNREADABLE;
    Msg m{msg, msg_size, 0};
    if (msg && msg_size) msg[0] = 0;
    m.add("%s", given(game_name) ? "This file could not be read. It may have been moved or deleted."
                                 : "Cannot read this file.");
    return out->verdict;
  }
  // An empty file goes on as null, which gives the message for empty files. The buffer can be
  // freed afterwards because out holds copies of the digests and archive_kind points to a string
  // literal.
  int32_t v = rom_identify(len > 0 ? data : nullptr, (size_t)len, known, known_count, expected, game_name, note,
                           out, msg, msg_size);
  std::free(data);
  return v;
}

}  // extern "C"
