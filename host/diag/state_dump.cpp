// The one-shot state dump: picture, memories, registers, the frame's
// register writes, DMA events and audio-port events, and an info record,
// all under one base name.
#include "host/diag/state_dump.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "host/diag/frame_dump.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/console/cart.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"

extern "C" uint8_t ppu_layer_mask;

namespace {

// Carries the folder, the base name and the result through all the parts of one dump. Once set,
// failed stays set, while the later parts are still tried. Since open and finish share path, a
// file must be finished before the next is opened, or finish would report and remove the wrong
// one.
struct Dumper {
  const char* dir;
  const char* base;
  bool failed = false;
  // The file open now (one at a time).
  char path[1100] = "";

  // Builds the full path, or a name relative to the current folder when dir is null or empty:
  // "out", "a" and ".info.json" give "out/a.info.json". False when the result does not fit, so
  // that a shortened name is never opened.
  bool name(const char* suffix, char* out, size_t size) {
    const int n = dir && dir[0] ? snprintf(out, size, "%s/%s%s", dir, base, suffix)
                                : snprintf(out, size, "%s%s", base, suffix);
    return n >= 0 && (size_t)n < size;
  }
  FILE* open(const char* suffix) {
    // Cleared so that a name that did not fit, for which fopen is not called, is reported as too
    // long and not with an older error.
    errno = 0;
    FILE* f = name(suffix, path, sizeof path) ? fopen(path, "wb") : nullptr;
    if (!f) {
      printf("state_dump: cannot open '%s': %s\n", path, strerror(errno ? errno : ENAMETOOLONG));
      failed = true;
    }
    return f;
  }
  // Closes; any short write or close error is a failure. A file cut short
  // (a full disk, a file-size limit) is removed, not left to be read as a
  // whole part of the dump.
  bool finish(FILE* f, bool ok) {
    // Saved before fclose and unlink, which may both change errno.
    int err = ok ? 0 : errno;
    if (fclose(f) != 0) {
      ok = false;
      if (!err) err = errno;
    }
    if (ok) return true;
    failed = true;
    const bool removed = unlink(path) == 0;
    printf("state_dump: cannot write '%s': %s; %s\n", path, strerror(err ? err : EIO),
           removed ? "the cut file is removed" : "the file is cut");
    return false;
  }
  void bytes(const char* suffix, const void* data, size_t size) {
    FILE* f = open(suffix);
    // A null file needs no handling here: open has already reported it and set failed.
    if (f) finish(f, fwrite(data, 1, size, f) == size);
  }
  // Converts to low byte first before writing, so the file does not depend on the host's byte
  // order.
  void words(const char* suffix, const uint16_t* w, size_t count) {
    std::vector<uint8_t> b(count * 2);
    for (size_t i = 0; i < count; ++i) {
      b[2 * i] = (uint8_t)w[i];
      b[2 * i + 1] = (uint8_t)(w[i] >> 8);
    }
    bytes(suffix, b.data(), b.size());
  }
};

// Stores the low 16 bits and drops the rest; put32 relies on this when it passes its whole value
// for the lower half.
void put16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// Names for the source column of the register log; an unknown value becomes "?" and its row is
// kept.
const char* source_name(uint8_t s) {
  switch (s) {
    case 0: return "cpu";
    case 1: return "dma";
    case 2: return "hdma";
    case 3: return "replay";
    default: return "?";
  }
}

// Covers kinds 4 to 8, the same range that write_apu_events lets through.
const char* event_name(uint8_t kind) {
  switch (kind) {
    case 4: return "cpu_wr";
    case 5: return "spc_rd";
    case 6: return "spc_wr";
    case 7: return "cpu_rd";
    case 8: return "cpu_ap";
    default: return "?";
  }
}

// Writes the picture twice: raw 32-bit pixels from the top row down, and a 24-bit BMP from the
// bottom row up. With 224 rows the raw file has 229376 bytes and the BMP 54 + 172032 = 172086. The
// pitch is in bytes, first_column in pixels, and each row must hold 256 pixels from that column
// on.
void write_picture(Dumper& d, const uint32_t* pixels, int32_t pitch, int32_t first_column, int32_t rows) {
  const size_t n = (size_t)rows;
  std::vector<uint8_t> bgrx, bmp;
  // Running out of memory counts as a failed part, and the exception does not leave through the C
  // interface; the rest of the dump goes on.
  try {
    bgrx.resize(n * 1024);
    bmp.resize(54 + n * 768);
  } catch (...) {
    d.failed = true;
    return;
  }
  for (size_t y = 0; y < n; ++y) {
    // The pitch is applied to a byte pointer and the column only after the cast back to pixels.
    const uint32_t* row = (const uint32_t*)((const uint8_t*)pixels + y * (size_t)pitch) + first_column;
    // A pixel 0x00112233 is stored as 33 22 11 00, that is B, G, R and the unused byte.
    for (int x = 0; x < 256; ++x) put32(&bgrx[y * 1024 + (size_t)x * 4], row[x]);
  }
  d.bytes(".fb.bgrx", bgrx.data(), bgrx.size());
  // The buffer starts out zeroed, so header fields not set below are 0, among them the compression
  // field, which means uncompressed.
  uint8_t* h = bmp.data();
  h[0] = 'B';
  h[1] = 'M';
  put32(h + 2, (uint32_t)(54 + n * 768));
  // The pixels start after the 14-byte file header and the 40-byte info header.
  put32(h + 10, 54);
  put32(h + 14, 40);
  put32(h + 18, 256);
  // A positive height tells a BMP reader that the bottom row comes first, which is why the loop
  // below flips the rows.
  put32(h + 22, (uint32_t)rows);
  put16(h + 26, 1);
  put16(h + 28, 24);
  // A row of 256 * 3 = 768 bytes is already a multiple of 4, so it needs no padding.
  put32(h + 34, (uint32_t)(n * 768));
  for (size_t y = 0; y < n; ++y) {
    // With 224 rows, output row 0 takes picture row 223.
    const uint8_t* src = &bgrx[(n - 1 - y) * 1024];
    uint8_t* dst = h + 54 + y * 768;
    for (int x = 0; x < 256; ++x) memcpy(dst + x * 3, src + x * 4, 3);  // B, G, R
  }
  d.bytes(".fb.bmp", bmp.data(), bmp.size());
}

// Writes the same keys in every case: without a machine or PPU the registers print as zeros, and
// so do the channels without a DMA unit.
void write_regs(Dumper& d, const Snes* s, uint32_t frame) {
  FILE* f = d.open(".regs.json");
  if (!f) return;
  const Ppu* p = s ? s->ppu : nullptr;
  PpuRegs r{};
  if (p) r = p->r;
  const unsigned tile = (unsigned)r.bg12nba | (unsigned)r.bg34nba << 8;
  const unsigned wsel = (unsigned)r.w12sel | (unsigned)r.w34sel << 8 | (unsigned)r.wobjsel << 16;
  // The object logic goes in the high byte: 0xE4 and 0x01 give 0x01E4, printed as 484.
  const unsigned wlog = (unsigned)r.wbglog | (unsigned)r.wobjlog << 8;
  bool ok = fprintf(f, "{\n  \"frame\": %u,\n", frame) > 0;
  ok &= fprintf(f, "  \"inidisp\": %u, \"obsel\": %u, \"bgmode\": %u, \"mosaic\": %u,\n", r.inidisp, r.obsel,
                r.bgmode, r.mosaic) > 0;
  ok &= fprintf(f, "  \"bgsc\": [%u, %u, %u, %u], \"bg_tile_adr\": %u,\n", r.bgsc[0], r.bgsc[1], r.bgsc[2],
                r.bgsc[3], tile) > 0;
  ok &= fprintf(f, "  \"hscroll\": [%u, %u, %u, %u], \"vscroll\": [%u, %u, %u, %u],\n", r.hofs[0], r.hofs[1],
                r.hofs[2], r.hofs[3], r.vofs[0], r.vofs[1], r.vofs[2], r.vofs[3]) > 0;
  // These are printed as signed 16-bit values: 0xFF00 appears as -256.
  ok &= fprintf(f, "  \"m7sel\": %u, \"setini\": %u, \"m7matrix\": [%d, %d, %d, %d, %d, %d, %d, %d],\n", r.m7sel,
                r.setini, (int16_t)r.m7a, (int16_t)r.m7b, (int16_t)r.m7c, (int16_t)r.m7d, (int16_t)r.m7x,
                (int16_t)r.m7y, (int16_t)r.m7hofs, (int16_t)r.m7vofs) > 0;
  ok &= fprintf(f, "  \"fixed_color\": %u, \"windowsel\": %u, \"wbgobjlog\": %u,\n", r.fixed_colour, wsel, wlog) > 0;
  ok &= fprintf(f, "  \"window\": [%u, %u, %u, %u],\n", r.wh[0], r.wh[1], r.wh[2], r.wh[3]) > 0;
  ok &= fprintf(f, "  \"tm\": %u, \"ts\": %u, \"tmw\": %u, \"tsw\": %u,\n", r.tm, r.ts, r.tmw, r.tsw) > 0;
  ok &= fprintf(f, "  \"cgwsel\": %u, \"cgadsub\": %u,\n", r.cgwsel, r.cgadsub) > 0;
  ok &= fprintf(f, "  \"hdmaen_last\": %u,\n  \"dma\": [\n", snes_last_hdmaen) > 0;
  for (int i = 0; i < 8; ++i) {
    DmaChannel c{};
    if (s && s->dma) c = s->dma->channel[i];
    ok &= fprintf(f,
                  "    {\"ch\": %d, \"mode\": %u, \"indirect\": %d, \"fromB\": %d, \"bAdr\": %u, \"aBank\": %u, "
                  "\"aAdr\": %u, \"indBank\": %u, \"size\": %u, \"hdmaActive\": %d}%s\n",
                  i, c.mode, c.indirect, c.fromB, c.bAdr, c.aBank, c.aAdr, c.indBank, c.size, c.hdmaActive,
                  i < 7 ? "," : "") > 0;
  }
  ok &= fprintf(f, "  ]\n}\n") > 0;
  d.finish(f, ok);
}

void write_reglog(Dumper& d, uint32_t frame) {
  FILE* f = d.open(".ppuw.tsv");
  if (!f) return;
  std::vector<PpuRegLogEntry> e(65536);
  int overflow = 0;
  const uint32_t n = ppu_reglog_collect_frame(frame, e.data(), (uint32_t)e.size(), &overflow);
  // An overflow only adds a note to the heading; the entries that were collected are still
  // written.
  bool ok = fprintf(f, "# frame\tline\taddr\tvalue\tsource%s\n", overflow ? "\t(ring evicted part of this frame)" : "") > 0;
  for (uint32_t i = 0; i < n && ok; ++i)
    ok = fprintf(f, "%u\t%d\t%04X\t%02X\t%s\n", e[i].frame, e[i].line, e[i].address, e[i].value,
                 source_name(e[i].source)) > 0;
  d.finish(f, ok);
}

void write_dma_events(Dumper& d) {
  // The frame-snapshot query yields no DMA events in this program.
  FILE* f = d.open(".dma.tsv");
  if (!f) return;
  d.finish(f, fprintf(f, "# frame\tline\tphase\tchannel\tdir\tsource\tbreg\tdest\tsize\n") > 0);
}

// The audio-port file decides the result together with the earlier steps.
void write_gsu_runs(Dumper& d) {
  FILE* f = d.open(".gsu.tsv");
  if (!f) return;
  std::vector<GsuRunLogEntry> runs(GSU_RUN_LOG_SIZE);
  const int n = gsu_copy_run_log(runs.data(), (int)runs.size());
  bool ok = fprintf(f, "# start_master\tstop_master\tclocks\tpc24\n") > 0;
  for (int i = 0; i < n && ok; i++) {
    const GsuRunLogEntry& e = runs[(size_t)i];
    // A run with no stop time gets -1, as the unsigned subtraction would give a huge number. Start
    // 1000 and stop 1600 give 600.
    const long long clocks = e.stopMaster ? (long long)(e.stopMaster - e.startMaster) : -1;
    ok = fprintf(f, "%llu\t%llu\t%lld\t%06X\n", (unsigned long long)e.startMaster,
                 (unsigned long long)e.stopMaster, clocks, (unsigned)e.pc24) > 0;
  }
  d.finish(f, ok);
}

void write_apu_events(Dumper& d) {
  std::vector<AudioEvent> ev;
  // Allocated before the file is opened, so a failure here leaves no empty file behind.
  try {
    ev.resize(65536);  // 1.5 MiB
  } catch (...) {
    printf("state_dump: cannot allocate audio-port snapshot\n");
    d.failed = true;
    return;
  }
  uint64_t oldest = 0, total = 0;
  const uint32_t n = audio_stats_events(0, (uint32_t)ev.size(), ev.data(), &oldest, &total);
  FILE* f = d.open(".apu.tsv");
  if (!f) return;
  bool ok = fprintf(f, "# frame\tscanline\thclock\tevent\tport\tvalue\tsample\n") > 0;
  for (uint32_t i = 0; i < n && ok; ++i) {
    const AudioEvent& e = ev[i];
    // Other kinds of event share this list and are passed over, so the file may have fewer rows
    // than n.
    if (e.kind < 4 || e.kind > 8) continue;
    // The line is printed as unsigned 16-bit, so -1 would appear as 65535.
    ok = fprintf(f, "%u\t%u\t%u\t%s\t%u\t%02X\t%llu\n", e.frame, (unsigned)(uint16_t)e.line, e.dot,
                 event_name(e.kind), e.port, e.value, (unsigned long long)e.produced) > 0;
  }
  d.finish(f, ok);
}

// A height of 0 records that the dump has no picture. The width is fixed because write_picture
// always writes 256 columns. Without a machine its fields are 0, but the master clock still comes
// from g_cpu.
void write_info(Dumper& d, const Snes* s, uint32_t frame, int32_t rows) {
  FILE* f = d.open(".info.json");
  if (!f) return;
  const uint32_t sram = s && s->cart ? s->cart->sramSize : 0;
  d.finish(f, fprintf(f,
                      "{\"frame\": %u, \"fb_width\": 256, \"fb_height\": %d, \"pixel_format\": \"BGRX8888\", "
                      "\"source\": \"quillon\", \"layer_mask\": %u, \"sram_size\": %u, \"master_clock\": %llu, "
                      "\"beam_master_clock\": %llu, \"vpos\": %u, \"hpos\": %u}\n",
                      frame, rows, ppu_layer_mask, sram, (unsigned long long)g_cpu.master,
                      (unsigned long long)(s ? s->beamClock : 0), s ? s->vpos : 0, s ? s->hpos : 0) > 0);
}

}  // namespace

