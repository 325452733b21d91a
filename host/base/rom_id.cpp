#include "host/base/rom_id.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_paths.h"
#include "host/base/text_util.h"
#include "host/base/write_failure.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"
#include "runtime/checksum/checksum.h"

namespace {

// One path and its line end; far below this.
constexpr uint64_t kCfgFileLimit = 64 * 1024;

// The user's own copy, as the launcher keeps it: beside the executable only
// when this user can write there, so one user never plays another's image.
bool rom_cfg_path(char* buf, size_t size) { return user_file_path("rom.cfg", buf, size); }

bool given(const char* s) { return s && s[0]; }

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
  bool ok = !std::ferror(f);
  std::fclose(f);
  *skip = rom_copier_header_size(out->size());
  return ok;
}

// Whether the regular file at path holds exactly these bytes.
bool file_holds(const char* path, const char* bytes, size_t n) {
  uint8_t* text = nullptr;
  uint64_t length = 0;
  const bool same = regular_file_read(path, kCfgFileLimit, &text, &length) == REGULAR_FILE_OK && length == n &&
                    std::memcmp(text, bytes, n) == 0;
  std::free(text);
  return same;
}

// Said once per file: start-up and the launcher write the same file several
// times, and one line with the reason is enough.
void tell_not_remembered(const char* path, const char* reason) {
  static std::string reported;
  if (reported == path) return;
  reported = path;
  write_failure_tell("[Launcher] Could not write %s (%s); the chosen file is not remembered for the next start", path,
                     reason);
}

char* dup_text(const char* s) {
  char* d = strdup(s ? s : "");
  if (!d) std::abort();
  return d;
}

}  // namespace

