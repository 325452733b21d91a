// The apply pass on a synthetic machine: resolution, encoding and the
// three stages with their triggers.
#include "tests/title/xlate/xlate_test_util.h"

namespace {

using xlate_test::bytes;
using xlate_test::load;
using xlate_test::Machine;

struct XlateApply : xlate_test::Fixture {
  Machine m;
  uint64_t applies() const {
    const XlateState& s = xlate_state();
    return s.rom_applies + s.ram_applies + s.vram_applies;
  }
};

// ROM text at $100, a RAM buffer at $7E0200 and two VRAM bytes at $2000.
const char* kTable =
    "[[rom_patch]]\naddress = 0x100\nsource_hex = \"48 45 4C 4C 4F\"\nfr = \"SALUT\"\nde = \"HALLO\"\n"
    "es = \"HOLA!!\"\n"
    "[[ram_patch]]\naddress = 0x7E0200\nsource_hex = \"41 42\"\nfr = \"CD\"\n"
    "[[vram_patch]]\naddress = 0x2000\nsource_hex = \"11 22\"\nfr_hex = \"AA BB\"\n";

void prime(Machine& m) {
  m.put_rom(0x100, "HELLO");
  m.wram[0x200] = 'A';
  m.wram[0x201] = 'B';
  m.ppu->vram[0x1000] = 0x2211;
}

TEST_F(XlateApply, RomFollowsTheLanguageAndComesBackWithOff) {
  prime(m);
  ASSERT_TRUE(load(kTable, "fr"));
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "SALUT");
  EXPECT_EQ(m.wram_text(0x200, 2), "CD");
  EXPECT_EQ(m.ppu->vram[0x1000], 0xBBAA);
  EXPECT_EQ(st().rom_applies, 1u);
  EXPECT_EQ(st().language_changed, 0);
  EXPECT_EQ(st().vram_dirty, 0);

  // The first translation passes the known-content test.
  xlate_set_language("de");
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "HALLO");
  EXPECT_EQ(st().rom_applies, 2u);

  // "off": only the ROM stage writes; RAM and VRAM keep the translation.
  xlate_set_language("off");
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "HELLO");
  EXPECT_EQ(m.wram_text(0x200, 2), "CD");
  EXPECT_EQ(m.ppu->vram[0x1000], 0xBBAA);
  EXPECT_EQ(st().rom_applies, 3u);
  EXPECT_EQ(st().ram_applies, 1u);
  EXPECT_EQ(st().vram_applies, 1u);
}

TEST_F(XlateApply, RomStageRunsOnlyAfterAChangeOfLanguage) {
  prime(m);
  ASSERT_TRUE(load(kTable, "fr"));
  xlate_apply();
  m.put_rom(0x100, "HELLO");
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "HELLO");
  xlate_set_language("fr");
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "SALUT");
}

TEST_F(XlateApply, ForeignOrWrongLengthTargetsAreNeverWritten) {
  m.put_rom(0x100, "HxLLO");  // another revision of the game
  ASSERT_TRUE(load(kTable, "fr"));
  xlate_apply();
  xlate_set_language("off");
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "HxLLO");

  // "es" is one byte too long: the ROM keeps what it holds, even a
  // translation of another language.
  m.put_rom(0x100, "HALLO");
  xlate_set_language("es");
  xlate_apply();
  EXPECT_EQ(m.rom_text(0x100, 5), "HALLO");
  EXPECT_EQ(st().rom_applies, 0u);
}

