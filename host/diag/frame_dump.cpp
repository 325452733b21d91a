/*
 * Writes a numbered series of files into one folder: per frame a JSON record with a checksum, the
 * raw work RAM and, when asked for, a BMP picture. The folder, the frame range and the on/off
 * state sit in one shared record, g_fd, so framedump_start must succeed before a writer does
 * anything. Both writers close their files through finish, and an error there or on opening
 * switches the series off until the next successful start. The check of a state dump's base name
 * stands apart and uses none of this state.
 */
#include "host/diag/frame_dump.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "host/base/host_paths.h"

#include "runtime/checksum/checksum.h"
#include "runtime/console/services/services.h"

namespace {

// The range is inclusive at both ends: first 10 and last 12 dump three frames. The defaults cover
// every frame number.
struct FrameDumpSettings {
  bool active = false;
  char dir[512] = {0};
  bool pixels = false;
  uint32_t first = 0;
  uint32_t last = UINT32_MAX;
};

FrameDumpSettings g_fd;

// Decimal, 0x hexadecimal or leading-0 octal, like the C library's base 0.
uint32_t env_number(const char* name, uint32_t fallback) {
  const char* v = getenv(name);
  if (!v || !*v) return fallback;
  return (uint32_t)strtoul(v, nullptr, 0);
}

// A file that cannot be opened or written (a full disk, a file-size limit)
// is named with its reason and the dump stops, the game playing on; a file
// cut short is removed, not left to be read as a whole frame.
void give_up(const char* path, int err, bool opened) {
  // A file that was never opened is left alone, since the path may name something this dump did
  // not create.
  const bool removed = opened && remove(path) == 0;
  fprintf(stderr, "framedump: cannot write '%s': %s;%s the frame dump stops\n", path, strerror(err ? err : EIO),
          removed ? " the cut file is removed;" : "");
  g_fd.active = false;
}

// Closes f; false (said, the dump stopped) when a write or the close failed.
bool finish(FILE* f, const char* path, bool ok) {
  // The write's errno is taken before fclose can overwrite it. Buffered data may reach the disk
  // only in fclose, so a full disk can first show there.
  int err = ok ? 0 : errno;
  if (fclose(f) != 0) {
    if (!err) err = errno ? errno : EIO;
    ok = false;
  }
  if (!ok) give_up(path, err, true);
  return ok;
}

bool write_file(const char* path, const void* data, size_t size) {
  errno = 0;
  FILE* f = fopen(path, "wb");
  if (!f) {
    give_up(path, errno, false);
    return false;
  }
  return finish(f, path, fwrite(data, 1, size, f) == size);
}

}  // namespace

extern "C" bool framedump_start(const char* directory) {
  // Off until the end, so a failed start also ends a series that was running.
  g_fd.active = false;
  if (!directory || !*directory || strlen(directory) >= sizeof g_fd.dir) {
    fprintf(stderr, "framedump: cannot use the folder '%s': %s\n", directory ? directory : "",
            strerror(directory && *directory ? ENAMETOOLONG : ENOENT));
    return false;
  }
  snprintf(g_fd.dir, sizeof g_fd.dir, "%s", directory);
  const char* px = getenv("QUILLON_FRAMEDUMP_PIXELS");
  // Only the exact text "1" turns pictures on.
  g_fd.pixels = px && strcmp(px, "1") == 0;
  g_fd.first = env_number("QUILLON_FRAMEDUMP_START", 0);
  g_fd.last = env_number("QUILLON_FRAMEDUMP_END", UINT32_MAX);
  // The folder and any missing parents; a dump that could write nothing
  // does not start.
  char shown[sizeof g_fd.dir];
  // The tidied path is for the messages only; files are written under the directory as given.
  normal_path(g_fd.dir, shown, sizeof shown);
  if (!make_folder_chain(g_fd.dir)) {
    fprintf(stderr, "framedump: cannot make the folder '%s': %s\n", shown, strerror(errno));
    return false;
  }
  g_fd.active = true;
  printf("framedump: writing to '%s' frames %u..%u\n", shown, g_fd.first, g_fd.last);
  fflush(stdout);
  return true;
}

// Stays set after framedump_stop, so a caller must test the frame range as well.
extern "C" bool framedump_pixels_on(void) { return g_fd.pixels; }
extern "C" const char* framedump_directory(void) { return g_fd.dir; }

extern "C" void framedump_stop(void) { g_fd.active = false; }
extern "C" bool framedump_active(void) { return g_fd.active; }

extern "C" bool framedump_frame_in_range(uint32_t frame) {
  return g_fd.active && frame >= g_fd.first && frame <= g_fd.last;
}

extern "C" void framedump_wram(uint32_t frame, const uint8_t* wram) {
  if (!wram || !framedump_frame_in_range(frame)) return;
  // Enough for the longest name: 511 characters of folder, 7 for "/frame_", up to 10 digits and a
  // short suffix.
  char path[600];
  snprintf(path, sizeof path, "%s/frame_%06u.json", g_fd.dir, frame);
  char text[160];
  const int n = snprintf(text, sizeof text,
                         "{\n  \"frame\": %u,\n  \"wram_size\": %u,\n  \"crc32_wram\": \"0x%08X\"\n}\n",
                         frame, FRAMEDUMP_WRAM_BYTES, crc32_buffer(wram, FRAMEDUMP_WRAM_BYTES));
  // A failed record has already stopped the series, so the work RAM file is not tried.
  if (!write_file(path, text, (size_t)n)) return;
  snprintf(path, sizeof path, "%s/frame_%06u_wram.bin", g_fd.dir, frame);
  write_file(path, wram, FRAMEDUMP_WRAM_BYTES);
}

extern "C" void framedump_picture(uint32_t frame, const uint32_t* pixels, int32_t pitch, int32_t width,
                                  int32_t height) {
  // The pitch counts bytes: a picture 256 pixels wide needs at least 1024. The size limits keep
  // width * 4 far from overflowing.
  if (!g_fd.pixels || !pixels || width < 1 || width > 16384 || height < 1 || height > 16384 ||
      pitch < width * 4 || !framedump_frame_in_range(frame))
    return;
  char path[600];
  snprintf(path, sizeof path, "%s/frame_%06u.bmp", g_fd.dir, frame);
  errno = 0;
  FILE* f = fopen(path, "wb");
  if (!f) {
    give_up(path, errno, false);
    return;
  }
  uint8_t header[54];
  bmp_header(header, width, height);
  bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
  // Rows are written one by one because the pitch may be larger than the row; the first short
  // write ends the loop.
  for (int32_t y = 0; ok && y < height; y++) {
    const uint8_t* row = (const uint8_t*)pixels + (size_t)y * (size_t)pitch;
    ok = fwrite(row, 4, (size_t)width, f) == (size_t)width;
  }
  finish(f, path, ok);
}

extern "C" bool state_dump_name_allowed(const char* base_name) {
  // Two dots are refused anywhere in the name, so "a..b" fails too.
  const bool ok = base_name && *base_name && !strchr(base_name, '/') && !strstr(base_name, "..");
  if (!ok)
    fprintf(stderr, "state_dump: refusing base name '%s' (it must stay inside its folder)\n",
            base_name ? base_name : "");
  return ok;
}
