/*
 * Checks what CPU-side accesses do to the console. Bytes go in through the full bus, the register
 * and B-bus calls or the mmio entries, and the results are looked up in WRAM, in the fields of the
 * fixture's Snes and in the event and write logs. Tests that depend on time first set g_cpu.master
 * or move the beam with a catch-up, because the register values they expect follow from the beam
 * position. The WRAM and clock-map hooks are set without naming a Snes, so the tests that install
 * them take them out again before they end.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/runtime/console/console_fixture.h"

TEST_F(ConsoleTest, BusDecodesWorkRamRegistersAndCartridge) {
  snes_write(snes, 0x7E1234, 0x11);
  EXPECT_EQ(wram[0x1234], 0x11);
  EXPECT_EQ(snes_read(snes, 0x801234), 0x11);  // low-RAM mirror
  snes_write(snes, 0x7F0001, 0x22);
  EXPECT_EQ(wram[0x10001], 0x22);
  snes_write(snes, 0x3F1FFF, 0x33);
  EXPECT_EQ(wram[0x1FFF], 0x33);
  EXPECT_EQ(snes_read(snes, 0x401234), snes->cart->rom[0x1234]);  // bit-6 bank: ROM
  EXPECT_EQ(snes_read(snes, 0x008000), snes->cart->rom[0]);
  // Three stores reached WRAM by three routes, bank $7E, bank $7F and the low mirror, and the
  // reads in between are not counted.
  EXPECT_EQ(console_seam_log()->wram_hook_calls, 3u);
  // $43xx reaches the DMA registers; $4200 reads 0; $4017 writes do nothing.
  snes_write(snes, 0x004315, 0x9A);
  EXPECT_EQ(snes_read(snes, 0x804315), 0x9A);
  EXPECT_EQ(snes_read(snes, 0x004200), 0);
  // Cleared first so that a write of 1 getting through to the strobe would show.
  snes->joypadStrobe = 0;
  snes_write(snes, 0x004017, 0x01);
  EXPECT_EQ(snes->joypadStrobe, 0);
}

TEST_F(ConsoleTest, MultiplyAndDivide) {
  struct Case {
    uint16_t dividend;
    uint8_t divisor;
    uint16_t quotient, remainder;
  } cases[] = {{1000, 7, 142, 6}, {0xFFFF, 1, 0xFFFF, 0}, {1234, 0, 0xFFFF, 1234}, {5, 9, 0, 5}};
  for (const Case& k : cases) {
    snes_write_reg(snes, 0x4204, (uint8_t)k.dividend);
    snes_write_reg(snes, 0x4205, (uint8_t)(k.dividend >> 8));
    // The divisor goes last because writing $4206 starts the division with the dividend already in
    // place.
    snes_write_reg(snes, 0x4206, k.divisor);
    EXPECT_EQ(snes_read_reg(snes, 0x4214) | snes_read_reg(snes, 0x4215) << 8, k.quotient);
    EXPECT_EQ(snes_read_reg(snes, 0x4216) | snes_read_reg(snes, 0x4217) << 8, k.remainder);
  }
  snes_write_reg(snes, 0x4202, 255);
  snes_write_reg(snes, 0x4203, 255);
  EXPECT_EQ(snes->rdmpy, 65025);
}

TEST_F(ConsoleTest, RdnmiReportsTheFlagOnce) {
  snes_catch_up(snes, 225 * 1364 + 10);
  EXPECT_EQ(snes_read_reg(snes, 0x4210), 0x82);
  EXPECT_EQ(snes_read_reg(snes, 0x4210), 0x02);
  snes->nmiLatch = 1;
  EXPECT_EQ(snes_read_reg(snes, 0x4210), 0x82);
  EXPECT_EQ(snes->nmiLatch, 0);
}

TEST_F(ConsoleTest, WramPortWrapsAt17Bits) {
  snes_write_bbus(snes, 0x81, 0xFF);
  snes_write_bbus(snes, 0x82, 0xFF);
  // $FF, $FF and the low bit of $03 make $1FFFF, the last byte of the 128 KiB.
  snes_write_bbus(snes, 0x83, 0x03);  // only bit 0 counts
  EXPECT_EQ(snes->wramAddress, 0x1FFFFu);
  snes_write_bbus(snes, 0x80, 0xAB);
  EXPECT_EQ(wram[0x1FFFF], 0xAB);
  EXPECT_EQ(snes->wramAddress, 0u);
  snes_write_bbus(snes, 0x80, 0xCD);
  EXPECT_EQ(wram[0], 0xCD);
  // Rewound to show that reads step and wrap as writes do: $AB from the top byte, then $CD from
  // byte 0.
  snes->wramAddress = 0x1FFFF;
  EXPECT_EQ(snes_read_bbus(snes, 0x80), 0xAB);
  EXPECT_EQ(snes_read_bbus(snes, 0x80), 0xCD);
  EXPECT_EQ(snes_read_bbus(snes, 0x81), 0);
}

TEST_F(ConsoleTest, WrioLatchesTheCountersOnAFallingBit7) {
  struct Step {
    // Only a change of bit 7 from 1 to 0 latches. The second $00 follows a $00 and does nothing,
    // while $7F after $80 latches although its other bits are set.
    uint8_t value;
    uint8_t latched;  // $213F bit 6 after the write (the read clears it)
  } steps[] = {{0x80, 0}, {0x00, 0x40}, {0x00, 0}, {0x80, 0}, {0x7F, 0x40}};
  for (const Step& k : steps) {
    snes_write_reg(snes, 0x4201, k.value);
    EXPECT_EQ(snes_read_bbus(snes, 0x3F) & 0x40, k.latched) << std::hex << int(k.value);
  }
  // The last write was $7F, yet $4213 reads $40, so it does not simply echo $4201.
  EXPECT_EQ(snes_read_reg(snes, 0x4213), 0x40);
}

TEST_F(ConsoleTest, Reg2137ReadsOpenBusAndLatches) {
  // The second argument is the open-bus byte, which comes back where no register drives the data.
  EXPECT_EQ(mmio_read(0x2137, 0x5A), 0x5A);
  EXPECT_EQ(mmio_read(0x213F, 0x5A) & 0x40, 0x40);  // the read latched the counters
  EXPECT_EQ(mmio_read(0x213F, 0x5A) & 0x40, 0x00);
  EXPECT_EQ(mmio_read(0x2000, 0x77), 0x77);  // MSU-1 inactive
  EXPECT_EQ(mmio_read(0x5000, 0x66), 0x66);
}

TEST_F(ConsoleTest, ApuPortWordsGoHighByteFirstAndReadsTakeTheLock) {
  uint64_t before = 0;
  // Asks for no events, only for the current position, so that the later call starts after
  // whatever was logged before.
  audio_stats_events(0, 0, nullptr, nullptr, &before);
  mmio_write16(0x2140, 0x1234);
  AudioEvent ev[8];
  uint32_t got = 0, n = audio_stats_events(before, 8, ev, nullptr, nullptr);
  uint8_t order[2][2] = {};
  for (uint32_t i = 0; i < n; ++i)
    if (ev[i].kind == AUDIO_EVENT_CPU_PORT_WRITE && got < 2) {
      order[got][0] = ev[i].port;
      order[got++][1] = ev[i].value;
    }
  ASSERT_EQ(got, 2u);
  EXPECT_EQ(order[0][0], 1);
  EXPECT_EQ(order[0][1], 0x12);
  EXPECT_EQ(order[1][0], 0);
  EXPECT_EQ(order[1][1], 0x34);
  // Outside a frame the value is latched at once.
  EXPECT_EQ(snes->apu->cpu_to_spc[1], 0x12);
  EXPECT_EQ(snes->apu->cpu_to_spc[0], 0x34);
  // Unlike the APU ports, this word goes low byte first: $78 is stored at address 0, which steps
  // the address to 1, then $56 replaces its low byte. High byte first would have stored $78 at
  // $56.
  mmio_write16(0x2180, 0x5678);  // WMDATA, then WMADDL
  EXPECT_EQ(wram[0], 0x78);
  EXPECT_EQ(snes->wramAddress, 0x56u);
  AudioStats s0, s1;
  audio_stats_snapshot(&s0);
  snes->apu->spc_to_cpu[2] = 0xAA;
  snes->apu->spc_to_cpu[3] = 0xBB;
  EXPECT_EQ(mmio_read16(0x2142), 0xBBAA);
  // The high byte is read last, so it is what stays on the bus.
  EXPECT_EQ(g_cpu.open_bus, 0xBB);
  snes->apu->spc_to_cpu[2] = 0xAC;
  EXPECT_EQ(mmio_read(0x2146, 0), 0xAC);  // port = address & 3
  EXPECT_EQ(global_lock_depth(), 0);
  audio_stats_snapshot(&s1);
  // The word read accounts for two port reads and $2146 for the third, port 2 having changed from
  // $AA to $AC in between.
  EXPECT_EQ(s1.cpu_port_reads_new - s0.cpu_port_reads_new, 3u);
}

TEST_F(ConsoleTest, RegisterEntriesKeepFastRomAndHdmaen) {
  journal_arm_registers(snes->ppu);
  g_cpu.master = 2000;
  EXPECT_EQ(bus_access_time(0x80, 0x8000), 8u);
  mmio_write(0x420D, 0x01);
  EXPECT_EQ(g_fastrom, 1);
  EXPECT_EQ(bus_access_time(0x80, 0x8000), 6u);
  EXPECT_EQ(bus_access_time(0x00, 0x8000), 8u);
  EXPECT_EQ(snes->beamClock, 2000u);  // every entry catches the beam up first
  mmio_write(0x420C, 0x05);
  EXPECT_EQ(snes_last_hdmaen, 0x05);
  {
    const JournalBuffer* j = journal_recording_buffer();
    ASSERT_GT(j->count, 0u);
    EXPECT_EQ(j->entries[j->count - 1].reg, 0x420C);
    EXPECT_EQ(j->entries[j->count - 1].line, journal_line_of(1));
    EXPECT_EQ(j->entries[j->count - 1].value, 0x05);
  }
  {
    std::vector<PpuRegLogEntry> ring(PPU_REGLOG_SIZE);
    int overflow = 0;
    uint32_t n = ppu_reglog_collect_frame((uint32_t)runtime_frame_number(), ring.data(),
                                          PPU_REGLOG_SIZE, &overflow);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(ring[n - 1].address, 0x420C);  // the register-write log takes HDMAEN too
    EXPECT_EQ(ring[n - 1].value, 0x05);
  }
  // $05 has bits 0 and 2 set, so channel 2 is switched on.
  EXPECT_EQ(snes->dma->channel[2].hdmaActive, 1);
  mmio_write(0x420D, 0x00);
}

// The DMA charge lands on the CPU's master clock through the cycle-charge
// hook, in either form.
TEST_F(ConsoleTest, MdmaenCharges) {
  struct Case {
    const char* name;
    const char* align;
    bool exact;
    // Size 0 stands for 65,536 bytes. At 8 clocks a byte plus 20 that is 8 * 65,537 + 12 =
    // 524,308; the same sum for one byte is 28, and the aligned rows expect 30.
    uint16_t size;
    uint64_t at;
    uint64_t charge;
  } cases[] = {
      {"size 0, no alignment", "0", false, 0, 1000, 8ull * 65537 + 12},
      {"size 0, no alignment, exact", "0", true, 0, 1000, 8ull * 65537 + 12},
      {"aligned 1 byte", nullptr, false, 1, 1000, 30},
      {"aligned 1 byte, exact", nullptr, true, 1, 1000, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    set_env("QUILLON_DMA_ALIGN", k.align);
    snes_reset(snes, true);
    g_cpu.master = k.at;
    // The beam is brought from 0 to the CPU's time, so both clocks agree before the transfer and
    // the charge can be measured from k.at.
    snes->beamClock = 0;
    snes_catch_up(snes, k.at);
    snes->hdmaOff = !k.exact;
    snes_dma_charged_reset();
    DmaChannel* c = &snes->dma->channel[0];
    c->mode = 0;
    c->fixed = 0;
    c->dec = 0;
    c->fromB = 0;
    c->bAdr = 0x80;  // WMDATA
    c->aBank = 0x7F;  // a source without side effects
    c->aAdr = 0x0000;
    c->size = k.size;
    mmio_write(0x420B, 0x01);
    EXPECT_EQ(g_cpu.master - k.at, k.charge);
    EXPECT_EQ(snes_dma_charged_clocks(), k.charge);
    EXPECT_EQ(snes->beamClock, g_cpu.master);
    // The port address steps once per byte, which proves the length: 1 for one byte, $10000 for
    // size 0.
    EXPECT_EQ(snes->wramAddress, k.size ? k.size : 0x10000u);
    EXPECT_EQ(snes->dma->busy, 0);
  }
  snes->hdmaOff = 0;
}

TEST_F(ConsoleTest, HvbjoySimpleFormNudgesTheBeam) {
  snes_catch_up(snes, 1000);
  uint8_t v = snes_read_reg(snes, 0x4212);
  // The read itself moves the beam 64 clocks on, from 1000 to 1064, without touching beamClock.
  // With timedAccess set or the bridge running, the position stays put.
  EXPECT_EQ(snes->hpos, 1064);
  EXPECT_EQ(snes->beamClock, 1000u);
  EXPECT_EQ(v, 0x40);  // H above 1023
  snes->timedAccess = 1;
  snes_read_reg(snes, 0x4212);
  EXPECT_EQ(snes->hpos, 1064);
  snes->timedAccess = 0;
  console_seam_log()->bridge_running = 1;
  snes_read_reg(snes, 0x4212);
  EXPECT_EQ(snes->hpos, 1064);
}

TEST_F(ConsoleTest, HvbjoyExactWindows) {
  set_env("QUILLON_HBLANK_EXACT", "1");
  set_env("QUILLON_HVBJOY_EXACT", "1");
  snes->autoJoypadEnable = 1;
  snes->timedAccess = 1;
  const uint64_t l225 = 225ull * 1364;
  // The busy window starts at the first time >= line 225 + 3 that is 128
  // modulo 256, here 307,072, and lasts 4,352 clocks. Reads are timed 20
  // clocks into the access by default.
  struct Case {
    uint64_t t;
    uint8_t value;
  } cases[] = {
      {224ull * 1364 + 1096, 0x00}, {224ull * 1364 + 1097, 0x40}, {l225, 0xC0},
      {l225 + 3, 0xC0},             {l225 + 4, 0x80},            {307071, 0x80},
      {307072, 0x81},               {311423, 0x81},              {311424, 0x80},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    // Starting 20 clocks early cancels the access offset, so the register is sampled exactly at
    // k.t.
    g_cpu.master = k.t - 20;
    snes_catch_up_raw(snes, g_cpu.master);
    EXPECT_EQ(snes_read_reg(snes, 0x4212), k.value);
  }
  snes->autoJoypadEnable = 0;
  EXPECT_EQ(snes_read_reg(snes, 0x4212), 0x80);
}

namespace {
std::vector<std::pair<uint32_t, std::string>> g_hooked;
// The hook has no context argument, so records go to a global; the tag is copied into a string.
void record_wram_write(uint32_t offset, uint8_t, const char* tag) { g_hooked.emplace_back(offset, tag); }
uint64_t halve(uint64_t t) { return t / 2; }
}  // namespace

TEST_F(ConsoleTest, WramWriteHookSeesEveryStoreWithItsTag) {
  g_hooked.clear();
  snes_set_wram_write_hook(record_wram_write);
  snes_write(snes, 0x7F0002, 1);
  snes_write(snes, 0x000010, 2);
  snes->wramAddress = 0x1FFFF;
  snes_write_bbus(snes, 0x80, 3);
  snes_set_wram_write_hook(nullptr);
  // Made after the hook is removed, so it must be missing from the list.
  snes_write(snes, 0x7E0000, 4);
  using P = std::pair<uint32_t, std::string>;
  EXPECT_EQ(g_hooked, (std::vector<P>{P{0x10002, "snes_write"}, P{0x10, "snes_write_mirror"},
                                      P{0x1FFFF, "wmdata"}}));
}

TEST_F(ConsoleTest, ClockMapHookMapsTheCatchUpTime) {
  snes_set_clock_map_hook(halve);
  snes_catch_up(snes, 2000);
  EXPECT_EQ(snes->beamClock, 1000u);
  // The raw form bypasses the hook; mapped, 1500 would have become 750.
  snes_catch_up_raw(snes, 1500);
  EXPECT_EQ(snes->beamClock, 1500u);
  snes_set_clock_map_hook(nullptr);
}

namespace {
std::vector<std::pair<uint16_t, uint16_t>> g_ws_vram;
void note_ws_vram(uint16_t word_address, uint16_t value) { g_ws_vram.push_back({word_address, value}); }
}  // namespace

// The switch is read once per run, so the shortcut runs in a child process.
TEST_F(ConsoleTest, VramWordShortcutStoresTheWholeWord) {
  // The child works on a copy of the fixture, so its environment, hooks and VRAM changes never
  // reach the parent.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QUILLON_VRAM_WORD_SHORTCUT", "1x", 1);
    PpuTitleHooks title{};
    title.ws_observe_vram = note_ws_vram;
    ppu_set_title_hooks(&title);
    Ppu* p = snes->ppu;
    ppu_write(p, 0x15, 0x01);  // step 32
    ppu_write(p, 0x16, 0x01);
    ppu_write(p, 0x17, 0x90);  // $9001: the shortcut masks it to $1001
    ppu_watch_clear();
    const uint32_t count = p->vram_write_count;
    mmio_write16(0x2118, 0xBEEF);
    // Failed checks are gathered as bits, because the parent learns only the exit status. A status
    // of 5 would mean wrong VRAM contents and a wrong address.
    int bad = 0;
    if (p->vram[0x1001] != 0xBEEF) bad |= 1;
    if (p->vram_write_count != count + 1) bad |= 2;
    // The register keeps its unmasked value and steps once for the whole word: $9001 + 32 = $9021.
    if (p->vram_addr != 0x9021) bad |= 4;
    if (g_ws_vram.size() != 1 || g_ws_vram[0] != std::make_pair<uint16_t, uint16_t>(0x1001, 0xBEEF))
      bad |= 8;
    if (ppu_watch_log()->count != 0) bad |= 16;  // no journal entry
    // Other registers keep the byte path.
    mmio_write16(0x2116, 0x0040);
    if (p->vram_addr != 0x0040) bad |= 32;
    // Leaves without running the test framework's exit work a second time in the child.
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Without the switch the word goes through the two byte writes.
  Ppu* p = snes->ppu;
  // Steps by 1 after the high byte, so both bytes land in word $0010 before the address moves to
  // $0011.
  ppu_write(p, 0x15, 0x80);
  ppu_write(p, 0x16, 0x10);
  ppu_write(p, 0x17, 0x00);
  mmio_write16(0x2118, 0x1234);
  EXPECT_EQ(p->vram[0x0010], 0x1234);
  EXPECT_EQ(p->vram_addr, 0x0011);
}