extern "C" {

bool rom_cfg_read_file(const char* path, char* buf, size_t size) {
  if (!buf || size == 0) return false;
  buf[0] = 0;
  if (!path || !path[0]) return false;
  // Only a regular file is read: a FIFO or a device named like the file
  // would stall the start.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const RegularFileStatus status = regular_file_read(path, kCfgFileLimit, &bytes, &length);
  const int err = errno;
  if (status != REGULAR_FILE_OK) {
    if (!(status == REGULAR_FILE_SYSTEM_ERROR && err == ENOENT))
      std::fprintf(stderr, "[Launcher] %s: %s\n", path, regular_file_status_text(status, err));
    return false;
  }
  // The first line, up to a NUL byte, without its CR; one too long for the
  // buffer is not taken, as cut it would name another file.
  // An editor's byte order mark is no part of the path.
  const size_t bom = utf8_bom_length((const char*)bytes, (size_t)length);
  size_t n = 0;
  while (bom + n < length && bytes[bom + n] != '\n' && bytes[bom + n] != 0) ++n;
  while (n > 0 && bytes[bom + n - 1] == '\r') --n;
  const bool fits = n < size;
  if (fits) std::memcpy(buf, bytes + bom, n);
  buf[fits ? n : 0] = 0;
  std::free(bytes);
  return fits && n > 0;
}

bool rom_cfg_read(char* buf, size_t size) {
  char path[HOST_PATH_MAX];
  if (buf && size) buf[0] = 0;
  return rom_cfg_path(path, sizeof path) && rom_cfg_read_file(path, buf, size);
}

bool rom_cfg_write_file(const char* path, const char* text) {
  if (!path || !path[0] || !text || !text[0]) return false;
  size_t n = std::strlen(text);
  char* line = (char*)std::malloc(n + 2);
  if (!line) return false;
  std::memcpy(line, text, n);
  line[n] = '\n';
  // A file that already names the image is left alone: on a full disk its
  // rewrite would fail, though the image is remembered.
  bool ok = file_holds(path, line, n + 1) || atomic_file_write(path, line, n + 1) == 1;
  const int err = errno;
  std::free(line);
  if (!ok) tell_not_remembered(path, std::strerror(err));
  return ok;
}

bool rom_cfg_holds(const char* image_path) {
  if (!image_path) return false;
  const size_t n = std::strlen(image_path);
  return !std::strchr(image_path, '\n') && !(n > 0 && image_path[n - 1] == '\r');
}

bool rom_cfg_write_path(const char* path, const char* image_path) {
  if (!path || !path[0] || !image_path || !image_path[0]) return false;
  // Written as it is, the next start would read the first line only: a
  // shorter name, perhaps another image's.
  if (!rom_cfg_holds(image_path)) {
    tell_not_remembered(path, "the image's path holds a line break");
    return false;
  }
  return rom_cfg_write_file(path, image_path);
}

bool rom_cfg_write(const char* rom) {
  char path[HOST_PATH_MAX];
  char resolved[HOST_PATH_MAX];
  resolved_path(rom, resolved, sizeof resolved);
  return rom_cfg_path(path, sizeof path) && rom_cfg_write_path(path, resolved);
}

namespace {

// The chosen image's line, its path without "." and ".." steps; the path
// itself stays as given for opening.
void say_chosen(const char* path) {
  char shown[HOST_PATH_MAX];
  normal_path(path, shown, sizeof shown);
  std::printf("[Launcher] ROM: %s\n", shown);
}

bool choose(int argc, char** argv, char* buf, size_t size, RomValidator validator, void* context, bool remember) {
  if (!buf || size == 0) return false;
  buf[0] = 0;
  for (int i = 1; i < argc && argv; ++i) {
    const char* a = argv[i];
    if (!a || !a[0] || a[0] == '-') continue;
    if (!absolute_path(a, buf, size)) {
      // Cut, it would name another file; as given, it would mean another
      // folder once start-up works beside the executable.
      buf[0] = 0;
      std::fprintf(stderr, "[Launcher] Cannot use '%s': the path is too long: %zu bytes, at most %zu\n", a,
                   std::strlen(a), size - 1);
      return false;
    }
    if (validator && !validator(buf, true, context)) return false;
    if (remember) rom_cfg_write(buf);
    say_chosen(buf);
    return true;
  }
  rom_cfg_read(buf, size);
  for (;;) {
    if (!buf[0] && !rom_file_chooser(buf, size)) {
      std::fprintf(stderr, "[Launcher] No ROM selected - exiting.\n");
      return false;
    }
    if (!validator || validator(buf, false, context)) break;
    buf[0] = 0;
  }
  if (remember) rom_cfg_write(buf);
  say_chosen(buf);
  return true;
}

}  // namespace

bool rom_choose(int argc, char** argv, char* buf, size_t size, RomValidator validator, void* context) {
  return choose(argc, argv, buf, size, validator, context, true);
}

bool rom_choose_with_known(int argc, char** argv, char* buf, size_t size, const RomCheck* check) {
  return choose(argc, argv, buf, size, identification_validator, (void*)check, true);
}

bool rom_choose_for_load(int argc, char** argv, char* buf, size_t size, const RomCheck* check) {
  return choose(argc, argv, buf, size, identification_validator, (void*)check, false);
}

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
  rom_digest_hex((const uint8_t*)context, 32, want_hex, false);
  rom_digest_hex(got, 32, got_hex, false);
  std::fprintf(stderr,
               "[Launcher] ROM SHA-256 mismatch.\n\nExpected:\n%s\nGot:\n%s\n\nPlease select the correct ROM file.\n",
               want_hex, got_hex);
  return false;
}

bool rom_validate_sha256_table(const char* path, bool, void* context) {
  const RomDigestTable* t = (const RomDigestTable*)context;
  std::string data;
  size_t skip = 0;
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
  rom_digest_hex(got, 32, hex, false);
  std::fprintf(stderr,
               "[Launcher] ROM SHA-256 %s matches no known hash.\n[Launcher] Warning: '%s' is not a recognized ROM for "
               "this build - loading anyway; the game may misbehave.\n",
               hex, path);
  return true;
}

KnownRomEntry* known_images_build(const GameDescriptor* desc, int32_t* count_out) {
  int32_t given_count = desc && desc->known_images && desc->known_image_count > 0 ? desc->known_image_count : 0;
  KnownRomEntry* t = (KnownRomEntry*)std::calloc((size_t)given_count + 1, sizeof(KnownRomEntry));
  if (!t) std::abort();
  for (int32_t i = 0; i < given_count; ++i) {
    const KnownRomEntry& e = desc->known_images[i];
    t[i] = KnownRomEntry{dup_text(e.name), dup_text(e.sha256), dup_text(e.sha1), dup_text(e.crc32), dup_text(e.note)};
  }
  int32_t count = given_count;
  const char* sha = desc ? desc->expected_sha256 : nullptr;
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