TEST_F(XlateApply, BoundsAndMissingPartsSkipARecord) {
  prime(m);
  ASSERT_TRUE(load(
      "[[rom_patch]]\naddress = 0x7FFF\nsource_hex = \"EA EA\"\nfr_hex = \"01 02\"\n"
      "[[rom_patch]]\naddress = 0xFFFFFFFF\nsource_hex = \"EA\"\nfr_hex = \"01\"\n"
      "[[rom_patch]]\naddress = 0x10\nfr_hex = \"01\"\n"
      "[[rom_patch]]\naddress = 0x7FFE\nsource_hex = \"EA EA\"\nfr_hex = \"03 04\"\n"
      "[[vram_patch]]\naddress = 0xFFFF\nsource_hex = \"00 00\"\nfr_hex = \"01 02\"\n"
      "[[vram_patch]]\naddress = 0xFFFF\nsource_hex = \"00\"\nfr_hex = \"05\"\n"
      "[[vram_patch]]\naddress = 0x10\nsource_hex = \"00\"\nfr_hex = \"06\"\nguard_address = 0xFFFF\n"
      "guard_hex = \"00 00\"\n",
      "fr"));
  xlate_apply();
  EXPECT_EQ(m.rom[0x7FFE], 0x03);  // the last two bytes of the image fit
  EXPECT_EQ(m.rom[0x7FFF], 0x04);
  EXPECT_EQ(m.rom[0x10], 0xEA);
  EXPECT_EQ(m.ppu->vram[0x7FFF], 0x0500);  // the last byte of VRAM fits
  EXPECT_EQ(m.ppu->vram[0x8], 0x0000);   // its guard reaches past the end
  EXPECT_EQ(st().rom_applies, 1u);
  EXPECT_EQ(st().vram_applies, 1u);

  // Without a machine every stage skips its records and still runs out.
  g_snes = nullptr;
  xlate_set_language("fr");
  xlate_apply();
  EXPECT_EQ(st().language_changed, 0);
  EXPECT_EQ(st().vram_dirty, 0);
  g_snes = &m.snes;
}

TEST_F(XlateApply, LanguageChains) {
  ASSERT_TRUE(load("fr_fallback = \"en\"\nen_fallback = \"fr\"\nde_fallback = \"off\"\noff_fallback = \"it\"\n"
                   "fallback_a = \"b\"\nfallback_b = \"c\"\nfallback_c = \"d\"\nfallback_d = \"e\"\n"
                   "fallback_e = \"f\"\nfallback_f = \"g\"\nfallback_g = \"h\"\nfallback_h = \"i\"\n"
                   "default_lang = \"de\"\nfallback_x = \"\"\n"));
  using V = std::vector<std::string>;
  EXPECT_EQ(xlate_language_chain("fr"), (V{"fr", "en"}));
  EXPECT_EQ(xlate_language_chain("de"), (V{"de"}));
  EXPECT_EQ(xlate_language_chain(""), (V{"de"}));
  EXPECT_EQ(xlate_language_chain("off"), V{});
  EXPECT_EQ(xlate_language_chain("x"), (V{"x"}));
  EXPECT_EQ(xlate_language_chain("a"), (V{"a", "b", "c", "d", "e", "f", "g", "h"}));
  EXPECT_EQ(xlate_language_chain("zz"), (V{"zz"}));
}

