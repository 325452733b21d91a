/*
 * Checks known places in the loaded game image against expected bytes, then declares idle polls
 * and rewrites a few bytes that control flashes and shakes. The expected bytes come from
 * build-time hex text, parsed once, or from a table set by the caller. The first pass over an
 * image keeps the unpatched values in g_kept, and later passes work from those, so the settings
 * can change repeatedly without reloading. A new image must clear g_kept before it is patched. A
 * place that fails its check is left as it is.
 */
#include "title/rom_patches.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "title/build_inputs.h"
#include "title/title_machine.h"

extern "C" const RomIdlePoll g_rom_idle_polls[ROM_IDLE_POLL_COUNT] = {
    {0x0182E6, 3}, {0x0182C9, 3}, {0x0C800B, 3}, {0x0096AB, 3},
    {0x02E815, 2}, {0x02D47A, 2}, {0x02E73E, 2},
};

namespace {

// Not owned: the caller's table must stay alive for as long as it is set here.
const RomExpected* g_expected = nullptr;

// The unpatched values of the changed bytes, kept from the image as loaded.
struct Kept {
  bool attack = false, battle = false, enemy = false, map = false, quake = false;
  uint8_t attack_op[2] = {}, battle_op[2] = {}, enemy_bytes[20] = {}, map_op[2] = {};
  uint8_t quake_byte = 0;
} g_kept;

const RomExpected& expected() { return g_expected ? *g_expected : *rom_expected_build(); }

// Pointers to n image bytes from address on; false when any does not map.
bool map_span(uint32_t address, int n, uint8_t** out) {
  const TitleMachine* m = title_machine();
  if (!m->rom_ptr) return false;
  for (int i = 0; i < n; ++i) {
    // Each byte is looked up on its own, so the span need not be contiguous in host memory; the
    // address wraps at 24 bits.
    out[i] = m->rom_ptr((address + (uint32_t)i) & 0xFFFFFF);
    if (!out[i]) return false;
  }
  return true;
}

// The bytes match the table, except at the skipped offsets.
bool matches(uint8_t* const* bytes, const uint8_t* table, int n, int skip_a = -1, int skip_b = -1) {
  if (!table) return false;
  for (int i = 0; i < n; ++i)
    if (i != skip_a && i != skip_b && *bytes[i] != table[i]) return false;
  return true;
}

const char* env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// Unset is calm; otherwise a decimal number, and anything but a non-zero one shows.
bool shake_calm() {
  const char* v = std::getenv("VHLW_CALM_SHAKE");
  if (!v) return true;
  return std::strtol(v, nullptr, 10) != 0;
}

// Keeps the low five bits, the red channel of a 15-bit colour, and copies them into green (33 = 1
// + 32) with blue at zero: 0x7FFF becomes 0x03FF.
uint16_t yellow(uint16_t word) { return (uint16_t)((word & 31) * 33); }

// Owns the parsed bytes that the pointers in table refer to. It is allocated once and kept for the
// life of the program.
struct BuildTables {
  uint8_t idle[ROM_IDLE_POLL_COUNT][3];
  uint8_t attack[10], battle[10], enemy[20], map[25], quake_code[9];
  RomExpected table;
};

// Text of the wrong length gives null, which matches() later treats as a failed check.
const uint8_t* parse_fixed(const char* text, uint8_t* out, int n) {
  return rom_hex_parse(text, out, (size_t)n) == n ? out : nullptr;
}

}  // namespace

extern "C" {

int rom_hex_parse(const char* text, uint8_t* out, size_t capacity) {
  if (!text) return -1;
  size_t count = 0;
  // Holds the first digit of a pair, or -1 between bytes. "A9 0F" gives two bytes, while "A 9"
  // fails because a space splits a pair. Empty text gives 0, and a failure may leave earlier bytes
  // already written to out.
  int half = -1;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (half >= 0) return -1;
      continue;
    }
    if (!std::isxdigit((unsigned char)*p)) return -1;
    int d = std::isdigit((unsigned char)*p) ? *p - '0' : (std::tolower((unsigned char)*p) - 'a' + 10);
    if (half < 0) {
      half = d;
    } else {
      if (count >= capacity) return -1;
      out[count++] = (uint8_t)(half << 4 | d);
      half = -1;
    }
  }
  return half >= 0 ? -1 : (int)count;
}

