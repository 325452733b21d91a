/*
 * Finds the ROM to run and decides whether it is the expected one. choose takes a path from the
 * command line, then rom.cfg, then a desktop file dialog, and passes it to a validator that
 * accepts or refuses it. The identifying validator loads the file, hashes it without its copier
 * header, compares it with the known entries and the expected SHA-256, and words a message from
 * the verdict and the cartridge header. Simpler validators check a CRC32, one digest or a digest
 * table. Known-image tables built here own their strings and must be released with
 * known_images_free.
 */
#include "host/rom_id.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_paths.h"
#include "replay/atomic_file.h"
#include "runtime/checksum/checksum.h"

static_assert(sizeof(RomIdentity) == 136, "RomIdentity is 136 bytes");

namespace {

// If the program's directory cannot be used, the bare name is taken, which resolves against the
// working directory.
void rom_cfg_path(char* buf, size_t size) {
  if (!path_in_exe_dir("rom.cfg", buf, size)) std::snprintf(buf, size, "%s", "rom.cfg");
}

// Appends while room remains; the text is cut at the buffer's end.
struct Msg {
  char* buf;
  size_t size;
  size_t used;
  // A null or zero-sized buffer simply swallows the text, so callers need not test whether a
  // message was wanted.
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (!buf || size == 0 || used + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf + used, size - used, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the full length even when it cuts. With size 16 and used 10, a 9-character
    // text stores 5, and used becomes 15, which makes later calls do nothing.
    used = (size_t)n >= size - used ? size - 1 : used + (size_t)n;
  }
};

// The output needs 2 * n + 1 characters: 65 for a SHA-256, 41 for a SHA-1.
void to_hex(const uint8_t* d, size_t n, char* out, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[d[i] >> 4];
    out[2 * i + 1] = digits[d[i] & 15];
  }
  out[2 * n] = 0;
}

bool given(const char* s) { return s && s[0]; }

// Null matches nothing, not even another null, so a missing digest cannot count as equal.
bool same_nocase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  // At least one string has ended here, so this is true only when both have; a mere prefix does
  // not match.
  return *a == *b;
}

}  // namespace

const char* rom_archive_kind(const uint8_t* d, size_t n) {
  if (!d) return nullptr;
  // ZIP data can start with a local file header (3, 4), with the end record when the archive is
  // empty (5, 6), or with the split-archive marker (7, 8).
  if (n > 3 && d[0] == 'P' && d[1] == 'K' &&
      ((d[2] == 3 && d[3] == 4) || (d[2] == 5 && d[3] == 6) || (d[2] == 7 && d[3] == 8)))
    return "ZIP";
  if (n > 5 && d[0] == 0x37 && d[1] == 0x7A && d[2] == 0xBC && d[3] == 0xAF && d[4] == 0x27 && d[5] == 0x1C)
    return "7-Zip";
  if (n > 5 && std::memcmp(d, "Rar!\x1A\x07", 6) == 0) return "RAR";
  if (n >= 2 && d[0] == 0x1F && d[1] == 0x8B) return "gzip";
  return nullptr;
}