extern "C" int state_dump(const char* directory, const char* base_name, const uint32_t* pixels, int32_t pitch,
                          int32_t first_column, int32_t rows, uint32_t frame) {
  // Checked before any path is built, so a refused name creates no file.
  if (!state_dump_name_allowed(base_name)) return -1;
  Dumper d{directory, base_name};
  const Snes* s = g_snes;
  const bool have_pixels = pixels && rows > 0;
  // 1.
  if (have_pixels) write_picture(d, pixels, pitch, first_column, rows);
  // 2.
  if (g_cpu.wram) d.bytes(".wram.bin", g_cpu.wram, 131072);
  if (s && s->ppu) {
    d.words(".vram.bin", s->ppu->vram, 32768);
    d.words(".cgram.bin", s->ppu->cgram, 256);
    // 272 words hold the 544 bytes of sprite memory: the 512-byte main table, then the 32-byte
    // high table at word 256.
    std::vector<uint16_t> oam(272);
    memcpy(oam.data(), s->ppu->oam, 512);
    memcpy(oam.data() + 256, s->ppu->oam_hi, 32);
    d.bytes(".oam.bin", oam.data(), 544);
  }
  if (s && s->cart && s->cart->sram && s->cart->sramSize) d.bytes(".sram.bin", s->cart->sram, s->cart->sramSize);
  // 3-5.
  write_regs(d, s, frame);
  write_reglog(d, frame);
  write_dma_events(d);
  // 6. The SuperFX's runs, newest 4,096, oldest first.
  if (s && s->cart && s->cart->kind == CART_SUPERFX) write_gsu_runs(d);
  // 7.
  write_apu_events(d);
  const bool failed = d.failed;
  // 8.
  write_info(d, s, frame, have_pixels ? rows : 0);
  return failed ? -1 : 0;
}