const RomExpected* rom_expected_build(void) {
  static BuildTables* t = nullptr;
  if (t) return &t->table;
  t = new BuildTables{};
  std::memset(&t->table, 0, sizeof t->table);
  // The idle-poll groups are separated by commas.
  const char* p = TITLE_IDLE_POLL_BYTES;
  for (int i = 0; i < ROM_IDLE_POLL_COUNT && *p; ++i) {
    const char* comma = std::strchr(p, ',');
    size_t len = comma ? (size_t)(comma - p) : std::strlen(p);
    char group[64] = {};
    // A group too long for the buffer keeps its null pointer but still uses up its index, so later
    // groups stay lined up with their polls.
    if (len < sizeof group) {
      std::memcpy(group, p, len);
      t->table.idle_poll[i] = parse_fixed(group, t->idle[i], g_rom_idle_polls[i].compared);
    }
    if (!comma) break;
    p = comma + 1;
  }
  t->table.attack_flash = parse_fixed(TITLE_ATTACK_FLASH_BYTES, t->attack, 10);
  t->table.battle_start_flash = parse_fixed(TITLE_BATTLE_START_FLASH_BYTES, t->battle, 10);
  t->table.enemy_flash = parse_fixed(TITLE_ENEMY_FLASH_BYTES, t->enemy, 20);
  t->table.map_shake = parse_fixed(TITLE_MAP_SHAKE_BYTES, t->map, 25);
  uint8_t q = 0;
  // Stored as an int so that -1 can mean unknown without clashing with a real byte value of 0 to
  // 255.
  t->table.quake_byte = rom_hex_parse(TITLE_QUAKE_BYTE, &q, 1) == 1 ? q : -1;
  t->table.quake_code = parse_fixed(TITLE_QUAKE_CODE_BYTES, t->quake_code, 9);
  return &t->table;
}

void rom_expected_set(const RomExpected* e) { g_expected = e; }

void rom_patches_forget(void) { g_kept = Kept{}; }

void rom_idle_polls_declare(void) {
  const char* env = std::getenv("VHLW_IDLE_POLL");
  if (env && env[0] == '0') {
    std::fprintf(stderr, "[vhlw] idle polls: off (VHLW_IDLE_POLL=0)\n");
    return;
  }
  const TitleMachine* m = title_machine();
  int count = 0;
  for (int i = 0; i < ROM_IDLE_POLL_COUNT; ++i) {
    const RomIdlePoll& row = g_rom_idle_polls[i];
    uint8_t* bytes[3];
    if (map_span(row.address, row.compared, bytes) &&
        matches(bytes, expected().idle_poll[i], row.compared)) {
      // Counts only polls the machine accepts with 1; a missing idle_poll_add slot lowers the
      // count without a message.
      if (m->idle_poll_add && m->idle_poll_add(row.address) == 1) ++count;
    } else {
      std::fprintf(stderr, "[vhlw] idle poll $%02X:%04X: bytes differ, skipped\n",
                   (unsigned)(row.address >> 16), (unsigned)(row.address & 0xFFFF));
    }
  }
  std::fprintf(stderr, "[vhlw] idle polls: %d of %d declared (VHLW_IDLE_POLL=0 = off)\n", count,
               ROM_IDLE_POLL_COUNT);
}

