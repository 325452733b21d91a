/* The apply pass: ROM after a change of language, work RAM every pass,
 * VRAM after the game wrote to it. Writes go straight into the image, the
 * work-RAM array and the VRAM words: no bus, no emulated time, no hook. */
#include <cstring>

#include "runtime/console/cart.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "title/xlate/xlate_state.h"

namespace {

constexpr uint32_t kVramBytes = 0x10000;

bool fits(uint32_t at, size_t length, uint64_t size) { return (uint64_t)at + length <= size; }

uint32_t wram_offset(uint32_t address) {
  return address >= 0x7E0000 && address <= 0x7FFFFF ? (address & 0x1FFFF) : address;
}

uint8_t vram_byte(const Ppu* ppu, uint32_t a) {
  const uint16_t w = ppu->vram[a >> 1];
  return (uint8_t)(a & 1 ? w >> 8 : w);
}

void vram_store(Ppu* ppu, uint32_t a, uint8_t v) {
  uint16_t& w = ppu->vram[a >> 1];
  w = a & 1 ? (uint16_t)((w & 0x00FF) | v << 8) : (uint16_t)((w & 0xFF00) | v);
}

/* Copies the replacement over the target when the target differs. */
bool store(uint8_t* target, const XlateBytes& with) {
  if (std::memcmp(target, with.data(), with.size()) == 0) return false;
  std::memcpy(target, with.data(), with.size());
  return true;
}

void rom_stage(XlateState& st, const std::string& lang, XlateBytes& scratch) {
  Cart* cart = g_snes ? g_snes->cart : nullptr;
  for (const XlatePatch& p : st.rom_patches) {
    if (!cart || !cart->rom || p.source_bytes.empty()) continue;
    const size_t length = p.source_bytes.size();
    if (!fits(p.address, length, cart->romSize)) continue;
    const XlateBytes* with = xlate_resolve_patch(p, lang, &scratch);
    if (!with) with = &p.source_bytes; /* no translation: the source comes back */
    if (with->size() != length) continue;
    uint8_t* at = cart->rom + p.address;
    if (!xlate_patch_matches(p, at, length)) continue;
    if (store(at, *with)) st.rom_applies++;
  }
  st.language_changed = 0;
}

void ram_stage(XlateState& st, const std::string& lang, XlateBytes& scratch) {
  uint8_t* wram = g_snes ? g_snes->wram : nullptr;
  for (const XlatePatch& p : st.ram_patches) {
    if (!wram || p.source_bytes.empty()) continue;
    const size_t length = p.source_bytes.size();
    const uint32_t offset = wram_offset(p.address);
    if (!fits(offset, length, SNES_WRAM_SIZE)) continue;
    const XlateBytes* with = xlate_resolve_patch(p, lang, &scratch);
    if (!with || with->size() != length) continue;
    if (!xlate_patch_matches(p, wram + offset, length)) continue;
    if (store(wram + offset, *with)) st.ram_applies++;
  }
}

void vram_stage(XlateState& st, const std::string& lang, XlateBytes& scratch) {
  Ppu* ppu = g_snes ? g_snes->ppu : nullptr;
  bool wrote = false;
  XlateBytes current;
  for (const XlatePatch& p : st.vram_patches) {
    if (!ppu || p.source_bytes.empty()) continue;
    const size_t length = p.source_bytes.size();
    if (!fits(p.address, length, kVramBytes)) continue;
    const XlateBytes* with = xlate_resolve_patch(p, lang, &scratch);
    if (!with || with->size() != length) continue;
    current.resize(length);
    for (size_t i = 0; i < length; i++) current[i] = vram_byte(ppu, p.address + (uint32_t)i);
    if (!p.guard_bytes.empty()) {
      if (!fits(p.guard_address, p.guard_bytes.size(), kVramBytes)) continue;
      bool guarded = true;
      for (size_t i = 0; i < p.guard_bytes.size() && guarded; i++)
        guarded = vram_byte(ppu, p.guard_address + (uint32_t)i) == p.guard_bytes[i];
      if (!guarded) continue;
    } else if (!xlate_patch_matches(p, current.data(), length)) {
      continue;
    }
    if (current == *with) continue;
    for (size_t i = 0; i < length; i++) vram_store(ppu, p.address + (uint32_t)i, (*with)[i]);
    st.vram_applies++;
    wrote = true;
  }
  /* The PPU's kept layer rows must not outlive VRAM written behind its back. */
  if (wrote) ppu_vram_replaced(ppu);
  st.vram_dirty = 0;
}

}  // namespace

extern "C" void xlate_apply(void) {
  XlateState& st = xlate_state();
  if (!st.active) return;
  /* A copy: resolution may write last_error, never the language. */
  const std::string lang = xlate_effective_language();
  XlateBytes scratch;
  if (st.language_changed) rom_stage(st, lang, scratch);
  ram_stage(st, lang, scratch);
  if (st.vram_dirty) vram_stage(st, lang, scratch);
}
