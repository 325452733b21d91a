/*
 * Runs the ROM patches on a small address-to-byte map and checks both the line they print and the
 * bytes they leave. SetUp fills the map with made-up bytes at the patch sites and idle polls,
 * installs a machine whose ROM pointer and poll calls lead to the globals here, and gives the
 * patches a table expecting those same bytes. A test then sets an environment variable, applies a
 * patch through run, which captures stderr, and compares. The patches remember the bytes they
 * first found, so repeated runs within a test act on an already patched image, and SetUp has to
 * make them forget between images.
 */
#include "title/rom_patches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "title/title_machine.h"

namespace {

// A synthetic image: only the patch sites and idle polls map, holding the
// synthetic expected bytes.
std::map<uint32_t, uint8_t> g_image;
// Addresses here read as unmapped even when g_image holds a byte for them.
std::set<uint32_t> g_unmapped;
std::vector<uint32_t> g_polls;
// Room for the seven polls and one more; a test lowers it to make the list run full.
int g_poll_capacity = 8;

uint8_t* fake_rom(uint32_t address) {
  if (g_unmapped.count(address)) return nullptr;
  auto it = g_image.find(address);
  // The pointer leads into the map itself, so a patch writing through it changes g_image. Map
  // elements don't move when others are inserted, so the pointer stays good until its element is
  // erased.
  return it == g_image.end() ? nullptr : &it->second;
}

int fake_poll_add(uint32_t address) {
  // A full list refuses the poll with 0 and stores nothing.
  if ((int)g_polls.size() >= g_poll_capacity) return 0;
  g_polls.push_back(address);
  return 1;
}

// Rows with fewer than three bytes are filled up with zeros. SetUp copies just the number of bytes
// that the poll's compared field gives, so the filling isn't taken for expected code.
const uint8_t kIdle[7][3] = {{0xAD, 0x10, 0x42}, {0xA5, 0x20, 0xF0}, {0x2C, 0x12, 0x42},
                             {0xAD, 0x1E, 0x00}, {0xA5, 0xB0}, {0xA5, 0xB2}, {0xCD, 0x34}};
// Patches change offsets 1 and 6; the other bytes must match before they do.
const uint8_t kAttack[10] = {0xA9, 0x13, 0x8D, 0x31, 0x21, 0xA9, 0xEF, 0x8D, 0x32, 0x21};
// Here the changed offsets are 1 and 8.
const uint8_t kBattle[10] = {0xA9, 0x17, 0x8D, 0x31, 0x21, 0xBF, 0x00, 0xC0, 0x40, 0x02};
// Ten 16-bit colours, low byte first: the first is 0x001F, the second 0x025E.
const uint8_t kEnemy[20] = {0x1F, 0x00, 0x5E, 0x02, 0x9D, 0x04, 0xDC, 0x06, 0x1B, 0x09,
                            0x5A, 0x0B, 0x99, 0x0D, 0xD8, 0x0F, 0x17, 0x12, 0x56, 0x14};
// The changed offsets are 10 and 21, holding 0x06 and 0x04.
const uint8_t kMap[25] = {0xA5, 0x10, 0x29, 0x03, 0xF0, 0x08, 0xA9, 0x00, 0x8D, 0xA9,
                          0x06, 0x8D, 0x0D, 0x21, 0x80, 0x05, 0xA9, 0x00, 0x8D, 0xA9,
                          0x00, 0x04, 0x8D, 0x0F, 0x21};
const uint8_t kQuakeByte = 0x03;
const uint8_t kQuakeCode[9] = {0xAF, 0x49, 0xF7, 0x02, 0x29, 0xFF, 0x00, 0x85, 0x30};

RomExpected synthetic_table() {
  RomExpected e{};
  for (int i = 0; i < 7; ++i) e.idle_poll[i] = kIdle[i];
  e.attack_flash = kAttack;
  e.battle_start_flash = kBattle;
  e.enemy_flash = kEnemy;
  e.map_shake = kMap;
  e.quake_byte = kQuakeByte;
  e.quake_code = kQuakeCode;
  return e;
}
// The table points to the constant arrays above rather than holding their bytes. Both last for the
// whole program, so the patches may keep the pointers.
const RomExpected kTable = synthetic_table();

void put(uint32_t address, const uint8_t* bytes, int n) {
  for (int i = 0; i < n; ++i) g_image[address + (uint32_t)i] = bytes[i];
}

std::vector<uint8_t> get(uint32_t address, int n) {
  std::vector<uint8_t> out;
  // Indexing the map inserts a zero for an address that isn't there, so use this on mapped
  // addresses; otherwise it would map them.
  for (int i = 0; i < n; ++i) out.push_back(g_image[address + (uint32_t)i]);
  return out;
}

std::vector<uint8_t> bytes(const uint8_t* b, int n) { return std::vector<uint8_t>(b, b + n); }

const char* const kEnv[] = {"VHLW_ATTACK_FLASH", "VHLW_BATTLE_START_FLASH", "VHLW_ENEMY_FLASH",
                            "VHLW_CALM_SHAKE", "VHLW_IDLE_POLL"};

class Patches : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values from the caller's environment or an earlier test would change the defaults that
    // several tests rely on, such as flash off and calm shake.
    for (const char* v : kEnv) unsetenv(v);
    g_image.clear();
    g_unmapped.clear();
    g_polls.clear();
    g_poll_capacity = 8;
    for (int i = 0; i < 7; ++i) put(g_rom_idle_polls[i].address, kIdle[i], g_rom_idle_polls[i].compared);
    put(ROM_ATTACK_FLASH_AT, kAttack, 10);
    put(ROM_BATTLE_START_FLASH_AT, kBattle, 10);
    put(ROM_ENEMY_FLASH_AT, kEnemy, 20);
    put(ROM_MAP_SHAKE_AT, kMap, 25);
    put(ROM_QUAKE_BYTE_AT, &kQuakeByte, 1);
    put(ROM_QUAKE_CODE_AT, kQuakeCode, 9);
    TitleMachine m{};
    m.rom_ptr = fake_rom;
    m.idle_poll_add = fake_poll_add;
    title_machine_set(&m);
    rom_expected_set(&kTable);
    // Drops the original bytes remembered from the previous image. Without this, "on" could write
    // back another test's bytes.
    rom_patches_forget();
  }
  void TearDown() override {
    // The machine and table are taken away again, so code run after the test doesn't use the
    // fakes.
    title_machine_set(nullptr);
    rom_expected_set(nullptr);
  }
  template <typename F>
  std::string run(F f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(Patches, AttackFlashOffSoftOnRestoresTheOriginal) {
  struct Step {
    const char* value;  // null = unset
    uint8_t op1, op6;
    const char* line;
  };
  // The steps run on one image without a reset, so "soft" after "off" has to bring back 0x13 at
  // offset 1. The soft byte 0xE4 keeps the top three bits of 0xEF and puts 4 in the low five,
  // where the original has 15.
  const Step steps[] = {
      {nullptr, 0x00, 0xE0, "[vhlw] attack flash: off\n"},
      {"soft", 0x13, 0xE4, "[vhlw] attack flash: soft (4/31 tint)\n"},
      {"off", 0x00, 0xE0, "[vhlw] attack flash: off\n"},
      {"on", 0x13, 0xEF, "[vhlw] attack flash: on (original)\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value ? s.value : "unset");
    if (s.value) setenv("VHLW_ATTACK_FLASH", s.value, 1);
    EXPECT_EQ(run(patch_attack_flash), s.line);
    EXPECT_EQ(g_image[ROM_ATTACK_FLASH_AT + 1], s.op1);
    EXPECT_EQ(g_image[ROM_ATTACK_FLASH_AT + 6], s.op6);
  }
  EXPECT_EQ(get(ROM_ATTACK_FLASH_AT, 10), bytes(kAttack, 10));
}

TEST_F(Patches, BattleStartFlashOffSoftOnRestoresTheOriginal) {
  struct Step {
    const char* value;
    uint8_t op1, op8;
    const char* line;
  };
  // "soft" runs twice to show that it starts from the original byte: 0x40 becomes 0x48 and stays
  // 0x48, instead of building on the patched value.
  const Step steps[] = {
      {"off", 0x00, 0x40, "[vhlw] battle-start flash: off\n"},
      {"soft", 0x17, 0x48, "[vhlw] battle-start flash: soft (4/31 peak)\n"},
      {"soft", 0x17, 0x48, "[vhlw] battle-start flash: soft (4/31 peak)\n"},
      {"on", 0x17, 0x40, "[vhlw] battle-start flash: on (original)\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    setenv("VHLW_BATTLE_START_FLASH", s.value, 1);
    EXPECT_EQ(run(patch_battle_start_flash), s.line);
    EXPECT_EQ(g_image[ROM_BATTLE_START_FLASH_AT + 1], s.op1);
    EXPECT_EQ(g_image[ROM_BATTLE_START_FLASH_AT + 8], s.op8);
  }
  EXPECT_EQ(get(ROM_BATTLE_START_FLASH_AT, 10), bytes(kBattle, 10));
}

TEST_F(Patches, EnemyFlashFormsComeFromTheUnpatchedColours) {
  auto word = [](int i) {
    return (uint16_t)(g_image[ROM_ENEMY_FLASH_AT + 2 * i] | g_image[ROM_ENEMY_FLASH_AT + 2 * i + 1] << 8);
  };
  setenv("VHLW_ENEMY_FLASH", "off", 1);
  EXPECT_EQ(run(patch_enemy_flash), "[vhlw] enemy flash: off\n");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(word(i), 0);
  // Yellow after off still comes from the colours as loaded.
  unsetenv("VHLW_ENEMY_FLASH");
  EXPECT_EQ(run(patch_enemy_flash), "[vhlw] enemy flash: yellow\n");
  for (int i = 0; i < 10; ++i) {
    uint16_t r = (uint16_t)(kEnemy[2 * i] & 31);
    // Yellow copies the five red bits into green and clears blue. The first colour, 0x001F, has
    // red 31 and becomes 31 + 31 * 32 = 0x03FF; the second, 0x025E, has red 30 and becomes 0x03DE.
    EXPECT_EQ(word(i), r | r << 5) << i;
  }
  // An unknown value such as "glow" acts like "on".
  for (const char* v : {"on", "glow"}) {
    setenv("VHLW_ENEMY_FLASH", v, 1);
    EXPECT_EQ(run(patch_enemy_flash), "[vhlw] enemy flash: on (original)\n");
    EXPECT_EQ(get(ROM_ENEMY_FLASH_AT, 20), bytes(kEnemy, 20));
  }
}

TEST_F(Patches, ShakesFollowTheCalmSetting) {
  struct Case {
    const char* value;  // null = unset
    bool calm;
  };
  // Calm is the default and holds for nonzero numbers; "abc", which isn't a number, counts as 0.
  // The cases share one image, so the last one also shows that calm can return after the shakes
  // were shown.
  const Case cases[] = {{nullptr, true}, {"1", true}, {"5", true}, {"0", false}, {"abc", false}, {"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) setenv("VHLW_CALM_SHAKE", c.value, 1);
    else unsetenv("VHLW_CALM_SHAKE");
    std::string out = run([] {
      patch_map_shake();
      patch_quake_shake();
    });
    const char* word = c.calm ? "calm (not shown)" : "shown";
    EXPECT_EQ(out, std::string("[vhlw] map shake (Volcano rumble): ") + word +
                       "\n[vhlw] quake shake (battle): " + word + "\n");
    EXPECT_EQ(g_image[ROM_MAP_SHAKE_AT + 10], c.calm ? 0 : kMap[10]);
    EXPECT_EQ(g_image[ROM_MAP_SHAKE_AT + 21], c.calm ? 0 : kMap[21]);
    EXPECT_EQ(g_image[ROM_QUAKE_BYTE_AT], c.calm ? 0 : kQuakeByte);
  }
}

TEST_F(Patches, ChangedOffsetsAreNotPartOfTheCheck) {
  // These edits come before the first patch run, so they become part of the image as loaded. They
  // sit at the offsets the patches themselves write, which the check has to skip.
  g_image[ROM_ATTACK_FLASH_AT + 1] = 0x55;
  g_image[ROM_ATTACK_FLASH_AT + 6] = 0x66;
  g_image[ROM_BATTLE_START_FLASH_AT + 1] = 0x77;
  g_image[ROM_BATTLE_START_FLASH_AT + 8] = 0x88;
  g_image[ROM_MAP_SHAKE_AT + 10] = 0x99;
  g_image[ROM_MAP_SHAKE_AT + 21] = 0xAA;
  setenv("VHLW_ATTACK_FLASH", "on", 1);
  setenv("VHLW_BATTLE_START_FLASH", "on", 1);
  setenv("VHLW_CALM_SHAKE", "0", 1);
  std::string out = run([] {
    patch_attack_flash();
    patch_battle_start_flash();
    patch_map_shake();
  });
  EXPECT_EQ(out.find("not the expected original"), std::string::npos) << out;
  // "Original" is the image as loaded.
  EXPECT_EQ(g_image[ROM_ATTACK_FLASH_AT + 6], 0x66);
  EXPECT_EQ(g_image[ROM_BATTLE_START_FLASH_AT + 8], 0x88);
  EXPECT_EQ(g_image[ROM_MAP_SHAKE_AT + 21], 0xAA);
}

TEST_F(Patches, MismatchingBytesLeaveThePlaceAloneWithItsMessage) {
  struct Case {
    const char* name;
    uint32_t address;  // byte changed to a foreign value
    bool unmap;
    void (*patch)(void);
    const char* line;
  };
  // Several cases change or unmap the last byte of their place (offset 9 of 10, 24 of 25, 8 of 9),
  // so a check that stopped early would fail here. The message names the place, not the byte that
  // differs.
  const Case cases[] = {
      {"attack flash", ROM_ATTACK_FLASH_AT + 2, false, patch_attack_flash,
       "[vhlw] attack flash: ROM bytes at $02:F6E3 are not the expected original; leaving the "
       "flash unchanged\n"},
      {"attack flash unmapped", ROM_ATTACK_FLASH_AT + 9, true, patch_attack_flash,
       "[vhlw] attack flash: ROM bytes at $02:F6E3 are not the expected original; leaving the "
       "flash unchanged\n"},
      {"battle-start flash", ROM_BATTLE_START_FLASH_AT + 0, false, patch_battle_start_flash,
       "[vhlw] battle-start flash: ROM bytes at $02:DA4D are not the expected original; leaving "
       "it unchanged\n"},
      {"enemy flash", ROM_ENEMY_FLASH_AT + 3, false, patch_enemy_flash,
       "[vhlw] enemy flash: ROM bytes at $02:A278 are not the expected original; leaving it "
       "unchanged\n"},
      {"map shake", ROM_MAP_SHAKE_AT + 24, false, patch_map_shake,
       "[vhlw] map shake: ROM bytes at $01:B4F7 are not the expected original; leaving it "
       "unchanged\n"},
      {"quake byte", ROM_QUAKE_BYTE_AT, false, patch_quake_shake,
       "[vhlw] quake shake: ROM bytes at $02:F749/$02:F77F are not the expected original; "
       "leaving it unchanged\n"},
      {"quake code", ROM_QUAKE_CODE_AT + 8, false, patch_quake_shake,
       "[vhlw] quake shake: ROM bytes at $02:F749/$02:F77F are not the expected original; "
       "leaving it unchanged\n"},
      {"enemy flash unmapped is silent", ROM_ENEMY_FLASH_AT, true, patch_enemy_flash, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called by hand to give each case a whole image and no remembered originals; otherwise the
    // previous case's foreign byte would still be there.
    SetUp();
    // Flipping bits with a nonzero mask gives a different value whatever the byte was.
    if (c.unmap) g_unmapped.insert(c.address);
    else g_image[c.address] ^= 0x5A;
    // Taken after the byte is changed, so the comparison shows that the patch itself wrote
    // nothing.
    std::map<uint32_t, uint8_t> before = g_image;
    EXPECT_EQ(run(c.patch), c.line);
    EXPECT_EQ(g_image, before);
  }
}

TEST_F(Patches, QuakeByteAlreadyZeroIsAccepted) {
  // An earlier calm application left 0 there; "shown" brings the original back.
  run(patch_quake_shake);
  ASSERT_EQ(g_image[ROM_QUAKE_BYTE_AT], 0);
  setenv("VHLW_CALM_SHAKE", "0", 1);
  EXPECT_EQ(run(patch_quake_shake), "[vhlw] quake shake (battle): shown\n");
  EXPECT_EQ(g_image[ROM_QUAKE_BYTE_AT], kQuakeByte);
}

TEST_F(Patches, IdlePollsAreDeclaredWhenTheirBytesMatch) {
  // Changes the poll's last byte from 0x42 to 0x43. That poll alone is skipped, and the other six
  // keep their table order.
  g_image[0x0C800B + 2] ^= 1;  // the third poll differs
  std::string out = run(rom_idle_polls_declare);
  EXPECT_EQ(out,
            "[vhlw] idle poll $0C:800B: bytes differ, skipped\n"
            "[vhlw] idle polls: 6 of 7 declared (VHLW_IDLE_POLL=0 = off)\n");
  EXPECT_EQ(g_polls, (std::vector<uint32_t>{0x0182E6, 0x0182C9, 0x0096AB, 0x02E815, 0x02D47A, 0x02E73E}));
}

TEST_F(Patches, FullPollListOnlyLowersTheCount) {
  // Five polls are taken and the last two refused. A refusal prints no line of its own, unlike
  // differing bytes.
  g_poll_capacity = 5;
  EXPECT_EQ(run(rom_idle_polls_declare), "[vhlw] idle polls: 5 of 7 declared (VHLW_IDLE_POLL=0 = off)\n");
}

TEST_F(Patches, PollsOffStillAdjusts) {
  setenv("VHLW_IDLE_POLL", "0", 1);
  // Turning the polls off doesn't stop the patches: title_after_load still runs all five, in the
  // order of the lines below.
  std::string out = run(title_after_load);
  EXPECT_EQ(out,
            "[vhlw] idle polls: off (VHLW_IDLE_POLL=0)\n"
            "[vhlw] attack flash: off\n"
            "[vhlw] battle-start flash: off\n"
            "[vhlw] enemy flash: yellow\n"
            "[vhlw] map shake (Volcano rumble): calm (not shown)\n"
            "[vhlw] quake shake (battle): calm (not shown)\n");
  EXPECT_TRUE(g_polls.empty());
}

TEST_F(Patches, UnsetBuildInputsRefuseEverythingAndChangeNothing) {
  // With no expected bytes there is nothing a place could match, so the patches refuse instead of
  // writing to an image they can't recognise.
  rom_expected_set(nullptr);  // the build's own tables: empty in this build
  std::map<uint32_t, uint8_t> before = g_image;
  std::string out = run(title_after_load);
  EXPECT_NE(out.find("[vhlw] idle polls: 0 of 7 declared"), std::string::npos) << out;
  for (const char* place : {"attack flash:", "battle-start flash:", "enemy flash:", "map shake:", "quake shake:"})
    EXPECT_NE(out.find(std::string("[vhlw] ") + place + " ROM bytes at"), std::string::npos) << place;
  EXPECT_EQ(g_image, before);
  EXPECT_TRUE(g_polls.empty());
}

// The result is the number of bytes written, so an empty string gives 0 and isn't an error. Spaces
// may stand between bytes but not inside one, and both letter cases work. A half byte, a non-hex
// character or a fifth byte for a buffer of four gives -1.
TEST(RomHex, ParsesWholeBytesOnly) {
  uint8_t out[4];
  EXPECT_EQ(rom_hex_parse("", out, 4), 0);
  EXPECT_EQ(rom_hex_parse("a9 13 8D", out, 4), 3);
  EXPECT_EQ(out[0], 0xA9);
  EXPECT_EQ(out[2], 0x8D);
  EXPECT_EQ(rom_hex_parse("a91", out, 4), -1);
  EXPECT_EQ(rom_hex_parse("a 9", out, 4), -1);
  EXPECT_EQ(rom_hex_parse("zz", out, 4), -1);
  EXPECT_EQ(rom_hex_parse("0102030405", out, 4), -1);
}

}  // namespace
