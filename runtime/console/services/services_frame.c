/* The present step's copy of the PPU picture, with the BMP dumps that
 * QUILLON_FRAME_BMP (one file, every 60th frame or once at a frame) and
 * QUILLON_FRAME_BMP_DIR (numbered files from START to END every STEP
 * frames) ask for. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/run_frame.h"
#include "runtime/console/services/services.h"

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

static long env_long(const char* name, long dflt) {
  const char* v = getenv(name);
  if (!v || !*v) return dflt;
  char* end = NULL;
  const long n = strtol(v, &end, 10);
  return end && *end == '\0' ? n : dflt;
}

static void read_settings(FrameDumps* d) {
  d->read = 1;
  const char* file = getenv("QUILLON_FRAME_BMP");
  d->file = file && *file ? file : NULL;
  d->file_frame = env_long("QUILLON_FRAME_BMP_FRAME", -1);
  const char* dir = getenv("QUILLON_FRAME_BMP_DIR");
  d->dir = dir && *dir ? dir : NULL;
  if (d->dir) {
    d->next = env_long("QUILLON_FRAME_BMP_START", 0);
    d->end = env_long("QUILLON_FRAME_BMP_END", INT_MAX);
    d->step = env_long("QUILLON_FRAME_BMP_STEP", 60);
    if (d->step <= 0) d->step = 60;
  }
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
      if (d->calls % 60 == 0) bmp_write(d->file, source, width, height);
    } else if (!d->file_done && frame >= d->file_frame) {
      bmp_write(d->file, source, width, height);
      d->file_done = 1;
    }
  }
  d->calls++;
  if (d->dir) {
    char path[1100];
    while (d->next <= frame && d->next <= d->end) {
      if (snprintf(path, sizeof path, "%s/frame_%06ld.bmp", d->dir, d->next) < (int)sizeof path)
        bmp_write(path, source, width, height);
      d->next += d->step;
    }
  }
}
