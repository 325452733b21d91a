/*
 * Exercises the scan that turns a saves folder into a list of start options, the codegen hash
 * parser, the option comparison and the environment built for a launch. The fixture lays out a
 * folder tree, its helpers write files with fixed modification times, and scan() fills options_,
 * which the checks then read. A test has to write its files, and the hash header if it wants one,
 * before it scans. The last three tests do without the fixture and use header texts or a zeroed
 * LauncherModel directly.
 */
#include "launcher/content/psx/psx_start_options.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "launcher/model/settings_ops.h"
#include "tests/scratch_folders.h"
#include "tests/launcher/content/psx/psx_fixtures.h"

namespace {

using psx_fixture::Replay;

// An empty answer is replaced by /tmp, because root_ + "/game" would otherwise turn into /game at
// the root of the file system.
std::string temp_dir() {
  const std::string dir = scratch_folders::make("/tmp/psx_start_XXXXXX");
  return dir.empty() ? "/tmp" : dir;
}

// ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper: the
// test is marked failed but runs on.
void set_time(const std::string& path, int64_t seconds) {
  // utimensat takes the access time first and the modification time second. Both get whole
  // seconds, so two files given the same number tie exactly.
  timespec times[2] = {{(time_t)seconds, 0}, {(time_t)seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// GoogleTest builds a new object for each TEST_F, so options_ starts zeroed each time.
class StartOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_dir();
    game_ = root_ + "/game";
    saves_ = root_ + "/saves";
    // mkdir makes one level only, so saves_ has to come before the folders inside it.
    for (const std::string& d : {game_, saves_, saves_ + "/scph1001", saves_ + "/openbios", saves_ + "/replays"})
      mkdir(d.c_str(), 0755);
  }
  // The default build 0x1A2B is the hash that the tests' header texts carry; a test passes another
  // build or magic to get a mismatch.
  std::string state(const char* bios, const std::string& name, int64_t time, uint32_t build = 0x1A2B,
                    const char* magic = "BXSP") {
    const std::string path = saves_ + "/" + bios + "/" + name;
    psx_fixture::write(path, psx_fixture::state(build, magic));
    // Set after the write, since writing would move the modification time to the present.
    set_time(path, time);
    return path;
  }
  std::string replay(const std::string& name, const Replay& r, int64_t time) {
    const std::string path = saves_ + "/replays/" + name;
    psx_fixture::write(path, r.bytes());
    set_time(path, time);
    return path;
  }
  void header(const char* text) {
    std::FILE* f = std::fopen((game_ + "/overlay_codegen_hash.h").c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  }
  // capacity may be less than the length of options_ but must not exceed it. info may be null.
  int scan(StartOptionScanInfo* info, int capacity = LAUNCHER_START_OPTIONS) {
    return scan_start_options(saves_.c_str(), game_.c_str(), options_, capacity, info);
  }
  std::string root_, game_, saves_;
  StartOption options_[LAUNCHER_START_OPTIONS] = {};
};

// Six files go in and two come out: slot 12, disc 0, the magic XXXX and the empty file are all
// refused.
TEST_F(StartOptions, StateFileNamesAndHeaders) {
  state("scph1001", "state_1A2B3C4D_slot03.pst", 100);
  // This file and the disc 0 one are newer than the two that are listed, so either would take the
  // first place if it were accepted.
  state("scph1001", "state_1A2B3C4D_slot12.pst", 101);
  state("scph1001", "state_1A2B3C4D_disc0_slot01.pst", 102);
  state("scph1001", "state_1A2B3C4D_disc2_slot05.pst", 99);
  state("scph1001", "state_1A2B3C4D_slot04.pst", 98, 0, "XXXX");
  psx_fixture::write(saves_ + "/scph1001/state_1A2B3C4D_slot06.pst", {});
  StartOptionScanInfo info;
  ASSERT_EQ(scan(&info), 2);
  EXPECT_EQ(options_[0].kind, 1);
  EXPECT_EQ(options_[0].slot, 3);
  // Slots count from 0 in the file name and from 1 in the label, so slot03 reads "Slot 4".
  EXPECT_STREQ(options_[0].label, "Slot 4");
  EXPECT_EQ(options_[0].disc, 0);
  EXPECT_EQ(options_[0].modified, 100);
  EXPECT_EQ(options_[1].slot, 5);
  EXPECT_EQ(options_[1].disc, 2);
  EXPECT_EQ(options_[0].build_match, 0);  // no header file: nothing matches
  EXPECT_EQ(info.build_hash_known, 0);
}

// The newest state, at time 300, decides both the folder and the eight-digit game part of the
// name. The state at 250 shares both and stays, although its build differs.
TEST_F(StartOptions, OnlyTheNewestFolderAndGameStay) {
  state("scph1001", "state_11111111_slot00.pst", 100);
  state("scph1001", "state_11111111_slot01.pst", 101);
  state("openbios", "state_11111111_slot02.pst", 300);
  state("openbios", "state_22222222_slot03.pst", 200);
  state("openbios", "state_11111111_slot04.pst", 250, 0x9999);
  header("#define PSX_OVERLAY_CODEGEN_HASH 0x1a2b\n");
  StartOptionScanInfo info;
  ASSERT_EQ(scan(&info), 2);
  // Two from scph1001 and one from game 22222222.
  EXPECT_EQ(info.states_skipped, 3);
  EXPECT_EQ(info.build_hash_known, 1);
  EXPECT_EQ(options_[0].slot, 2);
  EXPECT_EQ(options_[0].build_match, 1);
  EXPECT_EQ(options_[1].slot, 4);
  // build_match is 1 for an equal hash, 2 for a different one and 0 when there is nothing to
  // compare.
  EXPECT_EQ(options_[1].build_match, 2);
}

TEST_F(StartOptions, TwentyFourOfEachKindNewestFirst) {
  for (int i = 0; i < 30; ++i) {
    char name[64];
    // Twelve slots per disc keep the 30 names distinct and in range: i = 0 gives disc1_slot00 and
    // i = 29 gives disc3_slot05.
    std::snprintf(name, sizeof name, "state_ABCDEF01_disc%d_slot%02d.pst", 1 + i / 12, i % 12);
    state("openbios", name, 1000 + i);
    std::snprintf(name, sizeof name, "Run-boot-20260101-1200%02dZ.psxrpl", i);
    replay(name, Replay().start(i % 2 == 0).chunk(0x80000308u, std::string("codegen=1a2b")), 5000 + i);
  }
  // Neither #define nor 0x is required, and a tab separates as well as a space.
  header("PSX_OVERLAY_CODEGEN_HASH\t1a2b");
  StartOptionScanInfo info;
  ASSERT_EQ(scan(&info), 48);
  EXPECT_EQ(info.build_hash_known, 1);
  EXPECT_EQ(info.states_skipped, 0);
  EXPECT_EQ(info.states_dropped, 6);
  EXPECT_EQ(info.replays_dropped, 6);
  // The times run from 1029 down to 1029 - 23 = 1006, so the six dropped states are the oldest,
  // 1000 to 1005. Replays follow from index 24.
  EXPECT_EQ(options_[0].modified, 1029);
  EXPECT_EQ(options_[23].modified, 1006);
  EXPECT_EQ(options_[24].kind, 2);
  EXPECT_EQ(options_[24].modified, 5029);
  EXPECT_EQ(options_[24].slot, -1);
  EXPECT_EQ(options_[24].build_match, 1);
  EXPECT_STREQ(options_[24].label, "Replay");
  // Index 25 is i = 28, an even number, so its replay was made with start(true).
  EXPECT_STREQ(options_[25].label, "Replay from power-on");
  EXPECT_EQ(options_[25].frame_count, 2);
  // A smaller capacity cuts the end of the list: 24 states stay and 6 replays, 5029 to 5024, fill
  // the rest.
  ASSERT_EQ(scan(&info, 30), 30);
  EXPECT_EQ(options_[23].kind, 1);
  EXPECT_EQ(options_[29].kind, 2);
  EXPECT_EQ(options_[29].modified, 5024);
}

// Slot 2 is written first, so the order of creation cannot produce the expected result.
TEST_F(StartOptions, EqualTimesGoByPath) {
  state("openbios", "state_ABCDEF01_slot02.pst", 700);
  state("openbios", "state_ABCDEF01_slot01.pst", 700);
  StartOptionScanInfo info;
  ASSERT_EQ(scan(&info), 2);
  EXPECT_EQ(options_[0].slot, 1);
  EXPECT_EQ(options_[1].slot, 2);
  StartOption a{}, b{};
  a.modified = b.modified = 5;
  std::strcpy(a.path, "/a");
  std::strcpy(b.path, "/b");
  EXPECT_TRUE(compare_start_options(&a, &b));
  EXPECT_FALSE(compare_start_options(&b, &a));
  // An option does not come before itself, which std::sort demands of a comparison.
  EXPECT_FALSE(compare_start_options(&a, &a));
}

// Sides of 1 to 512 are taken, and the file must hold the 12-byte header plus four bytes per
// pixel: 512 x 512 needs 1,048,588 bytes. One byte less is refused, while bytes left over at the
// end do no harm.
TEST_F(StartOptions, ThumbnailSidecars) {
  struct Case {
    uint32_t w, h;
    int64_t extra;
    bool taken;
  } cases[] = {{512, 512, 0, true}, {512, 512, -1, false}, {513, 1, 0, false}, {1, 1, 5, true}, {0, 4, 0, false}};
  int slot = 0;
  for (const Case& c : cases) {
    char name[64];
    std::snprintf(name, sizeof name, "state_ABCDEF01_slot%02d", slot);
    const std::string base = saves_ + "/openbios/" + name;
    state("openbios", std::string(name) + ".pst", 100 + slot);
    psx_fixture::write(base + ".thumb", psx_fixture::thumb(c.w, c.h, c.extra));
    ++slot;
  }
  // A refused thumbnail does not cost the state its place: all five are listed.
  ASSERT_EQ(scan(nullptr), 5);
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[4 - i];  // newest first
    EXPECT_EQ(options_[i].thumbnail_offset != 0, c.taken) << c.w << "x" << c.h << " " << c.extra;
    if (c.taken) {
      EXPECT_EQ(options_[i].thumbnail_width, c.w);
      EXPECT_EQ(std::string(options_[i].thumbnail_path).substr(std::strlen(options_[i].thumbnail_path) - 6), ".thumb");
    }
  }
}

TEST_F(StartOptions, ReplaysThatAreNotListed) {
  replay("Run-boot-20260101-120000Z.psxrpl", Replay().start().chunk(0x80000305u, std::string("Boss")), 10);
  replay("Run-boot-20260101-120001Z.psxrpl", Replay().chunk(0x302, ""), 11);   // no start chunk
  replay("notes.txt", Replay().start(), 12);                                    // not a replay name
  ASSERT_EQ(scan(nullptr), 1);
  EXPECT_STREQ(options_[0].label, "Boss");
  EXPECT_EQ(options_[0].build_match, 0);
  // An empty folder name and a folder that does not exist both give zero options.
  EXPECT_EQ(scan_start_options("", game_.c_str(), options_, 48, nullptr), 0);
  EXPECT_EQ(scan_start_options((root_ + "/none").c_str(), game_.c_str(), options_, 48, nullptr), 0);
}

// A name followed by 0x without digits is passed over and the search goes on to the next one. One
// digit is too few and two are enough. Of nine digits the first is shifted out of the 32 bits, so
// 123456789 gives 0x23456789.
TEST(StartOptionsHash, HeaderTexts) {
  struct Case {
    const char* text;
    int32_t found;
    uint32_t hash;
  } cases[] = {
      {"#define PSX_OVERLAY_CODEGEN_HASH 0x1a2b\n", 1, 0x1A2B},
      {"PSX_OVERLAY_CODEGEN_HASH 0x\nPSX_OVERLAY_CODEGEN_HASH 0x77", 1, 0x77},
      {"PSX_OVERLAY_CODEGEN_HASH 0x", 0, 0},
      {"PSX_OVERLAY_CODEGEN_HASH 1", 0, 0},
      {"PSX_OVERLAY_CODEGEN_HASH 12", 1, 0x12},
      {"PSX_OVERLAY_CODEGEN_HASHX 0x1a2b", 0, 0},
      {"PSX_OVERLAY_CODEGEN_HASH   123456789", 1, 0x23456789},
  };
  for (const Case& c : cases) {
    uint32_t hash = 0;
    EXPECT_EQ(parse_codegen_hash_text(c.text, &hash), c.found) << c.text;
    EXPECT_EQ(hash, c.hash) << c.text;
  }
}

TEST(StartOptionsEnv, LaunchEnvironment) {
  auto m = std::make_unique<LauncherModel>();
  std::memset(m.get(), 0, sizeof(LauncherModel));
  m->start_options_offered = 1;
  StartOption records[2] = {};
  records[0].kind = 1;
  records[0].slot = 4;
  records[1].kind = 2;
  records[1].slot = -1;
  std::strcpy(records[1].path, "/saves/replays/a.psxrpl");
  launcher_set_start_options(m.get(), records, 2, nullptr);
  // Variables inherited from the shell would count as set from outside, so they go first.
  unsetenv("PSX_LOAD_SLOT");
  unsetenv("PSX_REPLAY_FILE");

  m->selected_start_option = 0;
  apply_psx_launch_env(m.get(), 0);
  EXPECT_STREQ(getenv("PSX_LOAD_SLOT"), "4");
  EXPECT_EQ(getenv("PSX_REPLAY_FILE"), nullptr);
  // Going from a state to a replay has to remove the slot that the call before had set, or the
  // launch would see both variables.
  m->selected_start_option = 1;
  apply_psx_launch_env(m.get(), 0);
  EXPECT_STREQ(getenv("PSX_REPLAY_FILE"), "/saves/replays/a.psxrpl");
  EXPECT_EQ(getenv("PSX_LOAD_SLOT"), nullptr);  // it was ours
  // With 1 as the last argument the call takes back what the launcher had set; the value 9 below,
  // which it did not set, survives.
  apply_psx_launch_env(m.get(), 1);
  EXPECT_EQ(getenv("PSX_REPLAY_FILE"), nullptr);

  setenv("PSX_LOAD_SLOT", "9", 1);  // from outside
  apply_psx_launch_env(m.get(), 0);
  EXPECT_STREQ(getenv("PSX_LOAD_SLOT"), "9");
  apply_psx_launch_env(m.get(), 1);
  EXPECT_STREQ(getenv("PSX_LOAD_SLOT"), "9");
  // The environment belongs to the whole process, so nothing may be left for later tests.
  unsetenv("PSX_LOAD_SLOT");
  unsetenv("PSX_REPLAY_FILE");
  apply_psx_launch_env(m.get(), 1);

  PsxLaunchEnv env;
  std::string long_path(520, 'p');
  // The last byte of the field is left alone and stays the terminating zero.
  std::memcpy(m->start_options[1].path, long_path.c_str(), sizeof m->start_options[1].path - 1);
  build_psx_launch_env(m.get(), 0, &env);
  EXPECT_STREQ(env.entries[0].name, "PSX_LOAD_SLOT");
  EXPECT_STREQ(env.entries[1].name, "PSX_REPLAY_FILE");
  EXPECT_STREQ(env.entries[1].value, long_path.substr(0, 511).c_str());  // 511 bytes fit
}

// The function gets the folder above "saves" and finds the state below it, but only once
// start_options_offered is set.
TEST(StartOptionsRefresh, FillsTheModel) {
  const std::string root = temp_dir();
  mkdir((root + "/saves").c_str(), 0755);
  mkdir((root + "/saves/openbios").c_str(), 0755);
  psx_fixture::write(root + "/saves/openbios/state_00000001_slot00.pst", psx_fixture::state(1));
  auto m = std::make_unique<LauncherModel>();
  std::memset(m.get(), 0, sizeof(LauncherModel));
  refresh_start_options(m.get(), root.c_str(), nullptr);
  EXPECT_EQ(m->start_option_count, 0);  // no start options offered
  m->start_options_offered = 1;
  refresh_start_options(m.get(), root.c_str(), nullptr);
  ASSERT_EQ(m->start_option_count, 1);
  EXPECT_EQ(m->start_options[0].slot, 0);
}

}  // namespace
