#include <SDL3/SDL_keyboard.h>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

#include <string>

#include "host/base/write_failure.h"
#include "host/config/keybinds.h"
#include "input/host_keybinds.h"
#include "launcher/record/launcher_model.h"
#include "input/key_names.h"
#include "input_test_util.h"

namespace {

using HostKeybinds = InputTempDir;

std::string load_quietly(const std::string& file) {
  testing::internal::CaptureStdout();
  host_keybinds_set_path(file.c_str());
  return testing::internal::GetCapturedStdout();
}

TEST_F(HostKeybinds, MissingFileGetsTheDefaults) {
  input_use_sdl_key_names();
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_quietly(path("keybinds.ini")), "[Keybinds] Wrote " + path("keybinds.ini") + "\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::string text = read(path("keybinds.ini"));
  EXPECT_EQ(text.rfind("# SNES Controller Keybinds\n# Edit values", 0), 0u);
  std::string section = "a       = " + std::string(SDL_GetScancodeName(SDL_SCANCODE_X)) + "\n";
  section += "b       = " + std::string(SDL_GetScancodeName(SDL_SCANCODE_Z)) + "\n";
  size_t p1 = text.find("[player1]\n"), p2 = text.find("[player2]\n");
  ASSERT_NE(p1, std::string::npos);
  ASSERT_NE(p2, std::string::npos);
  EXPECT_EQ(text.substr(p1 + 10, p2 - p1 - 10), text.substr(p2 + 10)) << text;
  EXPECT_EQ(text.find(section, p1), p1 + 10);
  EXPECT_NE(text.find("select  = " + std::string(SDL_GetScancodeName(SDL_SCANCODE_RSHIFT)) + "\n"), std::string::npos);
  // The twelve SNES keys only: the deeper slots are not the file's.
  EXPECT_NE(text.find("right   = " + std::string(SDL_GetScancodeName(SDL_SCANCODE_RIGHT)) + "\n\n"), std::string::npos);
  EXPECT_EQ(text.find("l2 "), std::string::npos);
  EXPECT_EQ(text.find("[player3]"), std::string::npos);
  // 9 comment lines, then an empty one.
  EXPECT_EQ(text.find("\n\n"), text.find("rebind one if you do.\n") + 21);
  EXPECT_EQ(host_keybinds_slot(1, 12), SDL_SCANCODE_Q);
  EXPECT_EQ(host_keybinds_slot(2, 13), SDL_SCANCODE_E);
}

TEST_F(HostKeybinds, ReadingValuesAndSections) {
  write(path("keybinds.ini"), "[player1]\nA = x\nstart = enter\nselect = mouse3\nl2 = nonsense\n"
                              "[player9]\nb = Q\n[Player1]\ny = Q\n[player2]\n  r\t=\tTab  \n; x = Q\n#y = Q\n");
  EXPECT_EQ(load_quietly(path("keybinds.ini")), "[Keybinds] Loaded " + path("keybinds.ini") + "\n");
  EXPECT_EQ(host_keybinds_slot(1, 0), SDL_SCANCODE_X);
  EXPECT_EQ(host_keybinds_slot(1, 6), SDL_SCANCODE_RETURN);
  EXPECT_EQ(host_keybinds_slot(1, 7), 515);
  EXPECT_EQ(host_keybinds_slot(1, 12), 0);
  EXPECT_EQ(host_keybinds_slot(1, 1), SDL_SCANCODE_Z);  // kept: player9 ignored
  EXPECT_EQ(host_keybinds_slot(1, 3), SDL_SCANCODE_A);  // kept: Player1 ignored
  EXPECT_EQ(host_keybinds_slot(2, 5), SDL_SCANCODE_TAB);
  EXPECT_EQ(host_keybinds_slot(2, 2), SDL_SCANCODE_S);
  EXPECT_EQ(host_keybinds_slot(0, 0), SDL_SCANCODE_X);  // player 0 reads player 1
  EXPECT_EQ(host_keybinds_slot(9, 7), 515);
  EXPECT_EQ(host_keybinds_slot(1, 16), 0);
  EXPECT_EQ(host_keybinds_extra_mask(), 0u);
}

// A byte-order mark before [player1], as text editors write one, is read as
// if absent: the section is the player's, as the game reads it.
TEST_F(HostKeybinds, AByteOrderMarkIsReadAsIfAbsent) {
  input_use_sdl_key_names();
  write(path("keybinds.ini"), "\xEF\xBB\xBF[player1]\nup = W\n");
  load_quietly(path("keybinds.ini"));
  EXPECT_EQ(host_keybinds_slot(1, 8), SDL_SCANCODE_W);
}

TEST_F(HostKeybinds, LoadDoesNotResetTheTable) {
  host_keybinds_set_slot(4, 0, SDL_SCANCODE_G);
  write(path("keybinds.ini"), "[player4]\nb = H\n");
  load_quietly(path("keybinds.ini"));
  EXPECT_EQ(host_keybinds_slot(4, 0), SDL_SCANCODE_G);
  EXPECT_EQ(host_keybinds_slot(4, 1), SDL_SCANCODE_H);
  EXPECT_EQ(host_keybinds_extra_mask(), 1u << 1);
  host_keybinds_reset_player(4);
  EXPECT_EQ(host_keybinds_slot(4, 0), 0);
  EXPECT_EQ(host_keybinds_default_slot(2, 6), SDL_SCANCODE_RETURN);
  EXPECT_EQ(host_keybinds_default_slot(2, 16), 0);
}

TEST_F(HostKeybinds, LongLineReadAsTwo) {
  // 255 characters end the first piece; the rest is a line of its own.
  std::string line = "a = " + std::string(251, ' ') + "b = Q\n";
  ASSERT_EQ(line.size(), 261u);
  write(path("keybinds.ini"), "[player1]\n" + line);
  load_quietly(path("keybinds.ini"));
  EXPECT_EQ(host_keybinds_slot(1, 0), 0);
  EXPECT_EQ(host_keybinds_slot(1, 1), SDL_SCANCODE_Q);
  std::string three_hundred = "c = " + std::string(251, 'x') + "y = Q" + std::string(40, ' ');
  ASSERT_EQ(three_hundred.size(), 300u);
  three_hundred += "\n";
  write(path("keybinds.ini"), "[player2]\n" + three_hundred);
  load_quietly(path("keybinds.ini"));
  EXPECT_EQ(host_keybinds_slot(2, 3), SDL_SCANCODE_Q);
}

TEST_F(HostKeybinds, EmptyExtraSectionKeptOnSave) {
  write(path("keybinds.ini"), "[player5]\n");
  load_quietly(path("keybinds.ini"));
  EXPECT_EQ(host_keybinds_extra_mask(), 1u << 2);
  testing::internal::CaptureStdout();
  host_keybinds_save_if_enabled();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing changed, nothing written";
  EXPECT_EQ(read(path("keybinds.ini")), "[player5]\n");
  // A fresh file written from that table has the section too.
  testing::internal::CaptureStdout();
  host_keybinds_save(path("fresh.ini").c_str());
  testing::internal::GetCapturedStdout();
  std::string text = read(path("fresh.ini"));
  EXPECT_NE(text.find("[player5]\na       = None\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[player3]"), std::string::npos);

  write(path("other.ini"), "[player1]\n");
  load_quietly(path("other.ini"));
  load_quietly(path("other.ini"));
  EXPECT_EQ(read(path("other.ini")).find("[player5]"), std::string::npos);
  host_keybinds_set_slot(6, 2, 515);
  testing::internal::CaptureStdout();
  host_keybinds_save_if_enabled();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(read(path("other.ini")), "[player1]\n\n[player6]\nx       = Mouse3\n") << "the changed bind alone";
}

TEST_F(HostKeybinds, PathsAndTheEnabledFlag) {
  testing::internal::CaptureStdout();
  host_keybinds_save_if_enabled();  // disabled: nothing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(exists(path("keybinds.ini")));

  std::string too_long(4096, 'a');
  testing::internal::CaptureStderr();
  host_keybinds_set_path(too_long.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Keybinds] Host keyboard-bind path is too long\n");
  EXPECT_FALSE(host_keybinds_enabled());
  EXPECT_STREQ(host_keybinds_path(), "");

  std::string longest(4095, 'b');
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  host_keybinds_set_path(longest.c_str());
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(host_keybinds_enabled());
  EXPECT_EQ(host_keybinds_path(), longest);

  testing::internal::CaptureStdout();
  host_keybinds_locate((dir_ + "/sub/config.ini").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_keybinds_path(), dir_ + "/sub/keybinds.ini");
  testing::internal::CaptureStdout();
  host_keybinds_set_path("");
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(host_keybinds_path(), "keybinds.ini");
  EXPECT_TRUE(exists(path("keybinds.ini")));  // relative to the working folder
  std::string deep = "/" + std::string(4085, 'd') + "/x";
  testing::internal::CaptureStdout();
  host_keybinds_locate(deep.c_str());  // separator at 4086: 4086 + 14 > 4095
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(host_keybinds_path(), "keybinds.ini");
}

TEST_F(HostKeybinds, PadBitsInSerialOrder) {
  uint8_t keys[512] = {};
  EXPECT_EQ(host_keybinds_pad_bits(nullptr, 512, 1), 0);
  keys[SDL_SCANCODE_V] = 1;  // r
  EXPECT_EQ(host_keybinds_pad_bits(keys, 512, 1), 1u << 0);
  keys[SDL_SCANCODE_Z] = 1;  // b
  EXPECT_EQ(host_keybinds_pad_bits(keys, 512, 1), (1u << 0) | (1u << 11));
  keys[SDL_SCANCODE_Q] = 1;  // l2 does not count
  EXPECT_EQ(host_keybinds_pad_bits(keys, 512, 2), (1u << 0) | (1u << 11));
  const int slot_bit[12] = {3, 11, 2, 10, 1, 0, 8, 9, 7, 6, 5, 4};
  for (int s = 0; s < 12; ++s) {
    uint8_t one[512] = {};
    one[host_keybinds_slot(1, s)] = 1;
    EXPECT_EQ(host_keybinds_pad_bits(one, 512, 1), 1u << slot_bit[s]) << host_keybinds_slot_name(s);
  }
  host_keybinds_set_slot(1, 0, 515);
  uint8_t all[600];
  memset(all, 1, sizeof all);
  EXPECT_EQ(host_keybinds_pad_bits(all, 512, 1) & (1u << 3), 0u);
  EXPECT_NE(host_keybinds_pad_bits(all, 600, 1) & (1u << 3), 0u);
  EXPECT_EQ(host_keybinds_slot_count(), 16);
  EXPECT_STREQ(host_keybinds_slot_name(16), "?");
  EXPECT_EQ(host_keybinds_player1()[0], 515);
}

// What is not a regular file is never waited on nor replaced: the defaults
// hold and the reason is said. An empty file is written again like a missing one.
TEST_F(HostKeybinds, AFileThatIsNotARegularFileKeepsTheDefaultsAndIsLeftAlone) {
  input_use_sdl_key_names();
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", path("zero").c_str()), 0);
  ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo", "not a regular file"}, {"zero", "not a regular file"}, {"folder", "a directory"}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_quietly(path(c.name)), "") << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Keybinds] " + path(c.name) + ": " + c.reason + "; using the default keys\n");
    EXPECT_EQ(host_keybinds_slot(1, 0), SDL_SCANCODE_X) << c.name;
  }
  struct stat st;
  ASSERT_EQ(lstat(path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  write(path("empty.ini"), "");
  EXPECT_EQ(load_quietly(path("empty.ini")), "[Keybinds] Wrote " + path("empty.ini") + "\n");
  EXPECT_NE(read(path("empty.ini")).find("[player1]\n"), std::string::npos);
}

// A keybinds.ini neither reader can take whole (UTF-16 from a Windows
// editor, UTF-32 with or without a mark, one past the size limit) is named once with the reason and never
// replaced: a rebinding keeps the file byte for byte, in the launcher and in
// the game, and says the change cannot be kept there.
TEST_F(HostKeybinds, AFileNotReadWholeIsNeverRewritten) {
  input_use_sdl_key_names();
  std::string bare;
  for (char c : std::string("[player1]\r\na = K\r\n")) bare += std::string(1, c) + '\0';
  const std::string utf16 = "\xFF\xFE" + bare;
  std::string le32, be32;
  for (char c : std::string("[player1]\r\na = K\r\n")) {
    le32 += std::string(1, c) + std::string(3, '\0');
    be32 += std::string(3, '\0') + std::string(1, c);
  }
  std::string large = "[player1]\na = K\n";
  while (large.size() < 70304) large += "# a note the user keeps about these binds\n";
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {{"utf16.ini", utf16, "UTF-16 (little-endian) text, which this program does not read"},
               {"utf16-bare.ini", bare, "UTF-16 (little-endian) text, which this program does not read"},
               {"utf32-bare.ini", le32, "UTF-32 (little-endian) text, which this program does not read"},
               {"utf32be-bare.ini", be32, "UTF-32 (big-endian) text, which this program does not read"},
               {"large.ini", large, "too large"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(c.name);
    write(file, c.bytes);
    const std::string named = "[Keybinds] " + file + ": " + c.reason + "; using the default keys\n";
    const std::string refused =
        "Settings cannot be saved: " + file + " could not be read whole (" + c.reason + "), so it is left as it is";
    // The launcher's reader, then a rebinding there.
    host_keybinds_reset_for_test();
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_quietly(file), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), named);
    EXPECT_EQ(host_keybinds_slot(1, 0), SDL_SCANCODE_X) << "the defaults hold";
    write_failure_clear();
    host_keybinds_set_slot(1, 1, SDL_SCANCODE_J);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    host_keybinds_save_if_enabled();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refused + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(write_failure_last(), refused);
    EXPECT_EQ(read(file), c.bytes);
    // The game's reader and its save.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    keybinds_load_file(file.c_str());
    keybinds_set(1, 1, SDL_SCANCODE_J);
    keybinds_save();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refused + "\n") << "named once, by the first reader";
    EXPECT_EQ(read(file), c.bytes);
  }
}

