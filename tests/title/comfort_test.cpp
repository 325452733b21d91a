/*
 * Runs the comfort settings loader and the one-line config writer in a scratch directory, then
 * checks the exported variables, the stderr text and the file bytes. The loader takes its input
 * from the environment and a config file and writes its choices back to the same environment, so
 * one load's exports are the next load's input. Tests that load more than once therefore set or
 * clear variables in between. The writer tests compare whole files, line endings included, and go
 * on to failed writes, links, a FIFO and an interrupted save.
 */
#include "title/comfort.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/replay/write_fault_drill.h"

namespace {

// A missing file and an empty one both come back as "", so presence has to be checked with
// exists(). Binary mode keeps \r\n as it is for the comparisons.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Comfort : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
    std::string tmpl = std::string(::testing::TempDir()) + "comfort_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer. If
    // it fails, SetUp ends with dir_ still empty, which TearDown takes as nothing to remove.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/config.ini";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    EXPECT_FALSE(ec) << dir_ << ": " << ec.message();
  }
  // A null text passes a null path even when path_ already holds a file, so that load sees no
  // config at all. Each call replaces line_ with its own stderr output.
  void load(const char* text) {
    if (text) spit(path_, text);
    ::testing::internal::CaptureStderr();
    comfort_settings_load_from(text ? path_.c_str() : nullptr);
    line_ = ::testing::internal::GetCapturedStderr();
  }
  std::string dir_, path_, line_;
};

TEST_F(Comfort, NoFileAndEmptyEnvironmentExportsEveryDefault) {
  load(nullptr);
  for (int row = 0; row < COMFORT_ROW_COUNT; ++row) {
    const ComfortRow& r = g_comfort_rows[row];
    ASSERT_NE(std::getenv(r.env), nullptr) << r.env;
    EXPECT_STREQ(std::getenv(r.env), r.choice_values[r.default_choice]) << r.env;
    EXPECT_EQ(g_comfort_from_env[row], 0);
  }
  // The loop compares the exports with the table itself, so a changed default would pass there;
  // these literals pin three of them.
  EXPECT_STREQ(std::getenv("VHLW_PPS"), "240");
  EXPECT_STREQ(std::getenv("VHLW_WHOLE_PIXELS"), "1");
  EXPECT_STREQ(std::getenv("VHLW_ENEMY_FLASH"), "yellow");
}

struct PrecedenceCase {
  const char* name;
  const char* env;   // VHLW_SCREEN, null = unset
  const char* file;  // null = no file
  const char* want;  // exported value
  int from_env;
};

// A variable wins only when it holds an exact choice value: "tv" counts, while "TV" and "" fall
// through to the file. The file may give a label or a value, so "TV 60 Hz" and "tv" both export
// "tv". When the first Screen line under [Comfort] is unknown, the search ends there and the
// default "monitor" is exported.
TEST_F(Comfort, EnvironmentThenFileThenDefault) {
  const PrecedenceCase cases[] = {
      {"valid env wins over file", "tv", "[Comfort]\nScreen = tvfill\n", "tv", 1},
      {"invalid env falls to file and is replaced", "TV", "[Comfort]\nScreen = tvfill\n", "tvfill", 0},
      {"empty env does not count", "", "[Comfort]\nScreen = tv\n", "tv", 0},
      {"file by label", nullptr, "[Comfort]\nScreen = TV 60 Hz\n", "tv", 0},
      {"file by value", nullptr, "[Comfort]\nScreen=tv\n", "tv", 0},
      {"carriage return and spaces", nullptr, "  [Comfort]  \r\n\tScreen   =   tvfill  \r\n", "tvfill", 0},
      {"first line decides, even unknown", nullptr, "[Comfort]\nScreen = huge\nScreen = tv\n", "monitor", 0},
      {"other section does not count", nullptr, "[Graphics]\nScreen = tv\n", "monitor", 0},
      {"later Comfort section counts", nullptr, "[Comfort]\n[Sound]\nScreen = tvfill\n[Comfort]\nScreen = tv\n", "tv", 0},
      {"header with text after it is not Comfort", nullptr, "[Comfort] ; mine\nScreen = tv\n", "monitor", 0},
      {"comments are skipped", nullptr, "[Comfort]\n; Screen = tv\n# Screen = tv\nScreen = tvfill\n", "tvfill", 0},
      {"keys are case-sensitive", nullptr, "[Comfort]\nscreen = tv\n", "monitor", 0},
      {"labels are case-sensitive", nullptr, "[comfort]\nScreen = tv\n", "monitor", 0},
      {"no file, no env", nullptr, nullptr, "monitor", 0},
  };
  for (const PrecedenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's load exported a valid VHLW_SCREEN, which would beat this case's file if
    // it stayed set.
    for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
    if (c.env) setenv("VHLW_SCREEN", c.env, 1);
    load(c.file);
    EXPECT_STREQ(std::getenv("VHLW_SCREEN"), c.want);
    EXPECT_EQ(g_comfort_from_env[0], c.from_env);
    EXPECT_EQ(g_comfort_current[0], g_comfort_at_start[0]);
  }
}

