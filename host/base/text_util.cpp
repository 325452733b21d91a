/*
 * Loads files whole, takes settings text apart, and applies binary patches. The C-string splitters
 * work in place: they write NULs into the caller's buffer and return pointers into it, so the
 * buffer must be writable and outlive the pieces. The length-based line functions leave their text
 * untouched and can keep each line end for a rewrite. The patch code decodes numbers and commands
 * over bounded buffers and accepts a result only when three checksums match. No state is kept
 * between calls; progress lives in the caller's cursor or offset.
 */
#include "host/base/text_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/host_log.h"
#include "runtime/text/env_value.h"

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}

extern "C" {

size_t utf8_bom_length(const char* text, size_t size) {
  return text && size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

const char* unread_encoding(const char* text, size_t size) {
  static const char kLittle[] = "UTF-16 (little-endian) text, which this program does not read";
  static const char kBig[] = "UTF-16 (big-endian) text, which this program does not read";
  static const char kLittle32[] = "UTF-32 (little-endian) text, which this program does not read";
  static const char kBig32[] = "UTF-32 (big-endian) text, which this program does not read";
  if (!text || size < 2) return nullptr;
  // UTF-32's little-endian mark begins with UTF-16's.
  if (size >= 4 && std::memcmp(text, "\xFF\xFE\0\0", 4) == 0) return kLittle32;
  if (size >= 4 && std::memcmp(text, "\0\0\xFE\xFF", 4) == 0) return kBig32;
  if (std::memcmp(text, "\xFF\xFE", 2) == 0) return kLittle;
  if (std::memcmp(text, "\xFE\xFF", 2) == 0) return kBig;
  // Without a byte-order mark, UTF-32 of settings text (no letter past
  // U+FFFF) has two NULs in every four bytes, at the high end; UTF-16 (mostly
  // ASCII) a NUL in every second byte; a stray NUL in UTF-8 text does not.
  const size_t quads = std::min<size_t>(size / 4, 256);
  // Counts fours that fit each byte order. A four that is all NUL fits neither, so it weakens both
  // guesses.
  size_t little32 = 0, big32 = 0;
  for (size_t i = 0; i < quads; ++i) {
    const unsigned char* q = (const unsigned char*)text + 4 * i;
    little32 += (q[0] | q[1]) != 0 && q[2] == 0 && q[3] == 0;
    big32 += q[0] == 0 && q[1] == 0 && (q[2] | q[3]) != 0;
  }
  // Three quarters of the sample must fit and none may fit the other order: with 8 fours, 6
  // matches are enough and 5 are not. Fewer than two fours prove nothing.
  if (quads >= 2 && little32 * 4 >= quads * 3 && big32 == 0) return kLittle32;
  if (quads >= 2 && big32 * 4 >= quads * 3 && little32 == 0) return kBig32;
  const size_t pairs = std::min<size_t>(size / 2, 256);
  size_t little = 0, big = 0;
  for (size_t i = 0; i < pairs; ++i) {
    const char lo = text[2 * i], hi = text[2 * i + 1];
    little += lo != 0 && hi == 0;
    big += lo == 0 && hi != 0;
  }
  if (pairs >= 2 && little * 4 >= pairs * 3 && big == 0) return kLittle;
  if (pairs >= 2 && big * 4 >= pairs * 3 && little == 0) return kBig;
  return nullptr;
}

bool lone_carriage_return(const char* text, size_t size, size_t i) {
  return text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n');
}

char* read_whole_file(const char* path, size_t* size_out) {
  // Only a regular file: a folder opens on Linux and then fails to read, and
  // a FIFO or device would block or never end. O_NONBLOCK keeps the open of
  // a FIFO from waiting for a writer; it changes nothing for a regular file.
  const int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // From here the stream owns the descriptor and fclose closes it; only a failed fdopen leaves it
  // to be closed by hand.
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    close(fd);
    return nullptr;
  }
  long len = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
  if (len < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  char* buf = (char*)std::malloc((size_t)len + 1);
  if (!buf) host_fatal("malloc failed");
  // A file that shrinks after its length was taken ends up here too, not in the null return.
  if (std::fread(buf, 1, (size_t)len, f) != (size_t)len) host_fatal("fread failed");
  std::fclose(f);
  buf[len] = 0;
  if (size_out) *size_out = (size_t)len;
  return buf;
}

// A blank or comment-only line comes back as "", not null; null means the text is used up. Text
// ending in a line feed gives one more empty line first.
char* next_config_line(char** cursor) {
  char* line = *cursor;
  if (!line) return nullptr;
  char* nl = std::strchr(line, '\n');
  if (nl) {
    *nl = 0;
    *cursor = nl + 1;
  } else {
    *cursor = nullptr;
  }
  // The cut ignores quotes, so a quoted value cannot hold a '#'.
  if (char* hash = std::strchr(line, '#')) *hash = 0;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\t' || line[n - 1] == '\r' || line[n - 1] == ' ')) line[--n] = 0;
  while (blank(*line)) ++line;
  return line;
}

// "size = 10" leaves "size" in line and returns "10". Further '=' signs stay in the value, as do
// its trailing blanks, which next_config_line cuts. Without '=' the line is unchanged.
char* split_key_value(char* line) {
  char* eq = std::strchr(line, '=');
  if (!eq) return nullptr;
  *eq = 0;
  for (char* k = eq; k > line && blank(k[-1]);) *--k = 0;
  char* v = eq + 1;
  while (blank(*v)) ++v;
  return v;
}

// Only leading blanks are skipped: "a , b" cut at ',' gives "a " and then "b". A text ending in
// the separator gives a last empty piece before null.
char* split_at_char(char** cursor, char c) {
  char* s = *cursor;
  if (!s) return nullptr;
  while (blank(*s)) ++s;
  char* hit = std::strchr(s, c);
  if (hit) {
    *hit = 0;
    *cursor = hit + 1;
  } else {
    *cursor = nullptr;
  }
  return s;
}

// At the end of the text this keeps returning "" and leaves the cursor on the NUL, so a loop
// waiting for null would not stop. A quoted token may hold blanks, and an unclosed quote runs to
// the end.
char* next_token(char** cursor) {
  char* s = *cursor;
  if (!s) return nullptr;
  while (blank(*s)) ++s;
  char* start;
  char* end;
  if (*s == '"') {
    start = s + 1;
    end = std::strchr(start, '"');
    if (!end) end = start + std::strlen(start);
  } else {
    start = s;
    end = s;
    while (*end && !blank(*end)) ++end;
  }
  // Must be worked out before the NUL is written, or every token would look like the last one.
  char* next = *end ? end + 1 : end;
  *end = 0;
  while (blank(*next)) ++next;
  *cursor = next;
  return start;
}

bool equal_nocase(const char* a, const char* b) {
  if (!a || !b) return false;
  // The casts matter: tolower is undefined for a negative char other than EOF.
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  return *a == *b;
}

// Returns the rest of text after the prefix, pointing into text itself; an empty prefix returns
// text.
const char* prefix_nocase(const char* text, const char* prefix) {
  if (!text || !prefix) return nullptr;
  for (; *prefix; ++text, ++prefix)
    if (!*text || std::tolower((unsigned char)*text) != std::tolower((unsigned char)*prefix)) return nullptr;
  return text;
}

const char* skip_literal_prefix(const char* text, const char* prefix) {
  if (!text || !prefix) return nullptr;
  size_t n = std::strlen(prefix);
  return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

bool parse_bool_word(const char* text, bool* out) { return switch_word(text, out); }

// "a/b/c.ini" with "x" gives "a/b/x": dir is 4, just past the last separator. A null path or one
// without a separator gives the name alone. The caller frees the result.
char* path_beside_file(const char* file_path, const char* name) {
  size_t dir = 0;
  for (size_t i = 0; file_path && file_path[i]; ++i)
    if (file_path[i] == '/' || file_path[i] == '\\') dir = i + 1;
  size_t n = std::strlen(name);
  char* out = (char*)std::malloc(dir + n + 1);
  if (!out) host_fatal("memory allocation failed");
  if (dir) std::memcpy(out, file_path, dir);
  std::memcpy(out + dir, name, n + 1);
  return out;
}

// The copy is made before the old string is freed, so text may point into *target. Null text
// clears the target.
void replace_with_copy(char** target, const char* text) {
  char* copy = nullptr;
  if (text) {
    copy = strdup(text);
    if (!copy) host_fatal("memory allocation failed");
  }
  std::free(*target);
  *target = copy;
}

void byte_buffer_resize(ByteBuffer* b, size_t size) {
  if (size > b->capacity) {
    // Growing by half keeps repeated appends cheap: capacity 8 asked for 9 becomes 20. Added bytes
    // are not initialised, and shrinking keeps the memory.
    size_t cap = b->capacity + b->capacity / 2 + 8;
    if (cap < size) cap = size;
    uint8_t* p = (uint8_t*)std::realloc(b->data, cap);
    if (!p) host_fatal("memory allocation failed");
    b->data = p;
    b->capacity = cap;
  }
  b->size = size;
}

// data must not point into b's own buffer, since the resize may move it.
void byte_buffer_append(ByteBuffer* b, const void* data, size_t n) {
  size_t at = b->size;
  byte_buffer_resize(b, at + n);
  if (n) std::memcpy(b->data + at, data, n);
}

void byte_buffer_free(ByteBuffer* b) {
  std::free(b->data);
  b->data = nullptr;
  b->size = b->capacity = 0;
}

uint32_t crc32_bitwise(const void* data, size_t size) {
  const uint8_t* p = (const uint8_t*)data;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, which
    // applies the polynomial without a branch.
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Seven bits a byte, lowest first, with the high bit marking the last byte. Adding shift after
// each continued byte gives every number one encoding: 0xFF is 127, and 128 is 0x00 0x80.
bool bps_read_number(const uint8_t* data, size_t size, size_t* pos, uint64_t* out) {
  uint64_t value = 0, shift = 1;
  for (int i = 0; i < 10; ++i) {
    if (*pos >= size) return false;
    uint8_t x = data[(*pos)++];
    value += (uint64_t)(x & 0x7F) * shift;
    if (x & 0x80) {
      *out = value;
      return true;
    }
    shift <<= 7;
    value += shift;
  }
  return false;
}

static uint32_t read_le32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool bps_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
               uint8_t** target_out, size_t* target_size_out) {
  if (!patch || !target_out || !target_size_out || patch_size < 4 + 3 + 12) return false;
  if (std::memcmp(patch, "BPS1", 4) != 0) return false;
  if (!source && source_size) return false;
  // The last 12 bytes are the CRCs of source, target and patch, in that order; the patch's own
  // covers everything before it.
  size_t end = patch_size - 12;
  if (crc32_bitwise(patch, patch_size - 4) != read_le32(patch + patch_size - 4)) return false;
  if (crc32_bitwise(source, source_size) != read_le32(patch + end)) return false;
  size_t pos = 4;
  uint64_t src_size, tgt_size, meta_size;
  if (!bps_read_number(patch, end, &pos, &src_size) || !bps_read_number(patch, end, &pos, &tgt_size) ||
      !bps_read_number(patch, end, &pos, &meta_size))
    return false;
  // Bounds the sizes the patch claims before one is used for an allocation or a skip.
  if (src_size != source_size || meta_size > end - pos || tgt_size > (1ull << 31)) return false;
  pos += (size_t)meta_size;
  uint8_t* target = (uint8_t*)std::malloc(tgt_size ? (size_t)tgt_size : 1);
  if (!target) host_fatal("memory allocation failed");
  size_t out = 0;
  int64_t src_rel = 0, tgt_rel = 0;
  bool ok = true;
  while (ok && pos < end) {
    uint64_t data;
    if (!bps_read_number(patch, end, &pos, &data)) {
      ok = false;
      break;
    }
    // The low two bits choose the command and the rest is the length less one: 13 is command 1
    // with 4 bytes.
    uint64_t length = (data >> 2) + 1;
    if (length > tgt_size - out) {
      ok = false;
      break;
    }
    switch (data & 3) {
      case 0:  // source read: the source byte at the same offset
        if (out + length > source_size) {
          ok = false;
          break;
        }
        std::memcpy(target + out, source + out, (size_t)length);
        out += (size_t)length;
        break;
      case 1:  // target read: bytes from the patch
        if (length > end - pos) {
          ok = false;
          break;
        }
        std::memcpy(target + out, patch + pos, (size_t)length);
        pos += (size_t)length;
        out += (size_t)length;
        break;
      default: {  // 2 source copy, 3 target copy, from a moving relative offset
        uint64_t d;
        if (!bps_read_number(patch, end, &pos, &d)) {
          ok = false;
          break;
        }
        // The low bit is the sign: 4 moves forward 2, 5 moves back 2. Each copy kind keeps its own
        // offset across commands.
        int64_t delta = (int64_t)(d >> 1) * ((d & 1) ? -1 : 1);
        int64_t& rel = (data & 3) == 2 ? src_rel : tgt_rel;
        rel += delta;
        size_t limit = (data & 3) == 2 ? source_size : out;
        // Goes byte by byte because a target copy may read bytes it has just written: starting one
        // byte behind out repeats that byte as a run.
        for (uint64_t i = 0; i < length; ++i) {
          if (rel < 0 || (uint64_t)rel >= ((data & 3) == 2 ? limit : out)) {
            ok = false;
            break;
          }
          target[out++] = (data & 3) == 2 ? source[rel] : target[rel];
          ++rel;
        }
        break;
      }
    }
  }
  // Commands that stop short would leave part of the target unwritten, so the length is checked as
  // well as the CRC.
  if (!ok || out != tgt_size || crc32_bitwise(target, out) != read_le32(patch + end + 4)) {
    std::free(target);
    return false;
  }
  *target_out = target;
  *target_size_out = out;
  return true;
}

}  // extern "C"

// Text ending in a line end gives no extra empty line, unlike next_config_line. An empty line
// returns true with length 0.
bool next_text_line(const char* text, size_t length, size_t* at, size_t* line_length, bool cr_ends) {
  const size_t start = *at;
  if (start >= length) return false;
  for (size_t i = start; i < length; ++i) {
    const bool lone_cr = cr_ends && lone_carriage_return(text, length, i);
    if (text[i] != '\n' && !lone_cr) continue;
    size_t end = i;
    if (!lone_cr && end > start && text[end - 1] == '\r') --end;
    *line_length = end - start;
    *at = i + 1;
    return true;
  }
  *line_length = length - start;
  *at = length;
  return true;
}

std::vector<TextLine> split_text_lines(const char* text, size_t length, bool cr_ends) {
  std::vector<TextLine> lines;
  size_t at = 0, n = 0;
  // start trails at by one line, so the bytes between start + n and at are the line end: "a\r\n"
  // gives n 1 and an end of 2 bytes.
  for (size_t start = 0; next_text_line(text, length, &at, &n, cr_ends); start = at)
    lines.push_back({std::string(text + start, n), std::string(text + start + n, at - start - n)});
  return lines;
}

std::string text_lines_end(const std::vector<TextLine>& lines) {
  for (const TextLine& l : lines)
    if (!l.end.empty()) return l.end;
  return "\n";
}

// Line feeds become '?' too, so this suits single lines. Bytes from 0x80 up stay, which keeps
// UTF-8 letters whole.
void mask_control_bytes(std::string* text) {
  for (char& c : *text)
    if (((unsigned char)c < 0x20 && c != '\t') || c == 0x7F) c = '?';
}

// Steps back over continuation bytes to the lead byte and compares the length it announces with
// what is there: 'a' E2 82 needs three bytes from E2 but has two, so only 'a' remains.
void drop_cut_utf8_character(std::string* text) {
  size_t lead = text->size();
  while (lead > 0 && text->size() - lead < 4 && ((unsigned char)(*text)[lead - 1] & 0xC0) == 0x80) lead--;
  if (lead == 0) return;
  const unsigned char c = (unsigned char)(*text)[lead - 1];
  const size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (want > 1 && text->size() - (lead - 1) < want) text->resize(lead - 1);
}