// A refused file mended in place (the same file, now UTF-8) is read whole
// by the next load of either reader and written again: the refusal is of
// the bytes that were there, not of the file for the rest of the run.
TEST_F(HostKeybinds, AFileMendedInPlaceAfterARefusalIsWrittenAgain) {
  input_use_sdl_key_names();
  std::string bare;
  for (char c : std::string("[player1]\na = K\n")) bare += std::string(1, c) + '\0';
  const std::string file = path("mended.ini");
  write(file, "\xFF\xFE" + bare);
  host_keybinds_reset_for_test();
  testing::internal::CaptureStderr();
  load_quietly(file);
  keybinds_load_file(file.c_str());
  testing::internal::GetCapturedStderr();
  // Rewritten in place, so the file keeps its inode.
  {
    FILE* f = std::fopen(file.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), 0), 0);
    std::fputs("[player1]\na = K\n", f);
    std::fclose(f);
  }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  keybinds_load_file(file.c_str());
  keybinds_set(1, 1, SDL_SCANCODE_J);
  keybinds_save();
  testing::internal::GetCapturedStdout();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("Settings cannot be saved"), std::string::npos) << said;
  EXPECT_NE(read(file).find("= J\n"), std::string::npos) << read(file);
  EXPECT_NE(read(file).find("a = K"), std::string::npos) << read(file);
}