TEST_F(Comfort, PictureRateNotAChoiceIsOverwritten) {
  setenv("VHLW_PPS", "100", 1);
  load("[Comfort]\nPicturesPerSecond = 120\n");
  EXPECT_STREQ(std::getenv("VHLW_PPS"), "120");
  // The first load left the valid value 120 behind; putting 100 back makes the second load judge
  // an invalid variable again.
  setenv("VHLW_PPS", "100", 1);
  load(nullptr);
  EXPECT_STREQ(std::getenv("VHLW_PPS"), "240");
}

// A value that names no choice gives one line with the file, the line, the
// key, the choices and the default used.
TEST_F(Comfort, ValueThatNamesNoChoiceSaysWhatIsUsed) {
  load("[Graphics]\nWindowScale = 2\n[Comfort]\nPicturesPerSecond = 100\nBattleSpeed = 2x\n");
  EXPECT_STREQ(std::getenv("VHLW_PPS"), "240");
  EXPECT_STREQ(std::getenv("VHLW_BATTLE_SPEED"), "2");
  // rfind with position 0 can match only at the start, so this is a prefix test: the complaint
  // comes first and the menu line after it. The 4 counts from the top of the file, not from the
  // section header.
  EXPECT_EQ(line_.rfind("[comfort] " + path_ + ":4: Can't parse 'PicturesPerSecond' = '100' (one of 60, 120, 240); "
                        "using 240\n[comfort] menu: ",
                        0),
            0u)
      << line_;
}

// "Dash" is a prefix of "DashButton", so a loader that compared only the leading characters would
// take one line for the other. Each load sets one key and checks that the other keeps its default,
// 1 or a.
TEST_F(Comfort, DashAndDashButtonKeysStayApart) {
  load("[Comfort]\nDashButton = y\n");
  EXPECT_STREQ(std::getenv("VHLW_DASH"), "1");
  EXPECT_STREQ(std::getenv("VHLW_DASH_BUTTON"), "y");
  for (const ComfortRow& r : g_comfort_rows) unsetenv(r.env);
  load("[Comfort]\nDash = Off\n");
  EXPECT_STREQ(std::getenv("VHLW_DASH"), "0");
  EXPECT_STREQ(std::getenv("VHLW_DASH_BUTTON"), "a");
}

// The line shows labels, not exported values: VHLW_SCREEN=tv appears as "TV 60 Hz", with "(env)"
// marking its source. The comparison is exact, so a new row or a changed label or default needs
// this text updated too.
TEST_F(Comfort, StartUpLineNamesEveryKeyAndTheEnvironmentRows) {
  setenv("VHLW_SCREEN", "tv", 1);
  load("[Comfort]\nBattleSpeed = 3x\n");
  EXPECT_EQ(line_,
            "[comfort] menu: Ctrl+M or Select+L. Settings: Screen=TV 60 Hz(env) "
            "PicturesPerSecond=240 WholePixels=On Camera=Soft StillSoftening=Medium Dash=On "
            "DashButton=O (A) BattleSpeed=3x BattleShake=Calm SmoothMovers=On AttackFlash=Off "
            "BattleStartFlash=Off EnemyFlash=Yellow\n");
}