void patch_attack_flash(void) {
  uint8_t* b[10];
  if (!map_span(ROM_ATTACK_FLASH_AT, 10, b) || !matches(b, expected().attack_flash, 10, 1, 6)) {
    std::fprintf(stderr,
                 "[vhlw] attack flash: ROM bytes at $02:F6E3 are not the expected original; "
                 "leaving the flash unchanged\n");
    return;
  }
  // Only the first pass may keep these bytes, since afterwards they can hold patched values. Both
  // are put back before the setting is applied: going from off to soft writes only offset 6, so
  // offset 1 would otherwise stay 0x00.
  if (!g_kept.attack) {
    g_kept.attack = true;
    g_kept.attack_op[0] = *b[1];
    g_kept.attack_op[1] = *b[6];
  }
  *b[1] = g_kept.attack_op[0];
  *b[6] = g_kept.attack_op[1];
  const char* v = env_or("VHLW_ATTACK_FLASH", "off");
  if (std::strcmp(v, "on") == 0) {
    std::fprintf(stderr, "[vhlw] attack flash: on (original)\n");
  } else if (std::strcmp(v, "soft") == 0) {
    *b[6] = 0xE4;  // all three channels, intensity 4 of 31
    std::fprintf(stderr, "[vhlw] attack flash: soft (4/31 tint)\n");
  } else {
    *b[1] = 0x00;  // no layer takes part in colour math
    *b[6] = 0xE0;
    std::fprintf(stderr, "[vhlw] attack flash: off\n");
  }
}

void patch_battle_start_flash(void) {
  uint8_t* b[10];
  if (!map_span(ROM_BATTLE_START_FLASH_AT, 10, b) ||
      !matches(b, expected().battle_start_flash, 10, 1, 8)) {
    std::fprintf(stderr,
                 "[vhlw] battle-start flash: ROM bytes at $02:DA4D are not the expected original; "
                 "leaving it unchanged\n");
    return;
  }
  // Same keep-and-restore order as the attack flash, here for offsets 1 and 8. The soft form adds
  // 8 to the kept value, not the current one, so repeated passes do not move further along the
  // table.
  if (!g_kept.battle) {
    g_kept.battle = true;
    g_kept.battle_op[0] = *b[1];
    g_kept.battle_op[1] = *b[8];
  }
  *b[1] = g_kept.battle_op[0];
  *b[8] = g_kept.battle_op[1];
  const char* v = env_or("VHLW_BATTLE_START_FLASH", "off");
  if (std::strcmp(v, "on") == 0) {
    std::fprintf(stderr, "[vhlw] battle-start flash: on (original)\n");
  } else if (std::strcmp(v, "soft") == 0) {
    *b[8] = (uint8_t)(g_kept.battle_op[1] + 8);  // 8 bytes further into the colour table
    std::fprintf(stderr, "[vhlw] battle-start flash: soft (4/31 peak)\n");
  } else {
    *b[1] = 0x00;
    std::fprintf(stderr, "[vhlw] battle-start flash: off\n");
  }
}

void patch_enemy_flash(void) {
  uint8_t* b[20];
  if (!map_span(ROM_ENEMY_FLASH_AT, 20, b)) return;
  // Kept before the check, because the check compares the kept words with the table rather than
  // the current ones.
  if (!g_kept.enemy) {
    g_kept.enemy = true;
    for (int i = 0; i < 20; ++i) g_kept.enemy_bytes[i] = *b[i];
  }
  const uint8_t* table = expected().enemy_flash;
  bool ok = table != nullptr;
  for (int i = 0; ok && i < 10; ++i) {
    uint16_t kept = (uint16_t)(g_kept.enemy_bytes[2 * i] | g_kept.enemy_bytes[2 * i + 1] << 8);
    uint16_t want = (uint16_t)(table[2 * i] | table[2 * i + 1] << 8);
    uint16_t cur = (uint16_t)(*b[2 * i] | *b[2 * i + 1] << 8);
    // The current word may be any form this function writes: original, yellow or zero. For an
    // original of 0x7FFF that means 0x7FFF, 0x03FF or 0.
    ok = kept == want && (cur == kept || cur == yellow(kept) || cur == 0);
  }
  if (!ok) {
    std::fprintf(stderr,
                 "[vhlw] enemy flash: ROM bytes at $02:A278 are not the expected original; "
                 "leaving it unchanged\n");
    return;
  }
  const char* v = env_or("VHLW_ENEMY_FLASH", "yellow");
  // Any word other than off or yellow selects the original colours, unlike the two flashes above,
  // where an unknown word means off.
  int form = std::strcmp(v, "off") == 0 ? 0 : std::strcmp(v, "yellow") == 0 ? 1 : 2;
  for (int i = 0; i < 10; ++i) {
    uint16_t kept = (uint16_t)(g_kept.enemy_bytes[2 * i] | g_kept.enemy_bytes[2 * i + 1] << 8);
    uint16_t w = form == 0 ? 0 : form == 1 ? yellow(kept) : kept;
    *b[2 * i] = (uint8_t)w;
    *b[2 * i + 1] = (uint8_t)(w >> 8);
  }
  std::fprintf(stderr, "[vhlw] enemy flash: %s\n",
               form == 0 ? "off" : form == 1 ? "yellow" : "on (original)");
}