// One format: what the launcher writes is byte for byte what the game
// writes over the same keys, and both read the files either wrote before
// (the launcher's older one with its header and l2/r2/l3/r3 lines, the
// game's with its own header).
TEST_F(HostKeybinds, OneFormatAndBothOlderFilesRead) {
  input_use_sdl_key_names();
  const std::string launcher_file =
      "# Controller Keybinds\n# Edit values to customize. Restart the game to apply.\n#\n"
      "# l2/r2/l3/r3 are only used by systems with a deeper button set than\n"
      "# SNES (e.g. PSX L2/R2 shoulders, L3/R3 stick clicks); harmless if unused.\n\n"
      "[player1]\na       = K\nb       = Z\nx       = S\ny       = A\nl       = C\nr       = V\n"
      "start   = Return\nselect  = Mouse2\nup      = Up\ndown    = Down\nleft    = Left\nright   = Right\n"
      "l2      = Q\nr2      = E\nl3      = None\nr3      = None\n\n"
      "[player2]\na       = None\nl2      = Q\n\n[player4]\nb       = H\nl3      = G\n\n";
  const std::string game_file =
      "# SNES Controller Keybinds\n# Edit values to customize. Restart the game to apply.\n\n"
      "[player1]\na       = K\nb       = Z\nx       = S\ny       = A\nl       = C\nr       = V\n"
      "start   = Return\nselect  = Mouse2\nup      = Up\ndown    = Down\nleft    = Left\nright   = Right\n\n"
      "[player2]\na       = None\n\n[player4]\nb       = H\n\n";
  for (const std::string* old : {&launcher_file, &game_file}) {
    SCOPED_TRACE(old == &launcher_file ? "the launcher's older file" : "the game's file");
    host_keybinds_reset_for_test();
    write(path("keybinds.ini"), *old);
    testing::internal::CaptureStdout();
    keybinds_load_file(path("keybinds.ini").c_str());
    host_keybinds_set_path(path("keybinds.ini").c_str());
    testing::internal::GetCapturedStdout();
    // Player, key index (shared by both tables), code.
    const struct {
      int player, key;
      int32_t code;
    } keys[] = {{1, 0, SDL_SCANCODE_K}, {1, 1, SDL_SCANCODE_Z},   {1, 7, KEYBINDS_MOUSE1 + 1},
                {1, 11, SDL_SCANCODE_RIGHT}, {2, 0, 0},         {2, 1, SDL_SCANCODE_Z},
                {4, 1, SDL_SCANCODE_H},  {4, 0, 0}};
    for (const auto& k : keys) {
      EXPECT_EQ(keybinds_get(k.player, k.key), k.code) << "game: player " << k.player << " " << keybinds_key_name(k.key);
      EXPECT_EQ(host_keybinds_slot(k.player, k.key), k.code) << "launcher: player " << k.player << " key " << k.key;
    }
    EXPECT_EQ(keybinds_present_mask(), 1u << 1);
    EXPECT_EQ(host_keybinds_extra_mask(), 1u << 1);

    testing::internal::CaptureStdout();
    host_keybinds_save_if_enabled();
    EXPECT_EQ(read(path("keybinds.ini")), *old) << "nothing changed, the file stays";
    std::remove(path("launcher.ini").c_str());
    std::remove(path("game.ini").c_str());
    host_keybinds_save(path("launcher.ini").c_str());
    keybinds_write(path("game.ini").c_str());
    testing::internal::GetCapturedStdout();
    const std::string launcher_wrote = read(path("launcher.ini"));
    EXPECT_EQ(launcher_wrote, read(path("game.ini")));
    EXPECT_EQ(launcher_wrote.rfind("# SNES Controller Keybinds\n", 0), 0u) << launcher_wrote;
    EXPECT_EQ(launcher_wrote.find("l2"), std::string::npos) << launcher_wrote;
  }
}