// Row 4 is StillSoftening: its value "40" is choice 2, and its label "Medium" must not match. The
// rows run from 0 to 12, so 13 is the first index past the table.
TEST(ComfortValueIndex, ExactValuesOnly) {
  EXPECT_EQ(comfort_value_index(4, "40"), 2);
  EXPECT_EQ(comfort_value_index(4, "Medium"), -1);
  EXPECT_EQ(comfort_value_index(0, "Monitor"), -1);
  EXPECT_EQ(comfort_value_index(0, ""), -1);
  EXPECT_EQ(comfort_value_index(0, nullptr), -1);
  EXPECT_EQ(comfort_value_index(13, "1"), -1);
}

struct WriteCase {
  const char* name;
  const char* before;  // null = no file
  const char* key;
  const char* text;
  const char* after;
};

// A replaced line is rebuilt as "key = text" with a bare newline, so its own indent, tab and \r go
// while the other lines keep theirs. A key that the section lacks is added at the section's end,
// before the next header. With no section, a blank line and a new [Comfort] are appended, even to
// an empty file. "[Comfort] ; mine" counts as the section here, although the loader does not take
// that header.
TEST_F(Comfort, WriterReplacesOrAddsOneLineAndKeepsTheRest) {
  const WriteCase cases[] = {
      {"missing file", nullptr, "Screen", "TV fill", "\n[Comfort]\nScreen = TV fill\n"},
      {"empty file", "", "Screen", "TV fill", "\n[Comfort]\nScreen = TV fill\n"},
      {"replace in place", "[Comfort]\nScreen = Monitor\nDash = On\n", "Screen", "TV fill",
       "[Comfort]\nScreen = TV fill\nDash = On\n"},
      {"no Comfort section: appended", "[Graphics]\nRenderer = auto\n", "Screen", "TV fill",
       "[Graphics]\nRenderer = auto\n\n[Comfort]\nScreen = TV fill\n"},
      {"no final newline gains one", "[Graphics]\nRenderer = auto", "Screen", "TV fill",
       "[Graphics]\nRenderer = auto\n\n[Comfort]\nScreen = TV fill\n"},
      {"Comfort last, no final newline", "[Comfort]\nScreen = Monitor", "Dash", "Off",
       "[Comfort]\nScreen = Monitor\nDash = Off\n"},
      {"inserted before the next header", "[Comfort]\nDash = On\n[Graphics]\nX=1\n", "DashButton",
       "Square (Y)", "[Comfort]\nDash = On\nDashButton = Square (Y)\n[Graphics]\nX=1\n"},
      {"Dash does not match DashButton", "[Comfort]\nDashButton = L1 (L)\n", "Dash", "Off",
       "[Comfort]\nDashButton = L1 (L)\nDash = Off\n"},
      {"header with a comment counts; only the first line replaced",
       "[Comfort] ; mine\n  Dash\t= On\r\nDash = On\n", "Dash", "Off",
       "[Comfort] ; mine\nDash = Off\nDash = On\n"},
      {"same key elsewhere untouched", "[Other]\nScreen = x\n[Comfort]\nScreen = y\n", "Screen",
       "TV 60 Hz", "[Other]\nScreen = x\n[Comfort]\nScreen = TV 60 Hz\n"},
      {"other lines byte-identical",
       "; top\r\n[Graphics]\r\n  Fullscreen =  1 \r\n\r\n[Comfort]\r\nScreen = Monitor\r\n  # note\r\n",
       "Screen", "TV fill",
       "; top\r\n[Graphics]\r\n  Fullscreen =  1 \r\n\r\n[Comfort]\r\nScreen = TV fill\n  # note\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A null before means no file at all, so the previous case's result has to go first.
    std::remove(path_.c_str());
    if (c.before) spit(path_, c.before);
    EXPECT_EQ(comfort_config_write(path_.c_str(), c.key, c.text), 1);
    EXPECT_EQ(slurp(path_), c.after);
    EXPECT_FALSE(exists(path_ + ".comfort.tmp"));
  }
}

// The default Medium exports 40, so the 50 at the end can only come from the label Strong in the
// file.
TEST_F(Comfort, WrittenLabelIsReadBack) {
  spit(path_, "[Graphics]\nRenderer = auto\n");
  ASSERT_EQ(comfort_config_write(path_.c_str(), "StillSoftening", "Strong"), 1);
  load(nullptr);  // exports the defaults ...
  unsetenv("VHLW_STILL_SOFT");  // ... so clear the one that is read back
  ::testing::internal::CaptureStderr();
  comfort_settings_load_from(path_.c_str());
  ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(std::getenv("VHLW_STILL_SOFT"), "50");
}

TEST_F(Comfort, FailedTemporaryFileLeavesTheFileUnchanged) {
  const std::string before = "[Comfort]\nScreen = Monitor\n";
  spit(path_, before);
  // The temporary name is taken by a directory: it cannot be created.
  ASSERT_EQ(mkdir((path_ + ".comfort.tmp").c_str(), 0755), 0);
  EXPECT_EQ(comfort_config_write(path_.c_str(), "Screen", "TV fill"), 0);
  EXPECT_EQ(slurp(path_), before);
}

TEST_F(Comfort, FailedRenameRemovesTheTemporaryFile) {
  // A directory as the target: the rename fails. On tmpfs the directory
  // reads as no file at all.
  struct stat st;
  if (stat("/dev/shm", &st) != 0) GTEST_SKIP() << "no /dev/shm";
  // This directory lies outside dir_, so TearDown does not reach it and the test removes it
  // itself. The process id keeps parallel runs apart.
  std::string dir = "/dev/shm/comfort_rename_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  EXPECT_EQ(comfort_config_write(dir.c_str(), "Screen", "TV fill"), 0);
  EXPECT_FALSE(exists(dir + ".comfort.tmp"));
  // The comma expression refreshes st before its mode is read; until then st still describes
  // /dev/shm.
  EXPECT_TRUE(S_ISDIR((stat(dir.c_str(), &st), st.st_mode)));
  rmdir(dir.c_str());
}

// The settings rewrite's rules hold for the comfort menu's saves too: a
// link is written through, the mode kept, a FIFO never written.
TEST_F(Comfort, ASaveGoesThroughALinkAndNeverIntoAFifo) {
  spit(dir_ + "/real.ini", "[Comfort]\nScreen = Monitor\n");
  // 0600 differs from what a new file gets under the usual umask, so a save that created a file
  // without carrying the mode over would fail the check below.
  ASSERT_EQ(chmod((dir_ + "/real.ini").c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.ini", path_.c_str()), 0);
  EXPECT_EQ(comfort_config_write(path_.c_str(), "Screen", "TV fill"), 1);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and hide a link that had been replaced by
  // a regular file.
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(slurp(dir_ + "/real.ini"), "[Comfort]\nScreen = TV fill\n");
  ASSERT_EQ(stat((dir_ + "/real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const std::string fifo = dir_ + "/fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader appears, so the writer has to refuse
  // it before such an open.
  EXPECT_EQ(comfort_config_write(fifo.c_str(), "Screen", "TV fill"), 0);
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Comfort, PathTooLongIsRefused) {
  std::string path(1190, 'a');
  EXPECT_EQ(comfort_config_write(path.c_str(), "Screen", "TV fill"), 0);
}

}  // namespace

namespace {

TEST_F(Comfort, CrashDrillKeepsTheOldSettingsAtEachStepOfTheWrite) {
  const std::string drill = dir_ + "/drill";
  ASSERT_EQ(mkdir(drill.c_str(), 0755), 0);
  const std::string file = drill + "/config.ini";
  // The drill gets the text before, the text after and a callable that is true when the save
  // reports success. The two texts differ only in the Screen line.
  write_drill::run(drill, file, "[Graphics]\nRenderer = auto\n\n[Comfort]\nScreen = Monitor\nDash = On\n",
                   "[Graphics]\nRenderer = auto\n\n[Comfort]\nScreen = TV fill\nDash = On\n",
                   [&] { return comfort_config_write(file.c_str(), "Screen", "TV fill") == 1; });
}

}  // namespace
