/* The present step's copy of the PPU picture, with the BMP dumps that
 * QUILLON_FRAME_BMP (one file, every 60th frame or once at a frame) and
 * QUILLON_FRAME_BMP_DIR (numbered files from START to END every STEP
 * frames) ask for. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "runtime/console/run_frame.h"
#include "runtime/console/services/services.h"
#include "runtime/text/env_value.h"

typedef struct FrameDumps {
  int read;
  const char* file;
  long file_frame; /* -1: every 60th call */
  int file_done;
  uint64_t calls;
  const char* dir;
  long next, end, step;
} FrameDumps;

static FrameDumps g_dumps;

/* A frame number from NAME, dflt when unset or not one (which is named). */
static long env_frame(const char* name, long lo, long dflt) {
  char fallback[24];
  snprintf(fallback, sizeof fallback, "%ld", dflt);
  long n = dflt;
  env_number("frame_bmp", name, lo, INT_MAX, fallback, &n);
  return n;
}

static void read_settings(FrameDumps* d) {
  d->read = 1;
  const char* file = getenv("QUILLON_FRAME_BMP");
  d->file = file && *file ? file : NULL;
  d->file_frame = env_frame("QUILLON_FRAME_BMP_FRAME", -1, -1);
  const char* dir = getenv("QUILLON_FRAME_BMP_DIR");
  d->dir = dir && *dir ? dir : NULL;
  if (!d->dir) return;
  /* A folder that is not there takes no BMPs: said once, not at every field. */
  struct stat st;
  const int found = stat(d->dir, &st) == 0;
  if (!found || !S_ISDIR(st.st_mode)) {
    char line[1200];
    snprintf(line, sizeof line, "[frame_bmp] QUILLON_FRAME_BMP_DIR '%.1000s': %s; no BMPs are written\n", d->dir,
             found ? "not a folder" : strerror(errno));
    env_value_tell(line);
    d->dir = NULL;
    return;
  }
  d->next = env_frame("QUILLON_FRAME_BMP_START", 0, 0);
  d->end = env_frame("QUILLON_FRAME_BMP_END", 0, INT_MAX);
  d->step = env_frame("QUILLON_FRAME_BMP_STEP", 1, 60);
}

/* A BMP that cannot be written (a full disk, a file-size limit) is named
 * with its reason, once: that dump writes no more, the game plays on. */
static int dump_written(const char* path, int err) {
  if (!err) return 1;
  char line[1300];
  snprintf(line, sizeof line, "[frame_bmp] cannot write '%.1100s': %s; no more BMPs are written\n", path,
           strerror(err));
  env_value_tell(line);
  return 0;
}

void frame_copy_and_dump(uint32_t* destination, int32_t destination_pitch, const uint32_t* source,
                         int32_t width, int32_t height) {
  if (!destination || !source || width < 1 || height < 1) return;
  for (int32_t y = 0; y < height; y++)
    memcpy((uint8_t*)destination + (size_t)y * (size_t)destination_pitch, source + (size_t)y * (size_t)width,
           (size_t)width * 4);
  FrameDumps* d = &g_dumps;
  if (!d->read) read_settings(d);
  const long frame = runtime_frame_number();
  if (d->file) {
    if (d->file_frame < 0) {
      if (d->calls % 60 == 0 && !dump_written(d->file, bmp_write(d->file, source, width, height))) d->file = NULL;
    } else if (!d->file_done && frame >= d->file_frame) {
      if (!dump_written(d->file, bmp_write(d->file, source, width, height))) d->file = NULL;
      d->file_done = 1;
    }
  }
  d->calls++;
  if (d->dir) {
    char path[1100];
    while (d->dir && d->next <= frame && d->next <= d->end) {
      if (snprintf(path, sizeof path, "%s/frame_%06ld.bmp", d->dir, d->next) < (int)sizeof path &&
          !dump_written(path, bmp_write(path, source, width, height)))
        d->dir = NULL;
      d->next += d->step;
    }
  }
}