namespace {

uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Indexed by the header's region byte; the caller checks it against 18, so the order and the count
// must stay in step with that test.
const char* const kRegions[] = {"Japan", "North America", "Europe", "Sweden", "Finland", "Denmark",
                                "France", "Netherlands", "Spain", "Germany", "Italy", "China",
                                "Indonesia", "South Korea", "International", "Canada", "Brazil",
                                "Australia"};

// Sums the image as if it filled a power-of-two space, repeating the tail. For 3 MB, l is 2 MB and
// the last 1 MB is counted twice, giving the sum of a 4 MB image. Only the low 16 bits are
// compared.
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

// A null context acts as a check with no expected digest, which rom_identify_file accepts at once.
// When forced, every failed verdict is reported but still let through.
bool identification_validator(const char* path, bool forced, void* context) {
  const RomCheck* c = (const RomCheck*)context;
  RomCheck none = {};
  if (!c) c = &none;
  const char* name = given(c->game_name) ? c->game_name : "This game";
  RomIdentity id;
  char msg[2048];
  int32_t v = rom_identify_file(path, c->known, c->known_count, c->expected_sha256, name, c->note, &id, msg,
                                sizeof msg);
  if (v == ROM_VERIFIED) return true;
  // Indexed by verdict, so the order must follow the ROM_* values. The first title is never
  // printed because a verified ROM has already returned.
  static const char* const kTitles[] = {"", "Wrong ROM", "ROM not recognized", "Archive, not a ROM",
                                        "ROM unreadable"};
  std::fprintf(stderr, "[Launcher] %s: '%s'\n[Launcher] %s\n", kTitles[v], path, msg);
  if (!forced) return false;
  std::fprintf(stderr, "[Launcher] Warning: continuing anyway with an unverified ROM\n");
  return true;
}

// The image as the validators see it: the whole file with a copier header
// skipped. Prints its message when the file cannot be opened.
bool read_image(const char* path, std::string* out, size_t* skip) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    std::fprintf(stderr, "[Launcher] Cannot open '%s'\n", path ? path : "");
    return false;
  }
  out->clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
  // fread returns 0 both at the end of the file and on an error, so ferror has to be asked before
  // the file is closed.
  bool ok = !std::ferror(f);
  std::fclose(f);
  *skip = rom_copier_header_size(out->size());
  return ok;
}

// Null becomes an empty string, which given() treats as absent. The copy is never null, since
// running out of memory aborts.
char* dup_text(const char* s) {
  char* d = strdup(s ? s : "");
  if (!d) std::abort();
  return d;
}

}  // namespace

