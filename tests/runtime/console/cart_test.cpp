#include <string>

#include "runtime/exec/contract/bus.h"
#include "tests/runtime/console/console_fixture.h"

namespace {

// Writes a well-scoring header at file offset `place` (LoROM-style reset
// vector $8000 whose target holds SEI).
void put_header(std::vector<uint8_t>& img, uint32_t place, uint8_t map, uint8_t type,
                const char* title = "CONSOLE TEST IMAGE   ", uint8_t maker = 0x01) {
  uint8_t* h = img.data() + place;
  std::memcpy(h, title, 21);
  h[0x15] = map;
  h[0x16] = type;
  h[0x17] = 0x08;
  h[0x18] = 0x00;
  h[0x19] = 0x01;
  h[0x1A] = maker;
  h[0x1C] = 0xFF;
  h[0x1D] = 0xFF;
  h[0x1E] = 0x00;
  h[0x1F] = 0x00;
  h[0x3C] = 0x00;
  h[0x3D] = 0x80;
  img[place - 0x7FC0] = 0x78;
}

std::string load_capturing(Snes* snes, const std::vector<uint8_t>& img, int* result, std::string* err = nullptr) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  *result = snes_load(snes, img.data(), (uint32_t)img.size());
  const std::string e = testing::internal::GetCapturedStderr();
  if (err) *err = e;
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(ConsoleTest, SmallImageScoresOnlyItsFirstPlace) {
  std::vector<uint8_t> img = make_lorom(0x8000);
  CartHeader h;
  snes_score_header(img.data(), (uint32_t)img.size(), 0x7FC0, &h);
  EXPECT_EQ(h.score, 5 + 5 + 5 + 5 + 5 + 8 + 8 + 6);
  EXPECT_EQ(h.positionKind, 1);
  int r;
  load_capturing(snes, img, &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(snes->cart->kind, CART_LOROM);
  EXPECT_EQ(snes->cart->romSize, 0x8000u);
  EXPECT_EQ(snes->cart->romLoaded, 0x8000u);
  // A reset target outside the image costs 14 and counts as opcode $FF.
  img[0x7FC0 + 0x3D] = 0xFF;  // vector $FF00 -> offset $7F00, inside
  img[0x7F00] = 0xFF;
  snes_score_header(img.data(), (uint32_t)img.size(), 0x7FC0, &h);
  EXPECT_EQ(h.score, 5 + 5 + 5 + 5 + 5 + 8 + 8 - 6);
}

TEST_F(ConsoleTest, CopierHeaderIsSkippedAndTheImageMirrored) {
  std::vector<uint8_t> img(0x60200, 0xEA);
  for (uint32_t bank = 0; bank < 12; ++bank)
    std::memset(img.data() + 512 + bank * 0x8000, (int)(bank + 1), 0x100);
  put_header(img, 0x81C0, 0x20, 0x00);
  int r;
  load_capturing(snes, img, &r);
  ASSERT_EQ(r, 1);
  Cart* c = snes->cart;
  EXPECT_EQ(c->romLoaded, 0x60000u);
  ASSERT_EQ(c->romSize, 0x80000u);
  EXPECT_EQ(c->rom[1], 1);
  // The last 128 KiB repeat the 128 KiB before them.
  EXPECT_EQ(std::memcmp(c->rom + 0x60000, c->rom + 0x40000, 0x20000), 0);
  EXPECT_EQ(c->rom[0x60000], 9);
  EXPECT_EQ(*cart_map(c, 0x0C, 0x8000), 9);
}

TEST_F(ConsoleTest, BestPlaceWinsTiesGoToTheEarlierAndAllNegativeFallsBack) {
  struct Case {
    const char* name;
    bool lo_header, hi_header, hi_better;
    uint8_t kind;
  } cases[] = {
      {"tie", true, true, false, CART_LOROM},
      {"hirom better", true, true, true, CART_HIROM},
      {"only hirom", false, true, false, CART_HIROM},
      {"all negative", false, false, false, CART_LOROM},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> img(0x20000, 0x00);
    if (k.lo_header) put_header(img, 0x7FC0, k.hi_better ? 0x20 : 0x21, 0x00);
    if (k.hi_header) put_header(img, 0xFFC0, 0x21, 0x00);
    if (k.hi_better) img[0x7FC0 + 0x1C] = 0;  // break the LoROM checksum
    if (!k.lo_header && !k.hi_header) {
      // $FFC0 is less bad than $7FC0 but still negative.
      img[0xFFC0 + 0x1C] = 0xFF;
      img[0xFFC0 + 0x1D] = 0xFF;
      CartHeader h;
      snes_score_header(img.data(), (uint32_t)img.size(), 0xFFC0, &h);
      ASSERT_LT(h.score, 0);
    }
    int r;
    load_capturing(snes, img, &r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(snes->cart->kind, k.kind);
  }
}

TEST_F(ConsoleTest, BoardDetection) {
  struct Case {
    const char* name;
    uint8_t map, type, maker, sub;
    const char* title;
    int result;
    uint8_t kind;
    const char* message;
    const char* chip;  // the coprocessor the board needs
  } cases[] = {
      {"superfx", 0x20, 0x13, 0x01, 0, nullptr, 1, CART_SUPERFX, nullptr, "SuperFX (GSU)"},
      {"sa1", 0x23, 0x35, 0x01, 0, nullptr, 1, CART_SA1, nullptr, "SA-1"},
      {"cx4", 0x20, 0xF3, 0x33, 0x10, nullptr, 1, CART_CX4, nullptr, "Cx4"},
      {"custom chip warns", 0x20, 0xF3, 0x33, 0x02, nullptr, 1, CART_HIROM,
       "Warning! Unmodelled custom coprocessor ($FFBF sub-type 02)", nullptr},
      {"sdd1 by title", 0x22, 0x02, 0x01, 0, "STAR OCEAN           ", 1, CART_SDD1, nullptr, "S-DD1"},
      {"sdd1 by chip", 0x22, 0x45, 0x33, 0, nullptr, 1, CART_SDD1, nullptr, "S-DD1"},
      {"dsp1", 0x20, 0x03, 0x01, 0, nullptr, 1, CART_DSP1, nullptr, "DSP-1"},
      {"dsp1 hirom", 0x31, 0x05, 0x01, 0, "SUPER MARIO KART     ", 1, CART_DSP1_HIROM, nullptr, "DSP-1"},
      // A refusal is reported on stderr (below), and its reason kept.
      {"other dsp board", 0x20, 0x05, 0x01, 0, nullptr, 0, CART_LOROM, nullptr, nullptr},
      {"plain hirom", 0x21, 0x02, 0x01, 0, nullptr, 1, CART_HIROM, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> img(0x20000, 0x00);
    put_header(img, 0xFFC0, k.map, k.type, k.title ? k.title : "CONSOLE TEST IMAGE   ", k.maker);
    img[0xFFC0 - 1] = k.sub;
    int r;
    std::string err;
    std::string out = load_capturing(snes, img, &r, &err);
    EXPECT_EQ(r, k.result);
    // The size is known without loading: what the load gives, 0 when refused.
    EXPECT_EQ(snes_image_sram_size(img.data(), (uint32_t)img.size()), r ? snes->cart->sramSize : 0u);
    if (!r) {
      EXPECT_EQ(err, "Failed to load rom: unsupported NEC DSP board (map=20, cartridge type=05)\n");
      EXPECT_STREQ(snes_load_error(), "unsupported NEC DSP board (map=20, cartridge type=05)");
      EXPECT_EQ(out.find("Failed to load rom"), std::string::npos) << out;
    } else {
      EXPECT_STREQ(snes_load_error(), "");
    }
    // A refusal leaves the previous cartridge (the fixture's LoROM) in place.
    EXPECT_EQ(snes->cart->kind, k.kind);
    if (k.message) {
      EXPECT_NE(out.find(k.message), std::string::npos) << out;
    }
    // Every chip is built, so no board is short of one ...
    EXPECT_EQ(out.find("This image needs the"), std::string::npos) << out;
    if (r) {
      EXPECT_EQ(cart_missing_coprocessor(snes->cart), nullptr);
      // ... unless its chip could not be created: then the chip is named.
      Cart without = *snes->cart;
      without.gsu = nullptr;
      without.cx4 = nullptr;
      without.dsp1 = nullptr;
      without.sa1 = nullptr;
      without.sdd1 = nullptr;
      EXPECT_STREQ(cart_missing_coprocessor(&without), k.chip);
    }
    // Each board gets its chip.
    const bool dsp = k.result && (k.kind == CART_DSP1 || k.kind == CART_DSP1_HIROM);
    EXPECT_EQ(snes->cart->dsp1 != nullptr, dsp);
    EXPECT_EQ(snes->cart->cx4 != nullptr, k.result && k.kind == CART_CX4);
    EXPECT_EQ(snes->cart->gsu != nullptr, k.result && k.kind == CART_SUPERFX);
    EXPECT_EQ(snes->cart->sa1 != nullptr, k.result && k.kind == CART_SA1);
    EXPECT_EQ(snes->cart->sdd1 != nullptr, k.result && k.kind == CART_SDD1);
    if (r) {
      ASSERT_EQ(snes_load(snes, make_lorom().data(), 0x8000), 1);
    }
  }
}

TEST_F(ConsoleTest, ImagesUnder32KiBAreRefused) {
  std::vector<uint8_t> img(32767, 0);
  int r;
  std::string err;
  std::string out = load_capturing(snes, img, &r, &err);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "Failed to load rom: rom too small (32767 bytes)\n");
  EXPECT_STREQ(snes_load_error(), "too small: 32767 bytes");
  EXPECT_EQ(snes_image_sram_size(img.data(), (uint32_t)img.size()), 0u);
  EXPECT_EQ(snes->cart->romSize, 0x8000u);
}

TEST_F(ConsoleTest, LoRomSramIsMaskedToItsSize) {
  std::vector<uint8_t> img = make_lorom(0x20000, 3, 0x02);
  int r;
  load_capturing(snes, img, &r);
  ASSERT_EQ(r, 1);
  Cart* c = snes->cart;
  ASSERT_EQ(c->sramSize, 8192u);
  snes_write(snes, 0x700000, 0x11);
  EXPECT_EQ(c->sram[0], 0x11);
  snes_write(snes, 0x702000, 0x22);
  EXPECT_EQ(c->sram[0], 0x22);
  EXPECT_EQ(snes_read(snes, 0xF00000), 0x22);
  // With SRAM present the low half of banks $70-$7D has no ROM.
  EXPECT_EQ(cart_map(c, 0x70, 0x0000), nullptr);
  EXPECT_NE(cart_map(c, 0x70, 0x8000), nullptr);
}

TEST_F(ConsoleTest, RomOnlyBoardTakesTheModSizeForSram) {
  console_seam_log()->mod_cart_ram = 4096;
  std::vector<uint8_t> img = make_lorom(0x8000, 3, 0x00);
  int r;
  load_capturing(snes, img, &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(snes->cart->sramSize, 4096u);
  EXPECT_EQ(snes_image_sram_size(img.data(), (uint32_t)img.size()), 4096u);
}

TEST_F(ConsoleTest, LoRomAndHiRomAddressDecoding) {
  std::vector<uint8_t> img(0x40000, 0);
  for (uint32_t i = 0; i < img.size(); i += 0x100) img[i] = (uint8_t)(i >> 12);
  struct Case {
    uint8_t kind;
    uint8_t bank;
    uint16_t off;
    int64_t rom_offset;  // -1: no ROM
  } cases[] = {
      {CART_LOROM, 0x00, 0x8000, 0x00000}, {CART_LOROM, 0x80, 0x8230, 0x00230},
      {CART_LOROM, 0x01, 0x8000, 0x08000}, {CART_LOROM, 0x00, 0x6000, -1},
      {CART_LOROM, 0x7E, 0x8000, -1},      {CART_LOROM, 0x40, 0x1000, 0x01000},
      {CART_LOROM, 0x08, 0x8000, 0x00000} /* mirrored past 256 KiB */,
      {CART_HIROM, 0xC0, 0x0000, 0x00000}, {CART_HIROM, 0x00, 0x8000, 0x08000},
      {CART_HIROM, 0x03, 0x9000, 0x39000}, {CART_HIROM, 0x00, 0x7000, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.kind) << " " << std::hex << int(k.bank) << ":"
                                    << k.off);
    cart_load(snes->cart, k.kind, img.data(), (uint32_t)img.size(), 0);
    uint8_t* p = cart_map(snes->cart, k.bank, k.off);
    if (k.rom_offset < 0) {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(cart_read(snes->cart, k.bank, k.off), 0);
    } else {
      EXPECT_EQ(p, snes->cart->rom + k.rom_offset);
    }
  }
}

// Where each DSP-1 board decodes the chip: a LoROM board up to 1 MiB in
// banks $30-$3F/$B0-$BF above $8000, a larger one in banks $60-$6F/$E0-$EF
// below it (DR in the lower, SR in the upper half of each); the HiROM board
// at $6000-$7FFF of banks $00-$1F/$80-$9F (SR from $7000). Elsewhere ROM
// is where it was.
TEST_F(ConsoleTest, Dsp1WindowsByBoardAndRomSize) {
  struct Case {
    uint8_t kind;
    uint32_t rom_size;
    uint8_t bank;
    uint16_t off;
    int reg;  // 0 DR, 1 SR, -1 not the chip
    bool rom;  // ROM is mapped there
  } cases[] = {
      {CART_DSP1, 0x8000, 0x30, 0x8000, 0, false},    {CART_DSP1, 0x8000, 0x3F, 0xBFFF, 0, false},
      {CART_DSP1, 0x8000, 0xB0, 0xC000, 1, false},    {CART_DSP1, 0x8000, 0xBF, 0xFFFF, 1, false},
      {CART_DSP1, 0x8000, 0x00, 0x6000, -1, false},   {CART_DSP1, 0x8000, 0x2F, 0x8000, -1, true},
      {CART_DSP1, 0x8000, 0x40, 0xC000, -1, true},    {CART_DSP1, 0x8000, 0x60, 0x0000, -1, true},
      {CART_DSP1, 0x100000, 0x30, 0x8000, 0, false},  {CART_DSP1, 0x100000, 0x60, 0x4000, -1, true},
      {CART_DSP1, 0x200000, 0x60, 0x0000, 0, false},  {CART_DSP1, 0x200000, 0x6F, 0x3FFF, 0, false},
      {CART_DSP1, 0x200000, 0xE0, 0x4000, 1, false},  {CART_DSP1, 0x200000, 0xEF, 0x7FFF, 1, false},
      {CART_DSP1, 0x200000, 0x60, 0x8000, -1, true},  {CART_DSP1, 0x200000, 0x30, 0xC000, -1, true},
      {CART_DSP1, 0x200000, 0x5F, 0x4000, -1, true},  {CART_DSP1, 0x200000, 0x00, 0x7000, -1, false},
      {CART_DSP1_HIROM, 0x10000, 0x00, 0x6000, 0, false}, {CART_DSP1_HIROM, 0x10000, 0x9F, 0x7000, 1, false},
      {CART_DSP1_HIROM, 0x10000, 0x30, 0xC000, -1, true}, {CART_DSP1_HIROM, 0x10000, 0x40, 0x6000, -1, true},
      {CART_LOROM, 0x8000, 0x30, 0xC000, -1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.kind) << " " << std::hex << k.rom_size << " " << int(k.bank)
                                    << ":" << k.off);
    std::vector<uint8_t> img(k.rom_size, 0x5A);
    cart_load(snes->cart, k.kind, img.data(), (uint32_t)img.size(), 0);
    cart_reset(snes->cart);
    EXPECT_EQ(cart_dsp1_register(snes->cart, k.bank, k.off), k.reg);
    EXPECT_EQ(cart_map(snes->cart, k.bank, k.off) != nullptr, k.rom);
    // The status register reads the chip after reset (RQM set), not ROM.
    if (k.reg == 1) {
      EXPECT_EQ(cart_read(snes->cart, k.bank, k.off), 0x84);
    }
    if (k.rom) {
      EXPECT_EQ(cart_read(snes->cart, k.bank, k.off), 0x5A);
    }
  }
}

TEST_F(ConsoleTest, GuestRomPointerFindsTheMirrorAndFallsBackOffRails) {
  guest_offrails_clear();
  EXPECT_EQ(guest_rom_ptr(0x808230), guest_rom_ptr(0x008230));
  EXPECT_EQ(guest_rom_ptr(0x808230), snes->cart->rom + 0x230);
  EXPECT_FALSE(guest_offrails_flag());
  EXPECT_EQ(guest_rom_ptr(0x7E0000), snes->cart->rom);
  EXPECT_TRUE(guest_offrails_flag());
  EXPECT_EQ(guest_ptr(0x7F0010), wram + 0x10010);
  EXPECT_EQ(guest_ptr(0x801234), wram + 0x1234);
}

// An SA-1 board hands its whole address space, the I/O path's windows and
// the direct pointers to the chip.
TEST_F(ConsoleTest, Sa1BoardRoutesToTheChip) {
  std::vector<uint8_t> img(0x20000, 0x00);
  for (uint32_t i = 0; i < 0x8000; i++) img[i] = (uint8_t)(i * 3);
  put_header(img, 0x7FC0, 0x23, 0x35);
  img[0x7FD8] = 0x03;  // 8 KiB of BW-RAM
  int r;
  load_capturing(snes, img, &r);
  ASSERT_EQ(r, 1);
  Cart* c = snes->cart;
  ASSERT_EQ(c->kind, CART_SA1);
  ASSERT_NE(c->sa1, nullptr);
  Sa1* s = c->sa1;
  // Registers: $2300 is the S-CPU's, the rest read the bus.
  EXPECT_EQ(cart_read(c, 0x00, 0x2300), 0x00);
  EXPECT_EQ(cart_read(c, 0x00, 0x2301), 0xFF);
  EXPECT_EQ(cart_read_io(c, 0x2301, 0x42), 0x42);
  EXPECT_EQ(mmio_read(0x2301, 0x37), 0x37);
  // I-RAM through the I/O path and the cartridge.
  mmio_write(0x2229, 0xFF);
  mmio_write(0x3000, 0x5A);
  cart_write(c, 0x80, 0x3001, 0x6B);
  EXPECT_EQ(s->iram[0], 0x5A);
  EXPECT_EQ(s->iram[1], 0x6B);
  EXPECT_EQ(mmio_read(0x3001, 0), 0x6B);
  // BW-RAM and ROM.
  cart_write(c, 0x00, 0x2226, 0x80);
  cart_write(c, 0x40, 0x0010, 0x77);
  EXPECT_EQ(c->sram[0x10], 0x77);
  EXPECT_EQ(cart_read(c, 0x00, 0x6010), 0x77);
  EXPECT_EQ(cart_read(c, 0x00, 0x8123), img[0x123]);
  EXPECT_EQ(cart_map(c, 0x00, 0x8123), c->rom + 0x123);
  EXPECT_EQ(cart_map(c, 0x00, 0x3000), &s->iram[0]);
  EXPECT_EQ(cart_map(c, 0x00, 0x2200), nullptr);
  // The S-CPU reads the windows the map leaves null through the timed bus,
  // never through the off-rails fallback.
  s->reg[SA1_R_CPU_NMI_VSEL] = 1;
  s->reg[SA1_R_CPU_NMI_VEC] = 0x34;
  s->reg[SA1_R_CPU_NMI_VEC + 1] = 0x12;
  guest_offrails_clear();
  EXPECT_EQ(bus_read16(&g_cpu, 0x00, 0xFFEA), 0x1234);
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x2300), 0x10);  // the NMI vector select
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x3000), 0x5A);
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x6010), 0x77);
  EXPECT_EQ(bus_read8(&g_cpu, 0x00, 0x8123), img[0x123]);
  EXPECT_FALSE(guest_offrails_flag());
  // The IRQ line.
  cart_write(c, 0x00, 0x2201, 0x80);
  EXPECT_EQ(cart_irq_pending(c), 0);
  sa1_cpu_write(s, 0x2209, 0x80);
  EXPECT_EQ(cart_irq_pending(c), 1);
  cart_write(c, 0x00, 0x2202, 0x80);
  EXPECT_EQ(cart_irq_pending(c), 0);
  // A reset that keeps the master clock running starts the chip's clock
  // there, so the next catch-up owes it only the time since.
  cart_rebase_clock(c, 6000000000ull);
  EXPECT_EQ(sa1_clock(s), 6000000000ull);
  cart_catch_up(c, 6000001001ull);
  EXPECT_EQ(sa1_clock(s), 6000001002ull);
  // The state: battery RAM, the access address, then the chip's 2,238 bytes.
  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  cart_state(c, &count);
  EXPECT_EQ(count.position, 0x2000u + 4 + 2238);
}

