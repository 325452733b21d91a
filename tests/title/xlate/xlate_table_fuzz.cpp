// libFuzzer target: the input is a translation table; the first byte picks
// the language. The table is loaded and applied to a small synthetic machine
// twice, with the status command in between. A load must end active exactly
// when it succeeds, with the hook installed exactly then and no incomplete
// glyph kept.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed files there.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/console/cart.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "tests/title/title_fuzz_files.h"
#include "title/title_hooks.h"
#include "title/xlate/xlate_state.h"

namespace {

std::string g_path;

void write_seeds() {
  title_fuzz_seeds({
      "\x00# table\ndefault_lang = \"fr\"\nfr_fallback = \"en\"\n[[glyph]]\nchar = \"\xC3\xA9\"\n"
      "hex = \"80\"\n[[rom_patch]]\naddress = 0x10\nsource_hex = \"EA EA\"\nfr = \"\xC3\xA9" "A\"\n"
      "en_hex = \"01 02\"\n",
      "\x01[[ram_patch]]\r\naddress = 0x7E0000\r\nsrc_hex = \"00:00\"\r\nen = \"a\\\"\"  # x\r\n"
      "[[vram_patch]]\naddress = 0xFFFF\nsource_hex = \"00\"\nen_hex = \"FF\"\nguard_address = 0\n"
      "guard_hex = \"00\"\n[[entry]]\n[[ ]]\nfallback_en = \"de\"\n",
      "\x02[[glyph_label]]\naddr = 4294967295\n[bad]\n",
  });
}

struct Machine {
  std::vector<uint8_t> rom = std::vector<uint8_t>(0x8000, 0xEA);
  std::vector<uint8_t> wram = std::vector<uint8_t>(SNES_WRAM_SIZE, 0);
  Cart cart{};
  Snes snes{};
  Ppu* ppu = ppu_create();
  Machine() {
    cart.kind = CART_LOROM;
    cart.rom = rom.data();
    cart.romSize = cart.romLoaded = (uint32_t)rom.size();
    snes.cart = &cart;
    snes.wram = wram.data();
    snes.ppu = ppu;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine* machine = new Machine;
  if (g_path.empty()) {
    g_path = title_fuzz_path("xlate_fuzz", "table.txt");
    write_seeds();
  }
  if (size == 0) return 0;
  static const char* languages[] = {"fr", "en", "off", "", "de"};
  title_fuzz_spit(g_path, data + 1, size - 1);
  g_snes = &machine->snes;
  const bool ok = xlate_load_table(g_path.c_str(), languages[data[0] % 5]);
  const XlateState& st = xlate_state();
  if (st.active != (ok ? 1 : 0)) std::abort();
  if ((title_hooks()->xlate_note_vram_write != nullptr) != ok) std::abort();
  if (!ok && st.last_error.empty()) std::abort();
  if (ok)
    for (const XlateGlyph& g : st.glyphs)
      if (g.label.empty() || g.bytes.empty()) std::abort();
  xlate_apply();
  char reply[64];
  const int n = xlate_command(nullptr, reply, sizeof reply);
  if (n < 0 || std::strlen(reply) >= sizeof reply) std::abort();
  xlate_note_vram_write(0);
  xlate_set_language(languages[(data[0] / 5) % 5]);
  xlate_apply();
  if (ok && (st.language_changed || st.vram_dirty)) std::abort();
  g_snes = nullptr;
  return 0;
}
