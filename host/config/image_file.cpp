#include "host/config/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/image_id.h"
#include "replay/patch.h"
#include "runtime/checksum/checksum.h"

// A patched image the launcher makes is one this reader takes.
static_assert(PATCH_TARGET_LIMIT == (uint64_t)HOST_IMAGE_MAX_BYTES + 512, "patch and image limits differ");

namespace {

bool refuse(char* reason, size_t size, const char* text) {
  if (reason && size) std::snprintf(reason, size, "%s", text);
  return false;
}

}  // namespace

extern "C" bool host_image_size_fits(uint64_t length, char* reason, size_t reason_size) {
  char text[96];
  if (length == 0) return refuse(reason, reason_size, "empty file");
  if (length < HOST_IMAGE_MIN_BYTES) {
    std::snprintf(text, sizeof text, "too small: %llu bytes", (unsigned long long)length);
    return refuse(reason, reason_size, text);
  }
  // A copier header is 512 bytes ahead of the cartridge's power-of-two
  // contents, so only a size with that remainder may exceed the largest one.
  if (length > HOST_IMAGE_MAX_BYTES && !(length <= HOST_IMAGE_MAX_BYTES + 512 && length % 1024 == 512)) {
    std::snprintf(text, sizeof text, "too large: %llu bytes (at most %u, plus a 512-byte copier header)",
                  (unsigned long long)length, (unsigned)HOST_IMAGE_MAX_BYTES);
    return refuse(reason, reason_size, text);
  }
  return true;
}

extern "C" bool host_image_read(const char* path, uint8_t** bytes, uint64_t* size, char* reason,
                                size_t reason_size) {
  *bytes = nullptr;
  *size = 0;
  if (reason && reason_size) reason[0] = 0;
  if (!path || !path[0]) return refuse(reason, reason_size, "no path");
  struct stat st;
  if (stat(path, &st) != 0) return refuse(reason, reason_size, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return refuse(reason, reason_size, "a directory");
  // O_NONBLOCK keeps a FIFO's open from waiting for a writer; the type is
  // checked again on what was opened.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(reason, reason_size, std::strerror(errno));
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return refuse(reason, reason_size, std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return refuse(reason, reason_size, S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
  }
  const uint64_t length = (uint64_t)st.st_size;
  // A small file is judged after the archive check below, so a small archive
  // is named as one; the rest of the size rule holds before anything is read.
  if (length >= HOST_IMAGE_MIN_BYTES && !host_image_size_fits(length, reason, reason_size)) {
    close(fd);
    return false;
  }
  uint8_t* data = (uint8_t*)std::malloc(length);
  if (!data) {
    close(fd);
    return refuse(reason, reason_size, "out of memory");
  }
  uint64_t got = 0;
  while (got < length) {
    const ssize_t n = read(fd, data + got, (size_t)(length - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const char* why = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
      close(fd);
      std::free(data);
      return refuse(reason, reason_size, why);
    }
    got += (uint64_t)n;
  }
  close(fd);
  // The cartridge loader would take an archive's bytes for a cartridge and
  // give it a battery save of its own.
  if (const char* kind = rom_archive_kind(data, (size_t)length)) {
    std::free(data);
    char text[128];
    std::snprintf(text, sizeof text, "a %s archive, not a game image; extract the .sfc or .smc file from it first",
                  kind);
    return refuse(reason, reason_size, text);
  }
  // The rest of the size rule was asked before the read.
  if (length < HOST_IMAGE_MIN_BYTES && !host_image_size_fits(length, reason, reason_size)) {
    std::free(data);
    return false;
  }
  *bytes = data;
  *size = length;
  return true;
}

namespace {

// The device names Windows refuses (NTFS's windows_names), alone or before a
// dot, in any case: "CON", "nul.x", "COM1", "LPT0".
bool device_name(const char* name, size_t length) {
  const char* dot = static_cast<const char*>(std::memchr(name, '.', length));
  const size_t word = dot ? (size_t)(dot - name) : length;
  char upper[5] = {};
  if (word < 3 || word > 4) return false;
  for (size_t i = 0; i < word; ++i) upper[i] = (char)std::toupper((unsigned char)name[i]);
  if (word == 3) return !std::strcmp(upper, "CON") || !std::strcmp(upper, "PRN") || !std::strcmp(upper, "AUX") ||
                        !std::strcmp(upper, "NUL");
  return (!std::strncmp(upper, "COM", 3) || !std::strncmp(upper, "LPT", 3)) && upper[3] >= '0' && upper[3] <= '9';
}

// Whether the disk makes a folder of this name in base (it is there, or a
// trial one is made and removed again, with base when it was made for it):
// a disk may refuse a name for reasons of its own (FAT's non-ASCII names
// through fusefat). A base that is no folder and cannot be made one tells
// nothing of the name.
bool disk_takes_folder(const char* base, const char* folder) {
  struct stat st;
  if (stat(folder, &st) == 0) return S_ISDIR(st.st_mode);
  const bool made_base = mkdir(base, 0755) == 0;
  if (!made_base && (stat(base, &st) != 0 || !S_ISDIR(st.st_mode))) return true;
  const bool made = mkdir(folder, 0755) == 0;
  const bool takes = made || errno == EEXIST;
  if (made) rmdir(folder);
  if (made_base) rmdir(base);
  return takes;
}

}  // namespace

extern "C" bool host_image_save_folder(const char* base, const char* image_path, const uint8_t* bytes,
                                       uint64_t size, char* out, size_t out_size) {
  if (!out || out_size == 0) return false;
  out[0] = 0;
  const char* name = image_path ? image_path : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  const char* dot = std::strrchr(name, '.');
  size_t length = dot && dot > name ? (size_t)(dot - name) : std::strlen(name);
  bool usable = length > 0 && length <= 64 && name[0] != '.';
  bool others_refuse = false;
  for (size_t i = 0; usable && i < length; ++i) {
    const unsigned char c = (unsigned char)name[i];
    usable = c >= 0x20 && c != 0x7F && c != '\\';
    if (std::strchr(":?*\"<>|", c)) others_refuse = true;
  }
  // exFAT, FAT and NTFS refuse those characters, and NTFS (as Windows
  // names go) a name ending in a space or a dot.
  if (usable && (name[length - 1] == ' ' || name[length - 1] == '.')) others_refuse = true;
  if (usable && device_name(name, length)) others_refuse = true;
  const char* base_folder = base && base[0] ? base : "saves";
  char stem[65];
  if (usable && others_refuse) {
    // A folder made under that name where the disk took it keeps its saves.
    char kept[1024];
    struct stat st;
    const int n = std::snprintf(kept, sizeof kept, "%s/%.*s", base_folder, (int)length, name);
    usable = n > 0 && (size_t)n < sizeof kept && stat(kept, &st) == 0 && S_ISDIR(st.st_mode);
  }
  if (usable) {
    std::memcpy(stem, name, length);
    stem[length] = 0;
    char named[1024];
    const int n = std::snprintf(named, sizeof named, "%s/%s", base_folder, stem);
    usable = n > 0 && (size_t)n < sizeof named && disk_takes_folder(base_folder, named);
  }
  if (!usable) {
    uint8_t digest[32];
    sha256_buffer(bytes, bytes ? (size_t)size : 0, digest);
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
      stem[2 * i] = kHex[digest[i] >> 4];
      stem[2 * i + 1] = kHex[digest[i] & 15];
    }
    stem[16] = 0;
  }
  const int n = std::snprintf(out, out_size, "%s/%s", base_folder, stem);
  if (n < 0 || (size_t)n >= out_size) {
    out[0] = 0;
    return false;
  }
  return true;
}
