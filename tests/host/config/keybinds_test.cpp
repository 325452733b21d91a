#include <cerrno>
#include <cstring>
#include <vector>

#include "host/base/host_keys.h"
#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "runtime/file/atomic_file.h"
#include "tests/host/host_test_util.h"

namespace {

using Keybinds = HostTempDir;

TEST_F(Keybinds, DefaultFileWrittenAndReadBackUnchanged) {
  testing::internal::CaptureStdout();
  keybinds_load("/nowhere/bin/game");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote " + dir_ + "/keybinds.ini\n");
  std::string first = read(path("keybinds.ini"));
  EXPECT_EQ(first.rfind("# SNES Controller Keybinds\n", 0), 0u);
  EXPECT_NE(first.find("\n[player1]\na       = X\nb       = Z\nx       = S\ny       = A\nl       = C\nr       = V\n"
                       "start   = Return\nselect  = Right Shift\nup      = Up\ndown    = Down\nleft    = Left\n"
                       "right   = Right\n\n[player2]\n"),
            std::string::npos)
      << first;
  EXPECT_EQ(first.find("[player3]"), std::string::npos);

  testing::internal::CaptureStdout();
  keybinds_load("/nowhere/bin/game");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Loaded " + dir_ + "/keybinds.ini\n");
  const int32_t expected[12] = {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79};
  for (int p = 1; p <= 2; ++p)
    for (int k = 0; k < 12; ++k) EXPECT_EQ(keybinds_get(p, k), expected[k]) << p << " " << k;
  testing::internal::CaptureStdout();
  keybinds_write(path("again.ini").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(read(path("again.ini")), first);
}

TEST_F(Keybinds, ValuesSectionsAndWords) {
  write(path("keybinds.ini"),
        "b = Q\n"  // before any section: ignored
        "[player1]\n  A = mouse1  \nB = Mouse6\nx = esc\ny = rshift\nstart =\nSELECT = None\nup = Keypad 8\n"
        "; comment\n[player9]\na = Z\n[player3]\nl = Tab\n[other]\nr = Q\n");
  testing::internal::CaptureStdout();
  keybinds_load(path("bin/game").c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(keybinds_get(1, 0), KEYBINDS_MOUSE1);
  EXPECT_EQ(keybinds_get(1, 1), 0);
  EXPECT_EQ(keybinds_get(1, 2), 41);
  EXPECT_EQ(keybinds_get(1, 3), 229);
  EXPECT_EQ(keybinds_get(1, 6), 0);
  EXPECT_EQ(keybinds_get(1, 7), 0);
  EXPECT_EQ(keybinds_get(1, 8), 96);
  EXPECT_EQ(keybinds_get(1, 5), 25);  // unnamed keys keep the default
  EXPECT_EQ(keybinds_get(3, 4), 43);
  EXPECT_EQ(keybinds_get(3, 5), 0);
  EXPECT_EQ(keybinds_present_mask(), 1u);
  // The sections the file gave (player9 and [other] are none).
  const bool given[10] = {false, true, false, true, false, false, false, false, false, false};
  for (int p = 0; p <= 9; ++p) EXPECT_EQ(keybinds_player_given(p), given[p]) << p;

  bool keys[512] = {};
  keys[41] = true;   // Escape: x -> bit 9
  keys[82] = true;   // Up is no longer bound for player 1
  keys[96] = true;   // Keypad 8: up -> bit 4
  EXPECT_EQ(keybinds_player_word(keys, 0x1, 1), (1u << 8) | (1u << 9) | (1u << 4));
  EXPECT_EQ(keybinds_player_word(keys, 0, 2), 1u << 4);
  EXPECT_EQ(keybinds_player_word(keys, 0, 9), 0);
  EXPECT_EQ(keybinds_player1_word_reversed(keys, 0x1), (1u << 3) | (1u << 2) | (1u << 7));

  testing::internal::CaptureStdout();
  keybinds_write(path("out.ini").c_str());
  testing::internal::GetCapturedStdout();
  std::string out = read(path("out.ini"));
  EXPECT_NE(out.find("[player1]\na       = Mouse1\nb       = None\nx       = Escape\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[player3]\na       = None\n"), std::string::npos);
  EXPECT_EQ(out.find("[player4]"), std::string::npos);
  EXPECT_STREQ(keybinds_key_name(12), "?");
  EXPECT_STREQ(keybinds_key_name(6), "start");
}

// The first-run file is published whole or not at all, and only a file
// that reached the disk is announced; the defaults hold either way.
// A byte-order mark before [player1] (as text editors write it) is read as
// if absent; a value that names no key says so with the file and the line.
TEST_F(Keybinds, ByteOrderMarkAndUnknownKeys) {
  write(path("keybinds.ini"), "\xEF\xBB\xBF[player1]\nup = W\ndown = Wx\nleft = None\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  keybinds_load(path("bin/game").c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(keybinds_player_given(1));
  EXPECT_EQ(keybinds_get(1, 8), 26);  // W
  EXPECT_EQ(keybinds_get(1, 9), 0);
  EXPECT_EQ(keybinds_get(1, 10), 0);
  EXPECT_EQ(err, path("keybinds.ini") + ":3: Can't parse 'down' = 'Wx' (no key named 'Wx'); using None\n");
}

// A play key a hotkey has too (A on PauseDimmed's P) is named with one
// line at the reading and presses its button only; for a player who does
// not play from the keyboard the hotkey keeps it; a chord on the key is
// no clash.
TEST_F(Keybinds, APlayKeyOnAHotkeysKeyIsNamedAndPressesItsButtonOnly) {
  host_key_names_set(nullptr);
  const struct {
    const char* source;  // SourceP1
    const char* line;
    int action;          // of P unmodified
  } cases[] = {
      {"1", ": key 'P' is bound to both player 1's a and the hotkey PauseDimmed; it presses a only\n", 0},
      {"2", "", 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    write(path("config.ini"), std::string("[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = ") + c.source +
                                  "\n[KeyMap]\nPauseDimmed = p\nPause = Shift+p\n");
    write(path("keybinds.ini"), "[player1]\na = P\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    config_load(path("config.ini").c_str());
    keybinds_load_file(path("keybinds.ini").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, c.line[0] ? path("keybinds.ini") + c.line : "");
    EXPECT_EQ(keymap_lookup(host_key_from_name("p"), 0), c.action);
    EXPECT_EQ(keymap_lookup(host_key_from_name("p"), 0x0001), 67) << "Shift+P stays the pause";
  }
}

// Each line end config.ini takes, a mark before the first line or not:
// every bind is read, and a bad name is named at its own line.
TEST_F(Keybinds, EveryLineEndIsALineEnd) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
      const std::string e = end;
      SCOPED_TRACE(std::string(mark[0] ? "mark, " : "") + (e == "\r" ? "CR" : e == "\n" ? "LF" : "CRLF"));
      write(path("keybinds.ini"), std::string(mark) + "# mine" + e + "[player1]" + e + "a = Q" + e + "x = W" + e +
                                      "b = Wx" + e);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      keybinds_load(path("bin/game").c_str());
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Loaded " + path("keybinds.ini") + "\n");
      EXPECT_EQ(keybinds_get(1, 0), 20);  // Q
      EXPECT_EQ(keybinds_get(1, 2), 26);  // W
      EXPECT_EQ(err, path("keybinds.ini") + ":5: Can't parse 'b' = 'Wx' (no key named 'Wx'); using None\n");
    }
  }
}

TEST_F(Keybinds, FirstRunFileThatCannotBeWrittenSaysWhy) {
  static AtomicFileCalls calls;
  struct Case {
    const char* what;
    void (*arrange)(AtomicFileCalls&);
    int err;
  } cases[] = {
      {"disk full at the write",
       [](AtomicFileCalls& c) {
         c.fwrite_call = [](const void*, size_t, size_t, FILE*) -> size_t { return errno = ENOSPC, 0; };
       },
       ENOSPC},
      {"disk full at the sync",
       [](AtomicFileCalls& c) { c.fsync_call = [](int) { return errno = ENOSPC, -1; }; }, ENOSPC},
      {"folder not writable",
       [](AtomicFileCalls& c) {
         c.fopen_call = [](const char*, const char*) -> FILE* { return errno = EACCES, nullptr; };
       },
       EACCES},
  };
  const std::string file = path("keybinds.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = *atomic_file_system_calls();
    c.arrange(calls);
    atomic_file_calls_set(&calls);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    keybinds_load("/nowhere/bin/game");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    atomic_file_calls_set(nullptr);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "[Keybinds] Could not write " + file + ": " + std::strerror(c.err) + "\n");
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(keybinds_get(1, 0), 27);
    EXPECT_EQ(keybinds_get(2, 11), 79);
  }
  testing::internal::CaptureStdout();
  keybinds_load("/nowhere/bin/game");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote " + file + "\n");
  EXPECT_NE(read(file).find("[player2]\na       = X\n"), std::string::npos);
}

// An empty keybinds.ini (what an interrupted first write used to leave)
// would mean no keys at all: it is written again like a missing one.
TEST_F(Keybinds, EmptyFileIsWrittenAgain) {
  testing::internal::CaptureStdout();
  keybinds_load("/nowhere/bin/game");
  testing::internal::GetCapturedStdout();
  const std::string defaults = read(path("keybinds.ini"));
  write(path("keybinds.ini"), "");
  keybinds_set(1, 0, 0);
  testing::internal::CaptureStdout();
  keybinds_load("/nowhere/bin/game");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote " + path("keybinds.ini") + "\n");
  EXPECT_EQ(read(path("keybinds.ini")), defaults);
  EXPECT_EQ(keybinds_get(1, 0), 27);
}

}  // namespace
