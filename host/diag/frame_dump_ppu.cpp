// The PPU part of the frame dumps: video memory, palette and a register
// summary of the presented frame.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/diag/frame_dump.h"
#include "runtime/console/ppu/ppu.h"

namespace {

// Read again at each call, unlike the pixel switch, which framedump_start reads once.
bool video_dumps_on() {
  const char* v = getenv("QUILLON_FRAMEDUMP_VIDEO");
  return v && strcmp(v, "1") == 0;
}

// Writes each word low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void write_words(const char* path, const uint16_t* words, size_t count) {
  FILE* f = fopen(path, "wb");
  if (!f) return;
  uint8_t buf[512];
  // The inner loop advances i, up to 256 words per block; 32768 words take 128 blocks.
  for (size_t i = 0; i < count;) {
    size_t n = 0;
    for (; n < sizeof buf / 2 && i < count; n++, i++) {
      buf[2 * n] = (uint8_t)words[i];
      buf[2 * n + 1] = (uint8_t)(words[i] >> 8);
    }
    if (fwrite(buf, 2, n, f) != n) break;
  }
  fclose(f);
}

}  // namespace

extern "C" void framedump_ppu(uint32_t frame, const Ppu* ppu) {
  // The pixel switch alone is not enough, as it outlives a stop; the range test also requires the
  // series to be active.
  if (!ppu || !framedump_pixels_on() || !video_dumps_on() || !framedump_frame_in_range(frame))
    return;
  const char* dir = framedump_directory();
  char path[600];
  snprintf(path, sizeof path, "%s/frame_%06u_vram.bin", dir, frame);
  // 32768 words make a file of 65536 bytes; the 256 palette words below make 512.
  write_words(path, ppu->vram, 32768);
  snprintf(path, sizeof path, "%s/frame_%06u_cgram.bin", dir, frame);
  write_words(path, ppu->cgram, 256);
  snprintf(path, sizeof path, "%s/frame_%06u_ppu.json", dir, frame);
  FILE* f = fopen(path, "wb");
  if (!f) return;
  const PpuRegs& r = ppu->r;
  // Layers 1 and 2 fill the low byte, 3 and 4 the high one: 0x21 and 0x43 give 0x4321, printed as
  // 17185.
  const unsigned tile_base = (unsigned)r.bg12nba | (unsigned)r.bg34nba << 8;
  // Three bytes in one number: 0x33, 0x02 and 0x01 give 0x010233, printed as 66099.
  const unsigned window_sel = (unsigned)r.w12sel | (unsigned)r.w34sel << 8 | (unsigned)r.wobjsel << 16;
  fprintf(f,
          "{\"frame\":%u,\"bgmode\":%u,\"bg_tile_address\":%u,\"bg_maps\":[%u,%u,%u,%u],"
          "\"hscroll\":[%u,%u,%u,%u],\"vscroll\":[%u,%u,%u,%u],\"screen_enabled\":[%u,%u],"
          "\"screen_windowed\":[%u,%u],\"cgadsub\":%u,\"cgwsel\":%u,\"fixed_color\":%u,"
          "\"windowsel\":%u,\"window_positions\":[%u,%u,%u,%u]}\n",
          frame, r.bgmode, tile_base, r.bgsc[0], r.bgsc[1], r.bgsc[2], r.bgsc[3], r.hofs[0], r.hofs[1],
          r.hofs[2], r.hofs[3], r.vofs[0], r.vofs[1], r.vofs[2], r.vofs[3], r.tm, r.ts, r.tmw, r.tsw,
          r.cgadsub, r.cgwsel, r.fixed_colour, window_sel, r.wh[0], r.wh[1], r.wh[2], r.wh[3]);
  fclose(f);
}