extern "C" {

// ROM images come in whole kilobytes, so 512 bytes left over mark a copier header. 1,049,088 bytes
// is 1 MB plus 512 and yields 512; 1,048,576 yields 0.
size_t rom_copier_header_size(uint64_t file_size) { return file_size % 1024 == 512 ? 512 : 0; }

// Only the first line counts. With a usable buffer, every failure leaves it empty, which choose
// relies on since it ignores the result.
bool rom_cfg_read_file(const char* path, char* buf, size_t size) {
  if (!buf || size == 0) return false;
  buf[0] = 0;
  if (!path || !path[0]) return false;
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  if (!std::fgets(buf, (int)(size > INT_MAX ? INT_MAX : size), f)) buf[0] = 0;
  std::fclose(f);
  size_t n = std::strlen(buf);
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
  return n > 0;
}

bool rom_cfg_read(char* buf, size_t size) {
  char path[HOST_PATH_MAX];
  rom_cfg_path(path, sizeof path);
  return rom_cfg_read_file(path, buf, size);
}

bool rom_cfg_write_file(const char* path, const char* text) {
  if (!path || !path[0] || !text || !text[0]) return false;
  size_t n = std::strlen(text);
  // Room for the text, the newline and one spare byte; just n + 1 bytes are written, without a
  // terminator.
  char* line = (char*)std::malloc(n + 2);
  if (!line) return false;
  std::memcpy(line, text, n);
  line[n] = '\n';
  // The replacement goes through atomic_file_write, and only a return of 1 counts as success.
  bool ok = atomic_file_write(path, line, n + 1) == 1;
  std::free(line);
  return ok;
}

bool rom_cfg_write(const char* rom) {
  char path[HOST_PATH_MAX];
  rom_cfg_path(path, sizeof path);
  return rom_cfg_write_file(path, rom);
}

// Each command first tests that its tool exists, so a missing one prints nothing and the loop
// moves on to the next.
bool rom_file_chooser(char* buf, size_t size) {
  static const char* const kCommands[] = {
      "command -v zenity >/dev/null 2>&1 && zenity --file-selection --title='Select SNES ROM' "
      "--file-filter='SNES ROMs (.sfc .smc) | *.sfc *.smc *.SFC *.SMC' --file-filter='All files | *' "
      "2>/dev/null",
      "command -v kdialog >/dev/null 2>&1 && kdialog --getopenfilename \"${HOME:-/}\" "
      "'*.sfc *.smc *.SFC *.SMC|SNES ROMs' 2>/dev/null",
      "command -v qarma >/dev/null 2>&1 && qarma --file-selection --title='Select SNES ROM' 2>/dev/null",
      "command -v osascript >/dev/null 2>&1 && osascript -e 'POSIX path of (choose file with prompt "
      "\"Select SNES ROM\")' 2>/dev/null",
  };
  if (!buf || size == 0) return false;
  for (const char* cmd : kCommands) {
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* p = popen(cmd, "r");
    if (!p) continue;
    char line[1025] = "";
    if (!std::fgets(line, sizeof line, p)) line[0] = 0;
    // Drain the rest so the chooser never blocks on a full pipe.
    char sink[256];
    while (std::fgets(sink, sizeof sink, p)) {
    }
    // pclose waits for the dialog to end and gives its exit status, so it has to come after the
    // pipe is drained.
    int status = pclose(p);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    // A path is taken only if the tool succeeded and the text fits with its terminator; anything
    // else leaves buf untouched and tries the next command.
    if (n > 0 && status == 0 && n < size) {
      std::memcpy(buf, line, n + 1);
      return true;
    }
  }
  std::fprintf(stderr,
               "[Launcher] No ROM specified and no graphical file chooser found (install zenity or kdialog), "
               "and no cached rom.cfg.\nPass the ROM path as the first argument.\n");
  return false;
}

namespace {

// A path on the command line is validated as forced and decides the outcome alone: if it is
// refused, neither rom.cfg nor the dialog is consulted. The other sources are not forced, so a
// refusal leads to another pick.
bool choose(int argc, char** argv, char* buf, size_t size, RomValidator validator, void* context, bool remember) {
  if (!buf || size == 0) return false;
  buf[0] = 0;
  for (int i = 1; i < argc && argv; ++i) {
    const char* a = argv[i];
    // Options and empty arguments are skipped; the first remaining one is the ROM.
    if (!a || !a[0] || a[0] == '-') continue;
    if (!absolute_path(a, buf, size)) std::snprintf(buf, size, "%s", a);
    if (validator && !validator(buf, true, context)) return false;
    // The result is ignored, so a rom.cfg that cannot be written does not stop the launch.
    if (remember) rom_cfg_write(buf);
    std::printf("[Launcher] ROM: %s\n", buf);
    return true;
  }
  rom_cfg_read(buf, size);
  // The first pass tries the remembered path, if there is one. A refusal empties buf, so the next
  // pass opens the dialog; the loop ends when a pick is accepted or none is made.
  for (;;) {
    if (!buf[0] && !rom_file_chooser(buf, size)) {
      std::fprintf(stderr, "[Launcher] No ROM selected - exiting.\n");
      return false;
    }
    if (!validator || validator(buf, false, context)) break;
    buf[0] = 0;
  }
  if (remember) rom_cfg_write(buf);
  std::printf("[Launcher] ROM: %s\n", buf);
  return true;
}

}  // namespace

bool rom_choose(int argc, char** argv, char* buf, size_t size, RomValidator validator, void* context) {
  return choose(argc, argv, buf, size, validator, context, true);
}

bool rom_choose_with_known(int argc, char** argv, char* buf, size_t size, const RomCheck* check) {
  return choose(argc, argv, buf, size, identification_validator, (void*)check, true);
}

// Same selection as rom_choose_with_known, but rom.cfg keeps its previous path.
bool rom_choose_for_load(int argc, char** argv, char* buf, size_t size, const RomCheck* check) {
  return choose(argc, argv, buf, size, identification_validator, (void*)check, false);
}

int32_t known_rom_find_sha256(const KnownRomEntry* known, int32_t count, const char* sha256) {
  if (!known || !given(sha256)) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (same_nocase(known[i].sha256, sha256)) return i;
  return -1;
}

// Scores the four places where a SNES header can lie and describes the best one. It returns false,
// with buf empty, when none is convincing; buf may be null if only the answer matters.
bool rom_header_describe(const uint8_t* image, size_t size, bool short_style, char* buf, size_t buf_size) {
  if (buf && buf_size) buf[0] = 0;
  if (!image) return false;
  static const size_t kPositions[] = {0x7FC0, 0xFFC0, 0x40FFC0, 0x407FC0};
  int best = -1, best_score = -1;
  for (int i = 0; i < 4; ++i) {
    size_t pos = kPositions[i];
    // All 64 header bytes must be inside the image, so a 32 KB file can only be tested at 0x7FC0.
    if (size < pos + 64) continue;
    const uint8_t* h = image + pos;
    // The complement at offset 28 and the checksum at 30 are each other's inverse, as 0x1234 and
    // 0xEDCB, whose XOR is 0xFFFF.
    bool pair = (le16(h + 28) ^ le16(h + 30)) == 0xFFFF;
    uint8_t map = h[21];
    bool hi = pos == 0xFFC0 || pos == 0x40FFC0;
    // The map byte has to suit the position: 0x21 or 0x31 fits the two HiROM places, 0x20 or 0x30
    // the two LoROM ones. Bit 4 is ignored, so both speeds pass.
    bool map_fits = (map & 0xE0) == 0x20 &&
                    (hi ? (map & 0x0B) == 0x01 : ((map & 0x0F) == 0 || (map & 0x0F) == 2 || (map & 0x0F) == 3));
    int score = pair && map_fits ? 6 : map_fits ? 2 : pair ? 4 : 0;
    int printable = 0;
    for (int k = 0; k < 21; ++k)
      if ((h[k] >= 0x20 && h[k] <= 0x7E) || (h[k] >= 0xA0 && h[k] <= 0xDF)) ++printable;
    if (printable > 18) score += 2;
    // This is the high byte of the reset vector; bit 7 set means it points to 0x8000 or above,
    // where bank 0 holds ROM.
    if (h[61] & 0x80) score += 1;
    // A tie keeps the earlier position, because only a higher score replaces it.
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  // At least 6 points are needed. Map, title and vector alone reach 2 + 2 + 1 = 5, so a header
  // without the inverse pair never passes, while the pair with a printable title makes 4 + 2 = 6.
  if (best < 0 || best_score <= 5) return false;
  const uint8_t* h = image + kPositions[best];
  char title[22];
  // The title is shown in double quotes, so a quote inside it becomes a space, as do bytes outside
  // printable ASCII.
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

// Fills out and msg and returns the verdict. A game_name selects full sentences; without it the
// messages are short. A verified ROM leaves msg empty.
int32_t rom_identify(const uint8_t* data, size_t size, const KnownRomEntry* known, int32_t known_count,
                     const char* expected, const char* game_name, const char* note, RomIdentity* out,
                     char* msg, size_t msg_size) {
  RomIdentity local;
  // Callers may pass no result struct; the local one lets the rest write without testing for null.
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
  // Hashes cover the image after the copier header, so a dump gets the same digests with or
  // without one.
  image += header;
  image_size -= header;
  uint8_t sha256[32], sha1[20];
  sha256_buffer(image, image_size, sha256);
  sha1_buffer(image, image_size, sha1);
  uint32_t crc = crc32_buffer(image, image_size);
  to_hex(sha256, 32, out->sha256, false);
  to_hex(sha1, 20, out->sha1, false);
  std::snprintf(out->crc32, sizeof out->crc32, "%08X", crc);

  for (int32_t i = 0; known && i < known_count; ++i) {
    const KnownRomEntry& e = known[i];
    // An entry without any digest would pass all three tests below and match every file.
    if (!given(e.sha256) && !given(e.sha1) && !given(e.crc32)) continue;
    if (given(e.sha256) && !same_nocase(e.sha256, out->sha256)) continue;
    if (given(e.sha1) && !same_nocase(e.sha1, out->sha1)) continue;
    if (given(e.crc32) && !same_nocase(e.crc32, out->crc32)) continue;
    // The first match stays unless a later matching entry carries the expected SHA-256. If entry 0
    // matches by CRC32 alone and entry 3 by the expected digest, the index ends as 3.
    if (out->known_index < 0 || (given(expected) && same_nocase(e.sha256, expected))) out->known_index = i;
  }
  // Without an expected digest any non-empty file is verified, whether or not an entry matched.
  if (!given(expected) || same_nocase(expected, out->sha256)) {
    out->verdict = ROM_VERIFIED;
    return out->verdict;
  }
  if (out->known_index < 0) {
    // The raw data is tested, not the image: an archive whose size leaves 512 over a kilobyte
    // would otherwise lose its signature with the skipped header.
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
  // The expected digest is looked up only to give the wanted ROM a name; if it is not listed, a
  // general phrase stands in.
  int32_t wanted_index = known_rom_find_sha256(known, known_count, expected);
  const char* wanted_name =
      wanted_index >= 0 && given(known[wanted_index].name) ? known[wanted_index].name : "the original ROM";
  char wanted[256];
  std::snprintf(wanted, sizeof wanted, "%s (SHA-256 %s)", wanted_name, expected);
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
  // The title's own note closes every long failure message, after any note of the matched entry.
  if (long_style && given(note)) m.add(" %s", note);
  return out->verdict;
}

int32_t rom_identify_file(const char* path, const KnownRomEntry* known, int32_t known_count,
                          const char* expected, const char* game_name, const char* note, RomIdentity* out,
                          char* msg, size_t msg_size) {
  RomIdentity local;
  if (!out) out = &local;
  // With nothing to compare against, the file is not even opened, so the digests stay empty and a
  // missing file also counts as verified here.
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
    // malloc(0) may return null, which would look like a failed read, so an empty file gets one
    // byte. It then goes on as null data and receives the message for an empty file.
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
  int32_t v = rom_identify(len > 0 ? data : nullptr, (size_t)len, known, known_count, expected, game_name, note,
                           out, msg, msg_size);
  std::free(data);
  return v;
}

// The context points to the expected CRC32; null or 0 means no check, and the file is not opened.
// An unreadable file is refused even when forced.
bool rom_validate_crc32(const char* path, bool forced, void* context) {
  uint32_t expected = context ? *(const uint32_t*)context : 0;
  if (expected == 0) return true;
  std::string data;
  size_t skip = 0;
  if (!read_image(path, &data, &skip)) return false;
  uint32_t got = crc32_buffer(data.data() + skip, data.size() - skip);
  if (got == expected) return true;
  if (forced) {
    std::fprintf(stderr, "[Launcher] Warning: CRC mismatch for '%s' - continuing anyway\n", path);
    return true;
  }
  std::fprintf(stderr,
               "[Launcher] ROM CRC32 mismatch.\n\nExpected: %08X\nGot:      %08X\n\nPlease select the correct ROM "
               "file.\n",
               expected, got);
  return false;
}

// The context is the 32 raw digest bytes, not hex text; null accepts any path.
bool rom_validate_sha256(const char* path, bool forced, void* context) {
  if (!context) return true;
  std::string data;
  size_t skip = 0;
  if (!read_image(path, &data, &skip)) return false;
  uint8_t got[32];
  sha256_buffer(data.data() + skip, data.size() - skip, got);
  if (std::memcmp(got, context, 32) == 0) return true;
  if (forced) {
    std::fprintf(stderr, "[Launcher] Warning: SHA-256 mismatch for '%s' - continuing anyway\n", path);
    return true;
  }
  char want_hex[65], got_hex[65];
  to_hex((const uint8_t*)context, 32, want_hex, false);
  to_hex(got, 32, got_hex, false);
  std::fprintf(stderr,
               "[Launcher] ROM SHA-256 mismatch.\n\nExpected:\n%s\nGot:\n%s\n\nPlease select the correct ROM file.\n",
               want_hex, got_hex);
  return false;
}

// Only an unreadable file is refused. An unlisted digest, or a null table, gives a warning and
// loads anyway, whatever the forced flag says.
bool rom_validate_sha256_table(const char* path, bool, void* context) {
  const RomDigestTable* t = (const RomDigestTable*)context;
  std::string data;
  size_t skip = 0;
  // Opening once beforehand lets a missing file get the message that asks for another pick,
  // instead of the one from read_image.
  FILE* probe = path ? std::fopen(path, "rb") : nullptr;
  if (!probe) {
    std::fprintf(stderr, "[Launcher] '%s' is not readable - pick again.\n", path ? path : "");
    return false;
  }
  std::fclose(probe);
  if (!read_image(path, &data, &skip)) {
    std::fprintf(stderr, "[Launcher] '%s' is not readable - pick again.\n", path);
    return false;
  }
  uint8_t got[32];
  sha256_buffer(data.data() + skip, data.size() - skip, got);
  for (int32_t i = 0; t && i < t->count; ++i)
    if (std::memcmp(t->digests[i], got, 32) == 0) return true;
  char hex[65];
  to_hex(got, 32, hex, false);
  std::fprintf(stderr,
               "[Launcher] ROM SHA-256 %s matches no known hash.\n[Launcher] Warning: '%s' is not a recognized ROM for "
               "this build - loading anyway; the game may misbehave.\n",
               hex, path);
  return true;
}

// Deep-copies the descriptor's list, so the table does not depend on its strings. The caller owns
// the result and needs the returned count to free it.
KnownRomEntry* known_images_build(const GameDescriptor* desc, int32_t* count_out) {
  int32_t given_count = desc && desc->known_images && desc->known_image_count > 0 ? desc->known_image_count : 0;
  // One extra slot leaves room for the expected image added below, and keeps the allocation
  // non-zero for an empty list.
  KnownRomEntry* t = (KnownRomEntry*)std::calloc((size_t)given_count + 1, sizeof(KnownRomEntry));
  if (!t) std::abort();
  for (int32_t i = 0; i < given_count; ++i) {
    const KnownRomEntry& e = desc->known_images[i];
    t[i] = KnownRomEntry{dup_text(e.name), dup_text(e.sha256), dup_text(e.sha1), dup_text(e.crc32), dup_text(e.note)};
  }
  int32_t count = given_count;
  const char* sha = desc ? desc->expected_sha256 : nullptr;
  // The expected ROM is added only if its digest has full length and is not yet listed, so it
  // appears once and rom_identify can name it.
  if (sha && std::strlen(sha) == 64 && known_rom_find_sha256(t, count, sha) < 0) {
    char name[160];
    if (given(desc->region))
      std::snprintf(name, sizeof name, "%s (%s)", desc->display_name ? desc->display_name : "", desc->region);
    else
      std::snprintf(name, sizeof name, "%s", desc->display_name ? desc->display_name : "");
    t[count++] = KnownRomEntry{dup_text(name), dup_text(sha), dup_text(""), dup_text(desc->expected_crc32),
                               dup_text("")};
  }
  if (count_out) *count_out = count;
  return t;
}

// Takes only tables from known_images_build, because every string is freed; the casts drop the
// const that the entry type puts on them.
void known_images_free(KnownRomEntry* t, int32_t count) {
  if (!t) return;
  for (int32_t i = 0; i < count; ++i) {
    std::free((void*)t[i].name);
    std::free((void*)t[i].sha256);
    std::free((void*)t[i].sha1);
    std::free((void*)t[i].crc32);
    std::free((void*)t[i].note);
  }
  std::free(t);
}

// Accepts exactly 64 and 8 hex digits in either case, without a prefix. Outputs are written only
// after both texts parse, so a failure leaves them unchanged, and either pointer may be null.
bool parse_expected_digests(const char* sha_text, const char* crc_text, uint8_t sha_out[32], uint32_t* crc_out) {
  auto hexval = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (!sha_text || !crc_text || std::strlen(sha_text) != 64 || std::strlen(crc_text) != 8) return false;
  uint8_t sha[32];
  for (int i = 0; i < 32; ++i) {
    int hi = hexval(sha_text[2 * i]), lo = hexval(sha_text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make one byte, the first being the high half: "a7" gives 10 << 4 | 7 = 167.
    sha[i] = (uint8_t)(hi << 4 | lo);
  }
  uint32_t crc = 0;
  for (int i = 0; i < 8; ++i) {
    int v = hexval(crc_text[i]);
    if (v < 0) return false;
    crc = crc << 4 | (uint32_t)v;
  }
  if (sha_out) std::memcpy(sha_out, sha, 32);
  if (crc_out) *crc_out = crc;
  return true;
}

}  // extern "C"