void patch_map_shake(void) {
  uint8_t* b[25];
  if (!map_span(ROM_MAP_SHAKE_AT, 25, b) || !matches(b, expected().map_shake, 25, 10, 21)) {
    std::fprintf(stderr,
                 "[vhlw] map shake: ROM bytes at $01:B4F7 are not the expected original; leaving "
                 "it unchanged\n");
    return;
  }
  // No restore step is needed here, because both bytes are written below whichever way the setting
  // goes.
  if (!g_kept.map) {
    g_kept.map = true;
    g_kept.map_op[0] = *b[10];
    g_kept.map_op[1] = *b[21];
  }
  bool calm = shake_calm();
  *b[10] = calm ? 0 : g_kept.map_op[0];
  *b[21] = calm ? 0 : g_kept.map_op[1];
  std::fprintf(stderr, "[vhlw] map shake (Volcano rumble): %s\n",
               calm ? "calm (not shown)" : "shown");
}

void patch_quake_shake(void) {
  uint8_t* byte[1];
  uint8_t* code[9];
  // The code bytes are only compared, never written; they confirm the surroundings of the single
  // byte that changes.
  bool ok = map_span(ROM_QUAKE_BYTE_AT, 1, byte) && map_span(ROM_QUAKE_CODE_AT, 9, code);
  if (ok && !g_kept.quake) {
    g_kept.quake = true;
    g_kept.quake_byte = *byte[0];
  }
  const RomExpected& e = expected();
  // After a calm pass the byte in the image is 0, so the kept value is compared with the table and
  // the image may hold either one. The tests on ok come first because byte and code are filled
  // only when both spans map.
  ok = ok && e.quake_byte >= 0 && g_kept.quake_byte == e.quake_byte &&
       (*byte[0] == g_kept.quake_byte || *byte[0] == 0) && matches(code, e.quake_code, 9);
  if (!ok) {
    std::fprintf(stderr,
                 "[vhlw] quake shake: ROM bytes at $02:F749/$02:F77F are not the expected "
                 "original; leaving it unchanged\n");
    return;
  }
  bool calm = shake_calm();
  *byte[0] = calm ? 0 : g_kept.quake_byte;
  std::fprintf(stderr, "[vhlw] quake shake (battle): %s\n", calm ? "calm (not shown)" : "shown");
}

// Can be run again at any time after a load; each patch reads its environment variable afresh.
void rom_patches_apply(void) {
  patch_attack_flash();
  patch_battle_start_flash();
  patch_enemy_flash();
  patch_map_shake();
  patch_quake_shake();
}

// Forgetting has to come first, or the patches would compare and write back values kept from the
// previous image.
void title_after_load(void) {
  // A new image: its own bytes are the unpatched ones.
  rom_patches_forget();
  rom_idle_polls_declare();
  rom_patches_apply();
}

}  // extern "C"
