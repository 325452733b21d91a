/* The data ROM: 1,024 24-bit words computed from closed forms at load, and
 * checked against a file the user may supply (the file wins when they
 * differ). */
#define _GNU_SOURCE /* sincos */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/cx4/cx4.h"

/* Fills the 1,024-word table in c->dataRom from formulas, then lets a file confirm or replace it.
   cx4_load_firmware drives both steps: synthesis comes first, because the file check compares
   against the table already in place, and then candidate paths are tried until one yields a full
   3,072 bytes. A missing or short file only moves the search on and leaves the synthesized words
   standing. */
static uint32_t isqrt64(uint64_t v) {
  /* The double root may be one off after rounding, so the two loops below move it to the exact
     floor. */
  uint64_t r = (uint64_t)sqrt((double)v);
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return (uint32_t)r;
}

void cx4_synthesize_data_rom(Cx4* c) {
  if (!c) return;
  uint32_t* w = c->dataRom;
  /* Index 0 has no reciprocal, so it gets the largest word and the loop starts at 1. */
  w[0] = 0xFFFFFF;
  for (uint32_t k = 1; k < 256; ++k) w[k] = 0x800000u / k;
  /* The root of k * 2^40 is sqrt(k) * 2^20: k = 4 gives 0x200000, and k = 255 still fits 24 bits. */
  for (uint32_t k = 0; k < 256; ++k) w[256 + k] = isqrt64((uint64_t)k << 40) & 0xFFFFFF;
  for (int k = 0; k < 128; ++k) {
    double sn, cs;
    sincos(k * M_PI * (1.0 / 256), &sn, &cs);
    w[512 + k] = (uint32_t)(int64_t)floor(16777216.0 * sn) & 0xFFFFFF;
    /* The factor is 2^24 / pi, so k = 64, whose arc sine is pi / 6, gives about 2^24 / 6. */
    w[640 + k] = (uint32_t)(int64_t)floor(asin(k / 128.0) * 5340353.715440872) & 0xFFFFFF;
    /* The tangent at k = 64 is exactly 1, but a library result a hair below it would floor to
       0xFFFF. */
    w[768 + k] = k == 64 ? 0x010000u
                         : (uint32_t)(int64_t)floor(tan(k * M_PI * (1.0 / 256)) * 65536.0) & 0xFFFFFF;
    /* At k = 0 the cosine gives 2^24, one more than 24 bits hold; it is clamped, since the mask
       alone would turn it into 0. */
    const int64_t t = (int64_t)trunc(16777216.0 * cs);
    w[896 + k] = t > 16777215 ? 0xFFFFFFu : (uint32_t)t & 0xFFFFFF;
  }
  c->dataRomReady = 1;
}

int cx4_check_data_rom_file(Cx4* c, const char* path) {
  if (!c || !path) return 0;
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  static uint8_t buf[3 * CX4_DATA_ROM_WORDS];
  const size_t got = fread(buf, 1, sizeof buf, f);
  fclose(f);
  /* Only a short file is refused; bytes past the first 3,072 are not read. */
  if (got < sizeof buf) {
    fprintf(stderr, "[cx4] %s is %u bytes, expected 3072 \xE2\x80\x94 ignoring\n", path,
            (unsigned)got);
    return 0;
  }
  uint32_t file[CX4_DATA_ROM_WORDS];
  unsigned diffs = 0, first = 0;
  for (unsigned i = 0; i < CX4_DATA_ROM_WORDS; ++i) {
    /* Words are stored low byte first: 56 34 12 reads as 0x123456. */
    file[i] = (uint32_t)buf[3 * i] | (uint32_t)buf[3 * i + 1] << 8 | (uint32_t)buf[3 * i + 2] << 16;
    if (file[i] != c->dataRom[i] && diffs++ == 0) first = i;
  }
  if (!diffs) {
    fprintf(stderr, "[cx4] data ROM synthesis VERIFIED bit-exact against %s (1024/1024)\n", path);
    return 1;
  }
  fprintf(stderr,
          "\n[cx4] ***  SYNTHESIS MISMATCH  ***\n[cx4] %u of 1024 synthesized entries differ from %s "
          "(first at %u:\n[cx4] synth=%#08x file=%#08x). Trusting the FILE and continuing.\n[cx4] "
          "This means the closed-form model is wrong on this platform's\n[cx4] libm \xE2\x80\x94 "
          "please report it; see tests/test_cx4_datarom.\n\n",
          diffs, path, first, c->dataRom[first], file[first]);
  memcpy(c->dataRom, file, sizeof file);
  return 1;
}

/* The image's directory followed by cx4.rom; "cx4.rom" for a bare name. */
static int beside_image(const char* game, char* out, size_t cap) {
  if (!game || !*game || strlen(game) >= 1008) return 0;
  size_t dir = 0;
  for (size_t i = 0; game[i]; ++i)
    if (game[i] == '/' || game[i] == '\\') dir = i + 1;
  /* With the directory "games/" dir is 6, and the copied name brings its own terminator. */
  if (dir + sizeof "cx4.rom" > cap) return 0;
  memcpy(out, game, dir);
  memcpy(out + dir, "cx4.rom", sizeof "cx4.rom");
  return 1;
}

int cx4_load_firmware(Cx4* c, const char* game) {
  if (!c) return 0;
  cx4_synthesize_data_rom(c);
  const char* env = getenv("QUILLON_CX4_ROM");
  /* The environment's path goes before the fixed names and the image's directory. */
  if (env && *env && cx4_check_data_rom_file(c, env)) return 1;
  static const char* const fixed[] = {"cx4.rom", "cx4.data.rom", "firmware/cx4.rom"};
  for (unsigned i = 0; i < 3; ++i)
    if (cx4_check_data_rom_file(c, fixed[i])) return 1;
  char path[1024];
  if (beside_image(game, path, sizeof path) && cx4_check_data_rom_file(c, path)) return 1;
  fputs("[cx4] data ROM synthesized from closed forms (no cx4.rom present to cross-check against; "
        "none is required)\n",
        stderr);
  return 1;
}