TEST_F(XlateApply, TextEncodesThroughTheGlyphs) {
  XlateBytes out;
  std::string error = "untouched";
  EXPECT_TRUE(xlate_encode_text("ABC", &out, &error));
  EXPECT_EQ(out, bytes({0x41, 0x42, 0x43}));
  EXPECT_TRUE(xlate_encode_text("", &out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(error, "untouched");

  ASSERT_TRUE(load("[[glyph]]\nchar = \"A\"\nhex = \"80 81\"\n[[glyph]]\nchar = \"A\"\nhex = \"90\"\n"
                   "[[glyph]]\nchar = \"\xC3\xA9\"\nhex = \"E0\"\n[[glyph]]\nchar = \"BC\"\nhex = \"99\"\n"
                   "[[glyph]]\nchar = \"\xE3\"\nhex = \"E3\"\n"));
  EXPECT_TRUE(xlate_encode_text("ABC", &out, nullptr));
  EXPECT_EQ(out, bytes({0x80, 0x81, 0x42, 0x43}));  // the first glyph of a label wins
  EXPECT_TRUE(xlate_encode_text("\xC3\xA9" "A", &out, nullptr));
  EXPECT_EQ(out, bytes({0xE0, 0x80, 0x81}));

  // A character without a glyph.
  EXPECT_FALSE(xlate_encode_text("B\xC3\xB1", &out, &error));
  EXPECT_EQ(error, "missing glyph mapping for '\xC3\xB1'");
  EXPECT_EQ(out, bytes({0x42}));
  // A sequence cut by the end of the text: one-byte characters.
  EXPECT_FALSE(xlate_encode_text("B\xE3\x81", &out, &error));
  EXPECT_EQ(error, "missing glyph mapping for '\x81'");
  EXPECT_EQ(out, bytes({0x42, 0xE3}));
  EXPECT_FALSE(xlate_encode_text("\xF0\x9F\x98", &out, &error));
  EXPECT_EQ(error, "missing glyph mapping for '\xF0'");
  EXPECT_TRUE(out.empty());
}

TEST_F(XlateApply, AFailedEncodingFallsBackAndLeavesItsError) {
  ASSERT_TRUE(load("fr_fallback = \"en\"\n[[ram_patch]]\naddress = 0x1234\nsource_hex = \"00 00\"\n"
                   "fr = \"\xC3\xA9!\"\nen_hex = \"12 34\"\nde = \"Q\xC3\xA9\"\n",
                   "fr"));
  xlate_apply();
  EXPECT_EQ(m.wram[0x1234], 0x12);
  EXPECT_EQ(m.wram[0x1235], 0x34);
  EXPECT_STREQ(xlate_last_error(), "missing glyph mapping for '\xC3\xA9'");

  // The known-content test encodes quietly.
  st().last_error.clear();
  const XlatePatch& p = st().ram_patches[0];
  EXPECT_TRUE(xlate_patch_matches(p, m.wram.data() + 0x1234, 2));
  const uint8_t source[2] = {0, 0}, other[2] = {0x12, 0x35};
  EXPECT_TRUE(xlate_patch_matches(p, source, 2));
  EXPECT_FALSE(xlate_patch_matches(p, other, 2));
  EXPECT_FALSE(xlate_patch_matches(p, source, 1));
  EXPECT_EQ(st().last_error, "");

  // The byte form of a language wins over its text form.
  XlateBytes scratch;
  XlatePatch both;
  both.byte_translations["fr"] = bytes({1});
  both.text_translations["fr"] = "Z";
  const XlateBytes* r = xlate_resolve_patch(both, "fr", &scratch);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(*r, bytes({1}));
  EXPECT_EQ(xlate_resolve_patch(both, "off", &scratch), nullptr);
  EXPECT_EQ(xlate_resolve_patch(both, "", &scratch), nullptr);
  EXPECT_EQ(xlate_resolve_patch(both, "de", &scratch), nullptr);
}

TEST_F(XlateApply, WorkRamAddresses) {
  ASSERT_TRUE(load("[[entry]]\naddress = 0x7E1234\nsource_hex = \"00\"\nfr_hex = \"11\"\n"
                   "[[glyph_label]]\naddress = 0x1234\nsource_hex = \"00\"\nfr_hex = \"22\"\n"
                   "[[ram_patch]]\naddress = 0x7F0000\nsource_hex = \"00\"\nfr_hex = \"33\"\n"
                   "[[ram_patch]]\naddress = 0x1FFFF\nsource_hex = \"00 00\"\nfr_hex = \"44 44\"\n"
                   "[[ram_patch]]\naddress = 0x7FFFFF\nsource_hex = \"00\"\nfr_hex = \"55\"\n"
                   "[[ram_patch]]\naddress = 0x800000\nsource_hex = \"00\"\nfr_hex = \"66\"\n",
                   "fr"));
  xlate_apply();
  // $7E1234 writes 11; the record for $1234 then sees a translation of
  // another record, not one of its own, and leaves it.
  EXPECT_EQ(m.wram[0x1234], 0x11);
  EXPECT_EQ(m.wram[0x10000], 0x33);
  EXPECT_EQ(m.wram[0x1FFFF], 0x55);
  EXPECT_EQ(st().ram_applies, 3u);
  m.wram[0x1234] = 0;
  st().ram_patches.erase(st().ram_patches.begin());
  xlate_apply();
  EXPECT_EQ(m.wram[0x1234], 0x22);
}

TEST_F(XlateApply, VramHalvesGuardsAndTheirTriggers) {
  m.ppu->vram[0x10] = 0x1234;
  m.ppu->vram[0x11] = 0x5678;
  m.ppu->vram[0x40] = 0x00FF;
  ASSERT_TRUE(load("[[vram_patch]]\naddress = 0x21\nsource_hex = \"12\"\nfr_hex = \"AB\"\n"
                   "[[vram_patch]]\naddress = 0x22\nsource_hex = \"78\"\nfr_hex = \"CD\"\n"
                   "[[vram_patch]]\naddress = 0x30\nsource_hex = \"99 99\"\nfr_hex = \"01 02\"\n"
                   "guard_address = 0x80\nguard_hex = \"FF 01\"\n",
                   "fr"));
  xlate_apply();
  EXPECT_EQ(m.ppu->vram[0x10], 0xAB34);  // odd: the high half only
  EXPECT_EQ(m.ppu->vram[0x11], 0x56CD);  // even: the low half only
  EXPECT_EQ(m.ppu->vram[0x18], 0x0000);  // guard FF 00 here, FF 01 wanted
  EXPECT_EQ(st().vram_applies, 2u);
  EXPECT_EQ(st().vram_dirty, 0);

  // The guard matches now, but nothing wrote VRAM through the ports.
  m.ppu->vram[0x40] = 0x01FF;
  xlate_apply();
  EXPECT_EQ(m.ppu->vram[0x18], 0x0000);
  xlate_note_vram_write(0x1234);
  EXPECT_EQ(st().vram_dirty, 1);
  xlate_apply();
  EXPECT_EQ(m.ppu->vram[0x18], 0x0201);  // a guard takes the place of the content test
  EXPECT_EQ(st().vram_applies, 3u);

  // A change of language examines VRAM again as well.
  m.ppu->vram[0x10] = 0x1234;
  xlate_apply();
  EXPECT_EQ(m.ppu->vram[0x10], 0x1234);
  xlate_set_language("fr");
  xlate_apply();
  EXPECT_EQ(m.ppu->vram[0x10], 0xAB34);
}

TEST_F(XlateApply, TheHookDoesNothingWhileInactive) {
  st().vram_dirty = 0;
  xlate_note_vram_write(0);
  EXPECT_EQ(st().vram_dirty, 0);
  EXPECT_FALSE(load("[[vram_patch]]\nbad\n", "fr"));
  st().vram_dirty = 0;
  xlate_note_vram_write(0);
  EXPECT_EQ(st().vram_dirty, 0);
  xlate_apply();  // inactive: nothing at all
  EXPECT_EQ(st().language_changed, 1);
}

TEST_F(XlateApply, APassOverTranslatedTargetsCountsNothing) {
  prime(m);
  ASSERT_TRUE(load(kTable, "fr"));
  xlate_apply();
  ASSERT_EQ(applies(), 3u);
  xlate_set_language("fr");
  xlate_apply();
  xlate_apply();
  EXPECT_EQ(st().rom_applies, 1u);
  EXPECT_EQ(st().ram_applies, 1u);
  EXPECT_EQ(st().vram_applies, 1u);
}

// Rows the PPU keeps for drawing must follow VRAM that the pass wrote.
TEST_F(XlateApply, DrawingAfterAVramPatchShowsIt) {
  Ppu* p = m.ppu;
  ppu_set_draw_enabled(1);
  std::vector<uint32_t> picture(256 * 240);
  ppu_set_output(p, picture.data(), 256 * 4, 0);
  ASSERT_TRUE(ppu_enable_row_cache(p));
  ppu_write(p, 0x00, 0x0F);
  ppu_write(p, 0x05, 0x01);  // mode 1
  ppu_write(p, 0x07, 0x00);  // BG1 map at word 0
  ppu_write(p, 0x0B, 0x01);  // BG1 characters at word $1000
  ppu_write(p, 0x2C, 0x01);
  p->cgram[1] = 0x001F;
  // Tile 0 is empty; the patch sets the low plane of its eight rows.
  ASSERT_TRUE(load("[[vram_patch]]\naddress = 0x2000\nsource_hex = \"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\"\n"
                   "fr_hex = \"FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00 FF 00\"\n",
                   "fr"));
  auto draw = [&] {
    for (int l = 1; l <= 8; l++) ppu_render_line(p, l, 1, 0);
    return picture[3];
  };
  const uint32_t before = draw();
  xlate_apply();
  ASSERT_EQ(p->vram[0x1000], 0x00FF);
  EXPECT_NE(draw(), before);
}

}  // namespace