// A rebinding writes only the changed bind into the user's file, by either
// writer: every other line, its comments, a byte-order mark and the line
// ends stay byte for byte; a key or section the file lacks is added in the
// file's own line end, and no default section joins it.
TEST_F(HostKeybinds, ARebindingKeepsEveryOtherLineOfTheFile) {
  input_use_sdl_key_names();
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string file;
    int player, key;
    int32_t code;
    std::string expected;
  } cases[] = {
      {"BOM and CRLF, a bind changed", bom + "# my binds\r\n[player1]\r\na = K ; mine\r\nb=Z\r\n\r\n# end\r\n", 1, 1,
       SDL_SCANCODE_J, bom + "# my binds\r\n[player1]\r\na = K ; mine\r\nb       = J\r\n\r\n# end\r\n"},
      {"a key the section lacks", "[player1]\r\na = K\r\n\r\n[player2]\r\n", 1, 2, SDL_SCANCODE_Q,
       "[player1]\r\na = K\r\nx       = Q\r\n\r\n[player2]\r\n"},
      {"a section the file lacks, after a last line without its end", "# only a note", 3, 0, SDL_SCANCODE_H,
       "# only a note\n\n[player3]\na       = H\n"},
      // A lone CR ends a line, as in config.ini: the bind is changed where
      // it stands and new lines take the CR.
      {"CR-only, a bind changed", "[player1]\ra = K\r", 1, 0, SDL_SCANCODE_L, "[player1]\ra       = L\r"},
      {"CR-only, a key the section lacks", "[player1]\ra = K\r# end\r", 1, 1, SDL_SCANCODE_J,
       "[player1]\ra = K\rb       = J\r# end\r"},
      {"CR-only, a section the file lacks", "[player1]\ra = K\r", 3, 0, SDL_SCANCODE_H,
       "[player1]\ra = K\r\r[player3]\ra       = H\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The launcher's writer, then the game's over the same file.
    for (int writer = 0; writer < 2; ++writer) {
      SCOPED_TRACE(writer == 0 ? "launcher" : "game");
      const std::string file = path("keybinds.ini");
      std::remove(file.c_str());
      write(file, c.file);
      host_keybinds_reset_for_test();
      testing::internal::CaptureStdout();
      if (writer == 0) {
        host_keybinds_set_path(file.c_str());
        host_keybinds_set_slot(c.player, c.key, c.code);
        host_keybinds_save_if_enabled();
      } else {
        keybinds_load_file(file.c_str());
        keybinds_set(c.player, c.key, c.code);
        keybinds_save();
      }
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Loaded " + file + "\n[Keybinds] Wrote " + file + "\n");
      EXPECT_EQ(read(file), c.expected);
    }
  }
}

// The launcher's rewrite keeps a linked keybinds.ini a link and its mode,
// and says why when the file cannot be written.
TEST_F(HostKeybinds, RewriteFollowsALinkAndSaysWhyItFailed) {
  write(path("real.ini"), "[player1]\na = K\n");
  ASSERT_EQ(chmod(path("real.ini").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.ini", path("keybinds.ini").c_str()), 0);
  load_quietly(path("keybinds.ini"));
  host_keybinds_set_slot(1, 1, SDL_SCANCODE_J);
  testing::internal::CaptureStdout();
  host_keybinds_save_if_enabled();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote " + path("keybinds.ini") + "\n");
  struct stat st;
  ASSERT_EQ(lstat(path("keybinds.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(read(path("real.ini")).find("\nb       = J\n"), std::string::npos) << read(path("real.ini"));

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  host_keybinds_save(path("no/such/folder/keybinds.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Keybinds] Could not write " + path("no/such/folder/keybinds.ini") + ": No such file or directory\n");
  // The launcher shows the same line.
  EXPECT_EQ(std::string(write_failure_last()),
            "[Keybinds] Could not write " + path("no/such/folder/keybinds.ini") + ": No such file or directory");
  write_failure_clear();
}

}  // namespace