TEST_F(ConsoleTest, SuperFxBoardRoutesToTheChip) {
  std::vector<uint8_t> img(0x40000, 0x00);
  for (uint32_t i = 0; i < img.size(); i++) img[i] = (uint8_t)(i * 5 + (i >> 16));
  put_header(img, 0x7FC0, 0x20, 0x15);
  int r;
  load_capturing(snes, img, &r);
  ASSERT_EQ(r, 1);
  Cart* c = snes->cart;
  ASSERT_EQ(c->kind, CART_SUPERFX);
  ASSERT_NE(c->gsu, nullptr);
  ASSERT_EQ(c->sramSize, 65536u);
  SuperFx* g = c->gsu;
  // Writes: game-pak RAM through both windows, and the registers.
  struct Write {
    uint8_t bank;
    uint16_t off;
    uint32_t ram;  // RAM offset written
  } writes[] = {{0x70, 0x1234, 0x01234}, {0x71, 0x0042, 0x10042}, {0xF0, 0x0100, 0x00100},
                {0xF1, 0xFFFF, 0x1FFFF}, {0x00, 0x6005, 0x00005}, {0xBF, 0x7FFF, 0x01FFF}};
  for (const Write& w : writes) {
    SCOPED_TRACE(w.ram);
    cart_write(c, w.bank, w.off, (uint8_t)(w.ram + 1));
    EXPECT_EQ(c->sram[w.ram & 0xFFFF], (uint8_t)(w.ram + 1));
    EXPECT_EQ(cart_read(c, w.bank, w.off), (uint8_t)(w.ram + 1));
  }
  cart_write(c, 0x40, 0x0000, 0x99);  // ROM: ignored
  EXPECT_EQ(cart_read(c, 0x40, 0x0000), img[0]);
  cart_write(c, 0x00, 0x3034, 0x01);
  cart_write(c, 0x80, 0x3002, 0x34);
  EXPECT_EQ(g->r.pbr, 1);
  EXPECT_EQ(g->r.r[1].value, 0x34);
  EXPECT_EQ(cart_read(c, 0x00, 0x3034), 0x01);
  EXPECT_EQ(cart_read(c, 0x00, 0x303B), 4);
  // Reads of ROM: LoROM halves and the banks with bit 6 set; 0 elsewhere.
  struct Read {
    uint8_t bank;
    uint16_t off;
    int rom;  // ROM offset, or -1 for 0
  } reads[] = {{0x00, 0x8000, 0x0000}, {0x01, 0x8123, 0x8123}, {0x81, 0xFFFF, 0xFFFF},
               {0x40, 0x1234, 0x1234}, {0x43, 0x0001, 0x30001}, {0xC1, 0x8000, 0x18000},
               {0x00, 0x4000, -1},     {0x00, 0x5000, -1}};
  for (const Read& k : reads) {
    SCOPED_TRACE(k.rom);
    EXPECT_EQ(cart_read(c, k.bank, k.off), k.rom < 0 ? 0 : img[(uint32_t)k.rom]);
    uint8_t* p = cart_map(c, k.bank, k.off);
    if (k.rom < 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      EXPECT_EQ(p, c->rom + k.rom);
    }
  }
  EXPECT_EQ(cart_map(c, 0x70, 0x0000), nullptr);
  EXPECT_EQ(cart_map(c, 0x00, 0x6000), nullptr);
  EXPECT_EQ(cart_map(c, 0x00, 0x3000), nullptr);
  // While the GSU runs and owns ROM and RAM: the pattern, open bus 0, no
  // direct pointers; writes still land.
  cart_write(c, 0x00, 0x303A, 0x18);
  g->r.sfr |= GSU_SFR_GO;
  EXPECT_EQ(cart_read(c, 0x00, 0xFFEA), 0x08);
  EXPECT_EQ(cart_read(c, 0x00, 0xFFEB), 0x01);
  EXPECT_EQ(cart_read(c, 0x40, 0x000E), 0x0C);
  EXPECT_EQ(cart_map(c, 0x00, 0x8000), nullptr);
  EXPECT_EQ(cart_read(c, 0x70, 0x1234), 0);
  cart_write(c, 0x70, 0x1234, 0xAB);
  EXPECT_EQ(c->sram[0x1234], 0xAB);
  g->r.sfr &= (uint16_t)~GSU_SFR_GO;
  // The IRQ line and the clock base.
  g->r.irq = 1;
  EXPECT_EQ(cart_irq_pending(c), 1);
  EXPECT_EQ(cart_read(c, 0x00, 0x3031), 0x00);
  EXPECT_EQ(cart_irq_pending(c), 0);
  cart_rebase_clock(c, 6000000000ull);
  EXPECT_EQ(g->r.lastClock, 6000000000ull);
  EXPECT_EQ(g->r.budget, 0);
  // The state: game-pak RAM, then the GSU's 696-byte block.
  StateStream count;
  state_stream_memory(&count, nullptr, 0, true);
  cart_state(c, &count);
  EXPECT_EQ(count.position, 65536u + GSU_REG_BLOCK_SIZE);
}

TEST_F(ConsoleTest, HeaderSramSizeIsBoundedByTheLargestMappedSram) {
  // Codes up to $0A are real sizes; $0B-$1F would ask for gigabytes or wrap
  // to nothing and are held at the bound with a warning.
  struct Case {
    uint8_t code;
    uint32_t size;
    bool warns;
  } cases[] = {{0x03, 8192u, false}, {0x0A, 0x100000u, false}, {0x0B, 0x100000u, true},
               {0x0F, 0x100000u, true}, {0x15, 0x100000u, true}, {0x16, 0x100000u, true},
               {0x1F, 0x100000u, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<uint8_t> img = make_lorom(0x8000, c.code, 2);
    int r;
    const std::string out = load_capturing(snes, img, &r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(snes->cart->sramSize, c.size);
    EXPECT_EQ(snes_image_sram_size(img.data(), (uint32_t)img.size()), c.size);
    EXPECT_EQ(out.find("beyond the largest SRAM") != std::string::npos, c.warns) << out;
  }
}
