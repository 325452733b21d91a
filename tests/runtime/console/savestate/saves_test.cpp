// Save folders and their path rules, slot file names, the slot command and
// the battery save with its crash-safe publication.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/file/atomic_file.h"
#include "runtime/console/cart.h"
#include "runtime/console/savestate/battery_kept.h"
#include "runtime/console/savestate/battery_rescue.h"
#include "runtime/console/savestate/save_lock.h"
#include "runtime/console/savestate/save_lock_probe.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/savestate/save_record.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/savestate/state_identity.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/runtime/console/savestate/savestate_machine.h"
#include "tests/support/read_override.h"

namespace {

using Bytes = std::vector<uint8_t>;


Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void write_file(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write((const char*)b.data(), (std::streamsize)b.size());
}
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
std::string unique_dir(const char* name) {
  static int n = 0;
  std::string d = ::testing::TempDir() + "saves_test_" + std::to_string(getpid()) + "_" + name +
                  std::to_string(n++);
  return d;
}

class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game_ops = nullptr;
    ASSERT_TRUE(save_folder_set_application(nullptr));
  }
  void TearDown() override {
    g_game_ops = nullptr;
    save_folder_set_application(nullptr);
  }
};

TEST_F(SaveFolderTest, ActiveFolderStaysInsideTheSessionScope) {
  struct Case {
    const char* application;
    const char* session;
    const char* active;
    const char* expected;
    const char* line;  // printed line, or "" for none
  } cases[] = {
      {"saves", "saves/run1", "saves/slotA", "saves/run1/slotA", ""},
      {"saves", "saves/run1", "other",
       "saves/run1", "[saves] Save folder kept inside the protected session scope\n"},
      {"saves", "saves/run1", "../x",
       "saves/run1", "[saves] Invalid save folder; retaining the application scope\n"},
      {"saves", "saves/run1", "saves/run1/x//", "saves/run1/x", ""},
      {"saves", "saves/run1", "", "saves/run1", ""},
      {"saves", "saves/run1", "saves", "saves/run1", ""},
      {"saves", "saves/run1", "savesX", "saves/run1",
       "[saves] Save folder kept inside the protected session scope\n"},
      {"saves", "saves", "other/deep", "other/deep", ""},
      {"saves", "saves", "saves\\sub", "saves\\sub", ""},
      {"data/s", "data/s/r", "data/s/q", "data/s/r/q", ""},
      {"data/s", "data/s/r", "saves/q", "data/s/r/q", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    ASSERT_TRUE(save_folder_set_application(c.application));
    ASSERT_TRUE(save_folder_set_session(c.session));
    ::testing::internal::CaptureStdout();
    save_folder_set_active(c.active);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    EXPECT_STREQ(save_folder_active(), c.expected);
  }
}

TEST_F(SaveFolderTest, ApplicationAndSessionValidation) {
  EXPECT_FALSE(save_folder_set_application(".."));
  EXPECT_FALSE(save_folder_set_application("a/../b"));
  EXPECT_FALSE(save_folder_set_application("a\\..\\b"));
  EXPECT_STREQ(save_folder_application(), "saves");
  EXPECT_TRUE(save_folder_set_application("a/..b/"));
  EXPECT_STREQ(save_folder_application(), "a/..b");
  EXPECT_TRUE(save_folder_set_application("/"));
  EXPECT_STREQ(save_folder_application(), "/");
  EXPECT_TRUE(save_folder_set_application("base"));
  save_folder_set_quick("base/q");
  EXPECT_STREQ(save_folder_quick(), "base/q");
  EXPECT_TRUE(save_folder_set_session(nullptr));
  EXPECT_STREQ(save_folder_session(), "base");
  EXPECT_STREQ(save_folder_quick(), "");
  EXPECT_FALSE(save_folder_set_session("base/../x"));
  EXPECT_STREQ(save_folder_session(), "base");
}

TEST_F(SaveFolderTest, TooLongFoldersAreRefusedNotCut) {
  const std::string ok255(255, 'a'), long256(256, 'a');
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(save_folder_set_application(long256.c_str()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] Application save folder is too long (256 bytes); keeping the previous "
            "folder\n");
  EXPECT_STREQ(save_folder_application(), "saves");
  EXPECT_TRUE(save_folder_set_application(ok255.c_str()));
  EXPECT_EQ(save_folder_active(), ok255);

  // With a title: folder + the longer of prefix and id + 27 must stay below
  // 512 bytes.
  const std::string prefix(300, 'p');
  GameOps ops{};
  ops.save_prefix = prefix.c_str();
  ops.id = "vh";
  g_game_ops = &ops;
  const std::string f184(184, 'f'), f185(185, 'f');
  ASSERT_TRUE(save_folder_set_application("saves"));
  ::testing::internal::CaptureStdout();
  save_folder_set_active(f185.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] Save folder is too long (185 bytes); keeping the previous folder\n");
  EXPECT_STREQ(save_folder_active(), "saves");
  save_folder_set_active(f184.c_str());
  EXPECT_EQ(save_folder_active(), f184);
  EXPECT_FALSE(save_folder_set_session(f185.c_str()));
  // Only the folder that results is checked: a long text outside the scope
  // gives the session folder.
  ASSERT_TRUE(save_folder_set_session("saves/run"));
  ::testing::internal::CaptureStdout();
  save_folder_set_active(f185.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] Save folder kept inside the protected session scope\n");
  EXPECT_STREQ(save_folder_active(), "saves/run");
}

TEST_F(SaveFolderTest, SlotNames) {
  GameOps prefixed{}, with_id{}, bare{};
  prefixed.save_prefix = "save";
  prefixed.id = "vh";
  with_id.id = "vh";
  struct Case {
    const GameOps* ops;
    int slot;
    const char* expected;
  } cases[] = {
      {&prefixed, 0, "saves/save0.sav"},   {&prefixed, 11, "saves/save11.sav"},
      {&prefixed, 12, "saves/savequick.sav"}, {&with_id, 3, "saves/vh_save3.sav"},
      {&with_id, 12, "saves/vh_quick.sav"}, {&bare, 3, "saves/save3.sav"},
      {&bare, 12, "saves/quick.sav"},      {nullptr, 5, "saves/save5.sav"},
      {nullptr, 12, "saves/quick.sav"},
  };
  for (const Case& c : cases) {
    g_game_ops = c.ops;
    char path[512];
    save_slot_path(c.slot, path, sizeof path);
    EXPECT_STREQ(path, c.expected);
  }
  g_game_ops = &prefixed;
  save_folder_set_quick("saves/q");
  char path[512];
  save_slot_path(12, path, sizeof path);
  EXPECT_STREQ(path, "saves/q/savequick.sav");
  save_slot_path(2, path, sizeof path);
  EXPECT_STREQ(path, "saves/save2.sav");
  char small[16];
  ::testing::internal::CaptureStdout();
  save_slot_path(12, small, sizeof small);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] Quick save path does not fit 16 bytes; save/load FAILED\n");
  EXPECT_STREQ(small, "");
}

// ---- with a machine ----

class BatteryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.create(1);
    ASSERT_TRUE(savestate_test_cart_sram(&sram, &size));
    ASSERT_GT(size, 0u);
    dir = unique_dir("battery");
    ASSERT_TRUE(save_folder_set_application(dir.c_str()));
    path = dir + "/save.srm";
    g_game_ops = nullptr;
  }
  void TearDown() override {
    file_publish_set_fault(nullptr);
    for (const char* s : {"", ".tmp", ".bak"}) std::remove((path + s).c_str());
    std::remove((dir + "/" SAVE_OWNER_FILE).c_str());
    rmdir(dir.c_str());
    save_folder_set_application(nullptr);
    m.destroy();
  }
  void fill(uint8_t v) { std::memset(sram, v, size); }
  // The data folder for kept saves, and a first save of 0x11 a start read.
  void first_save_keeping_in(const std::string& data) {
    battery_rescue_set_folder(data.c_str());
    fill(0x11);
    ASSERT_TRUE(battery_save());
    // Older than the copies kept after it whatever the clock's grain (a
    // coarse one gives them the same time, which counts a copy as older).
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
    battery_load();
  }
  // A session of v whose exit finds the folder refusing the save (a folder
  // where the temporary file goes): the copy kept of it, "" when none.
  std::string kept_session(uint8_t v) {
    mkdir((path + ".tmp").c_str(), 0755);
    fill(v);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(battery_save());
    const std::string out = ::testing::internal::GetCapturedStdout();
    rmdir((path + ".tmp").c_str());
    const std::string said = "The battery save could not be written; the previous one is kept. This session's is kept as ";
    const size_t at = out.find(said);
    return at == std::string::npos ? "" : out.substr(at + said.size(), out.find(".\n", at) - at - said.size());
  }
  Bytes sram_bytes() const { return Bytes(sram, sram + size); }
  Bytes pattern(uint8_t v) const { return Bytes(size, v); }

  SaveStateMachine m;
  uint8_t* sram = nullptr;
  uint32_t size = 0;
  std::string dir, path;
};

int g_crash_step;
bool crash_at(int step) { return step == g_crash_step; }

TEST_F(BatteryTest, ACrashAtAnyStepLosesNothing) {
  // Crashing after step k of the publication; the restart loads the newest
  // complete copy and the next shutdown still leaves a good backup.
  struct Case {
    int step;
    uint8_t loaded;
  } cases[] = {{1, 0xA1}, {2, 0xA1}, {3, 0xA1}, {4, 0xB2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    for (const char* s : {"", ".tmp", ".bak"}) std::remove((path + s).c_str());
    fill(0xA1);
    ASSERT_TRUE(battery_save());
    fill(0xB2);
    g_crash_step = c.step;
    file_publish_set_fault(crash_at);
    EXPECT_FALSE(battery_save());
    file_publish_set_fault(nullptr);
    if (c.step == 4) {
      EXPECT_FALSE(exists(path));
      EXPECT_EQ(read_file(path + ".bak"), pattern(0xA1));
      EXPECT_EQ(read_file(path + ".tmp"), pattern(0xB2));
    }
    fill(0);
    battery_load();
    EXPECT_EQ(sram_bytes(), pattern(c.loaded));
    fill(0xC3);
    ASSERT_TRUE(battery_flush());
    EXPECT_EQ(read_file(path), pattern(0xC3));
    EXPECT_EQ(read_file(path + ".bak"), pattern(c.loaded));
  }
}

TEST_F(BatteryTest, MissingSaveWithAnIncompleteTemporaryFallsBackToTheBackup) {
  mkdir(dir.c_str(), 0755);
  write_file(path + ".bak", pattern(0x5A));
  write_file(path + ".tmp", Bytes(size / 2, 0x77));
  fill(0);
  battery_load();
  EXPECT_EQ(sram_bytes(), pattern(0x5A));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
}

TEST_F(BatteryTest, ShortSaveWithoutABackupFillsItsLengthAndIsKeptAside) {
  mkdir(dir.c_str(), 0755);
  write_file(path, Bytes(100, 0x42));
  fill(0xEE);
  ::testing::internal::CaptureStdout();
  battery_load();
  const std::string aside = path + ".100-bytes";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error reading " + path + "\n[saves] " + path +
                " holds 100 bytes but this cartridge's SRAM is " + std::to_string(size) +
                " bytes; kept it as " + aside + "; no whole backup, so only the bytes read were loaded\n");
  Bytes expected = pattern(0xEE);
  std::memset(expected.data(), 0x42, 100);
  EXPECT_EQ(sram_bytes(), expected);
  EXPECT_EQ(read_file(aside), Bytes(100, 0x42));
  // The exit's save has nothing to rotate: no short backup is made.
  ASSERT_TRUE(battery_save());
  EXPECT_FALSE(exists(path + ".bak"));
  std::remove(aside.c_str());
}

TEST_F(BatteryTest, MissingSaveLeavesSramAlone) {
  fill(0x99);
  battery_load();
  EXPECT_EQ(sram_bytes(), pattern(0x99));
}

TEST_F(BatteryTest, LegacyBatterySaveIsCopiedOnce) {
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  mkdir(dir.c_str(), 0755);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  GameOps ops{};
  ops.id = "vh";
  g_game_ops = &ops;
  save_folder_set_application("saves");
  mkdir("saves", 0755);
  write_file("saves/vh.srm", pattern(0x31));
  fill(0);
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] migrated legacy saves/vh.srm -> saves/save.srm\n");
  EXPECT_EQ(sram_bytes(), pattern(0x31));
  EXPECT_TRUE(exists("saves/vh.srm"));
  std::remove("saves/vh.srm");
  std::remove("saves/save.srm");
  rmdir("saves");
  g_game_ops = nullptr;
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(BatteryTest, SlotCommandSavesAndLoadsTheMachine) {
  GameOps ops{};
  ops.save_prefix = "save";
  g_game_ops = &ops;
  save_folder_set_active((dir + "/run").c_str());
  ::testing::internal::CaptureStdout();
  save_slot_action(1, 3);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string slot = dir + "/run/save3.sav";
  EXPECT_EQ(out, "*** Saving slot 4: " + slot + "\n");
  ASSERT_TRUE(exists(slot));
  const Bytes saved = read_file(slot);
  m.run_fields(1);
  ::testing::internal::CaptureStdout();
  save_slot_action(0, 3);
  ::testing::internal::GetCapturedStdout();
  Bytes now(savestate_serialize(nullptr, 0));
  savestate_serialize(now.data(), now.size());
  // The file is the image's identity block, then the state.
  ASSERT_EQ(saved.size(), now.size() + STATE_IDENTITY_SIZE);
  EXPECT_EQ(Bytes(saved.begin() + STATE_IDENTITY_SIZE, saved.end()), now);
  std::remove(slot.c_str());
  rmdir((dir + "/run").c_str());
  g_game_ops = nullptr;
}

}  // namespace

// The writer fails as a full disk does: nothing written reaches the file.
size_t full_disk_fwrite(const void*, size_t, size_t, FILE*) {
  errno = ENOSPC;
  return 0;
}

TEST_F(BatteryTest, InterruptedPublishOnAFullDiskKeepsTheBackupAndLosesNothing) {
  // Only the backup and a partial temporary survived an interrupted publish,
  // and the disk is full at the next start: the game still gets the backup's
  // bytes, the backup stays, and no empty save is left to be rotated over it
  // at exit.
  mkdir(dir.c_str(), 0755);
  write_file(path + ".bak", pattern(0x5A));
  write_file(path + ".tmp", Bytes(size / 2, 0x77));
  AtomicFileCalls calls{};
  calls.fwrite_call = full_disk_fwrite;
  atomic_file_calls_set(&calls);
  fill(0);
  ::testing::internal::CaptureStdout();
  battery_load();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Unable to restore " + path + " from " + path + ".bak"), std::string::npos)
      << out;
  EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
  EXPECT_EQ(sram_bytes(), pattern(0x5A));
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
  // The exit's save fails on the same full disk and says so, naming the
  // backup it read as the save that is kept.
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  const std::string exit_out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(exit_out.find("The battery save could not be written; the previous one is kept as " + path + ".bak."),
            std::string::npos)
      << exit_out;
  EXPECT_EQ(exit_out.find("there was no earlier save"), std::string::npos) << exit_out;
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
  atomic_file_calls_set(nullptr);
  // With room again the new save is published and the backup still kept.
  fill(0x6B);
  ASSERT_TRUE(battery_save());
  EXPECT_EQ(read_file(path), pattern(0x6B));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
}

// A save folder that cannot be made is the reason the save gives (a file
// stands where the folder belongs, which stops root too), and "the previous
// one is kept" is said only when there is one.
TEST_F(BatteryTest, AFailedSaveNamesTheFolderItCouldNotMakeAndClaimsNoSaveThatIsNotThere) {
  const std::string blocker = dir + "_blocker";
  write_file(blocker, Bytes(1, 1));
  ASSERT_TRUE(save_folder_set_application((blocker + "/game").c_str()));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Unable to write " + blocker + "/game/save.srm.tmp (the folder " + blocker +
                     " could not be made (Not a directory))"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("No such file or directory"), std::string::npos) << out;
  EXPECT_EQ(out.find("the previous one is kept"), std::string::npos) << out;
  EXPECT_NE(out.find("The battery save could not be written; there was no earlier save"), std::string::npos) << out;
  EXPECT_STREQ(save_folders_problem(), ("the folder " + blocker + " could not be made (Not a directory)").c_str());
  // A slot says the same cause.
  ::testing::internal::CaptureStdout();
  save_slot_action(1, 2);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Unable to save state to " + blocker + "/game/save2.sav: the folder " + blocker +
                     " could not be made (Not a directory)"),
            std::string::npos)
      << out;
  // So does a slot the save-state menu writes by its path.
  ::testing::internal::CaptureStdout();
  save_folders_create();
  EXPECT_FALSE(savestate_save_file((blocker + "/game/save0.sav").c_str()));
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Unable to save state to " + blocker + "/game/save0.sav: the folder " + blocker +
                     " could not be made (Not a directory)"),
            std::string::npos)
      << out;
  std::remove(blocker.c_str());

  // With a save there, a failed publish keeps it and says so.
  ASSERT_TRUE(save_folder_set_application(dir.c_str()));
  fill(0x11);
  ASSERT_TRUE(battery_save());
  ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
  fill(0x22);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("The battery save could not be written; the previous one is kept."), std::string::npos) << out;
  EXPECT_STREQ(save_folders_problem(), "");
  rmdir((path + ".tmp").c_str());
  EXPECT_EQ(read_file(path), pattern(0x11));
}

// A stick pulled while the game runs (here its folder turned into a link to
// itself, which no look can pass): the exit does not claim there was no
// earlier save, keeps this session's save in the data folder and names it;
// each start in that folder names the copy until it is taken.
TEST_F(BatteryTest, AFolderThatCannotBeLookedAtKeepsTheSessionsSaveInTheDataFolder) {
  const std::string data = dir + "_data", away = dir + "_away";
  battery_rescue_set_folder(data.c_str());
  fill(0x11);
  ASSERT_TRUE(battery_save());
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  fill(0x22);
  ASSERT_EQ(rename(dir.c_str(), away.c_str()), 0);
  ASSERT_EQ(symlink(dir.c_str(), dir.c_str()), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("there was no earlier save"), std::string::npos) << out;
  const std::string said = "The battery save could not be written, and whether " + dir +
                           " holds an earlier save could not be read (Too many levels of symbolic links); this "
                           "session's is kept as ";
  const size_t at = out.find(said);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string copy = out.substr(at + said.size(), out.find('\n', at) - at - said.size());
  EXPECT_EQ(copy.rfind(data + "/", 0), 0u) << copy;
  EXPECT_EQ(read_file(copy), pattern(0x22));
  // The stick comes back whole: its save loads, and the copy is named.
  ASSERT_EQ(std::remove(dir.c_str()), 0);
  ASSERT_EQ(rename(away.c_str(), dir.c_str()), 0);
  const std::string named = "[saves] The battery save of a session that " + dir + " could not take is kept as " +
                            copy + "; choose \"Play on from the kept save\" in the launcher's Save row to play on from it (" +
                            path + " is then kept as its backup)\n";
  for (int start = 0; start < 2; ++start) {
    ::testing::internal::CaptureStdout();
    battery_load();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), named);
    EXPECT_EQ(sram_bytes(), pattern(0x11));
  }
  // Taken: the folder's save holds the copy's bytes, and the copy goes.
  write_file(path, read_file(copy));
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(exists(copy));
  EXPECT_EQ(sram_bytes(), pattern(0x22));
  battery_rescue_set_folder(nullptr);
  std::filesystem::remove_all(data);
}

// A folder that takes no save (here a folder where the temporary file goes,
// as a stick turned read-only or full refuses it) still has each session's
// save kept in the data folder, a second beside the first; each start names
// both, and taking the newest makes it the save with the folder's own kept
// as the backup, the other then named as older, never offered over it.
TEST_F(BatteryTest, EveryExitThatCannotWriteKeepsTheSessionsSaveUntilTaken) {
  const std::string data = dir + "_data";
  first_save_keeping_in(data);
  std::vector<std::string> copies;
  for (uint8_t v : {0x22, 0x33}) {
    copies.push_back(kept_session(v));
    ASSERT_FALSE(copies.back().empty());
    EXPECT_EQ(read_file(copies.back()), pattern(v));
  }
  EXPECT_NE(copies[0], copies[1]) << "a second session's copy replaced the first";
  ::testing::internal::CaptureStdout();
  battery_load();
  std::string out = ::testing::internal::GetCapturedStdout();
  // The later session's is the one offered; the earlier one is named
  // behind it.
  EXPECT_NE(out.find("could not take is kept as " + copies[1] + "; choose \"Play on from the kept save\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[saves] An earlier battery save of a session that " + dir + " could not take is kept as " +
                     copies[0] + "; " + copies[1] + " is later and is the one \"Play on from the kept save\" takes\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(sram_bytes(), pattern(0x11));
  char said[8192];
  ASSERT_TRUE(battery_kept_take(path.c_str(), size, said, sizeof said)) << said;
  EXPECT_STREQ(said, ("Took the kept save as " + path + "; the save it replaced is kept as " + path + ".bak.").c_str());
  EXPECT_EQ(read_file(path), pattern(0x33));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x11));
  EXPECT_FALSE(exists(copies[1]));
  ::testing::internal::CaptureStdout();
  battery_load();
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[saves] An older battery save of a session that " + dir + " could not take is kept as " + copies[0] +
                     "; " + path + " is newer and is the one played on\n");
  EXPECT_EQ(sram_bytes(), pattern(0x33));
  battery_rescue_set_folder(nullptr);
  std::filesystem::remove_all(data);
}

// A later session takes the first free name, which a copy found in the
// folder's own save leaves low: the copy offered and taken, by the start's
// lines, its message and the launcher's take alike, is the one last
// written, whatever its name, also after a session's exit played on from
// the older save; the earlier one is named behind it, never offered over it.
TEST_F(BatteryTest, TheLatestKeptSessionIsTheOneOfferedAndTakenWhateverItsName) {
  struct Case {
    const char* what;
    bool named_first;  // a start named both copies before the exit below
  } const cases[] = {{"the other older than the save", false}, {"the other waiting too", true}};
  const std::string data = dir + "_data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data);
    first_save_keeping_in(data);
    const std::string low = kept_session(0x22), high = kept_session(0x33);
    ASSERT_NE(low, high);
    if (c.named_first) {
      ::testing::internal::CaptureStdout();
      battery_load();
      ::testing::internal::GetCapturedStdout();
    }
    // An exit that writes what the first copy holds: the next start finds
    // that copy in the save and drops it, and the next session's copy takes
    // its name.
    fill(0x22);
    ASSERT_TRUE(battery_save());
    ::testing::internal::CaptureStdout();
    battery_load();
    ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(exists(low));
    ASSERT_EQ(kept_session(0x44), low);
    const std::string behind =
        c.named_first ? "[saves] An earlier battery save of a session that " + dir + " could not take is kept as " +
                            high + "; " + low + " is later and is the one \"Play on from the kept save\" takes\n"
                      : "[saves] An older battery save of a session that " + dir + " could not take is kept as " + high +
                            "; " + path + " is newer and is the one played on\n";
    std::vector<std::string> shown;
    static std::vector<std::string>* g_shown;
    g_shown = &shown;
    saves_message_set([](const char* line) { g_shown->push_back(line); });
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      shown.clear();
      ::testing::internal::CaptureStdout();
      battery_load();
      const std::string out = ::testing::internal::GetCapturedStdout();
      EXPECT_NE(out.find("[saves] The battery save of a session that " + dir + " could not take is kept as " + low +
                         "; choose \"Play on from the kept save\""),
                std::string::npos)
          << out;
      EXPECT_NE(out.find(behind), std::string::npos) << out;
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find("play on from the newest, save.srm ("), std::string::npos) << shown[0];
      EXPECT_EQ(shown[0].find("older than") != std::string::npos, !c.named_first) << shown[0];
      char newest[4096];
      EXPECT_EQ(battery_kept_newest(path.c_str(), newest, sizeof newest), 2);
      EXPECT_EQ(std::string(newest), low);
      // The session plays on from the older save and its exit writes it.
      fill((uint8_t)(0x50 + start));
      ASSERT_TRUE(battery_save());
    }
    saves_message_set(nullptr);
    char said[8192];
    ASSERT_TRUE(battery_kept_take(path.c_str(), size, said, sizeof said)) << said;
    EXPECT_EQ(read_file(path), pattern(0x44));
    EXPECT_EQ(read_file(path + ".bak"), pattern(0x51));
    ::testing::internal::CaptureStdout();
    battery_load();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[saves] An older battery save of a session that " + dir + " could not take is kept as " + high +
                       "; " + path + " is newer and is the one played on\n");
  }
  battery_rescue_set_folder(nullptr);
  std::filesystem::remove_all(data);
}

// The start says a kept copy waits in the launcher's Save row; the session
// then played on from the older save, and its exit writes that one: the
// copy still waits (offered, never named as older), for this start and the
// next, until the user takes it.
TEST_F(BatteryTest, AKeptCopyTheStartOffersStillWaitsAfterTheSessionsExit) {
  const std::string data = dir + "_data";
  first_save_keeping_in(data);
  const std::string copy = kept_session(0x22);
  ASSERT_FALSE(copy.empty());
  const std::string offered = "could not take is kept as " + copy + "; choose \"Play on from the kept save\"";
  for (uint8_t v : {0x33, 0x44}) {
    SCOPED_TRACE(v);
    ::testing::internal::CaptureStdout();
    battery_load();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(offered), std::string::npos) << out;
    fill(v);
    ASSERT_TRUE(battery_save());
    EXPECT_FALSE(battery_kept_is_older(copy.c_str(), path.c_str()));
  }
  char said[8192];
  ASSERT_TRUE(battery_kept_take(path.c_str(), size, said, sizeof said)) << said;
  EXPECT_EQ(read_file(path), pattern(0x22));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x44));
  battery_rescue_set_folder(nullptr);
  std::filesystem::remove_all(data);
}

// A kept copy older than the save a start recovers by itself (an exit cut
// between its two renames, the newer save left as the temporary file) is
// named as older and never offered over the recovered one.
TEST_F(BatteryTest, AKeptCopyOlderThanTheRecoveredSaveIsNamedAsOlder) {
  const std::string data = dir + "_data";
  first_save_keeping_in(data);
  const std::string kept = kept_session(0x22);
  ASSERT_EQ(read_file(kept), pattern(0x22)) << kept;
  // The next session, cut as a crash cuts it after the save became the
  // backup, before the new one took its name (no copy kept of that one).
  battery_rescue_set_folder(nullptr);
  battery_load();
  fill(0x33);
  g_crash_step = 4;
  file_publish_set_fault(crash_at);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  ::testing::internal::GetCapturedStdout();
  file_publish_set_fault(nullptr);
  ASSERT_EQ(read_file(path + ".tmp"), pattern(0x33));
  battery_rescue_set_folder(data.c_str());
  for (int start = 0; start < 2; ++start) {
    ::testing::internal::CaptureStdout();
    battery_load();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sram_bytes(), pattern(0x33));
    EXPECT_NE(out.find("[saves] An older battery save of a session that " + dir + " could not take is kept as " + kept +
                       "; " + path + " is newer and is the one played on\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Play on from the kept save"), std::string::npos) << out;
  }
  battery_rescue_set_folder(nullptr);
  std::filesystem::remove_all(data);
}

// A start names each kept copy on the terminal, and all of them in one
// message on the message line (it shows one at a time): this folder's copy
// as its line says it, then those of this image that other folders, still
// there, could not take.
TEST_F(BatteryTest, ACopyHereAndTwoOfOtherFoldersAreOneMessage) {
  const std::string data = dir + "_data", copies = data + "/unwritten-saves", other = unique_dir("battery_other");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  uint8_t digest[32];
  std::memset(digest, 0xab, sizeof digest);
  battery_rescue_set_folder(copies.c_str());
  battery_rescue_set_image(digest);
  write_file(path, pattern(0x11));
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  battery_rescue_settle(dir.c_str(), path.c_str(), path.c_str());
  const Bytes bytes = pattern(0x33);
  char where[4096];
  ASSERT_TRUE(battery_rescue_keep(bytes.data(), bytes.size(), where, sizeof where)) << where;
  const std::string copy = where, theirs = copies + "/0000000000000000";
  ASSERT_TRUE(std::filesystem::create_directories(theirs));
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "ab";
  write_file(theirs + "/image.sha256", Bytes(hex.begin(), hex.end()));
  write_file(theirs + "/folder", Bytes(other.begin(), other.end()));
  for (const char* name : {"save.srm", "save-2.srm"}) write_file(theirs + "/" + name, pattern(0x44));
  std::vector<std::string> shown;
  static std::vector<std::string>* g_shown;
  g_shown = &shown;
  saves_message_set([](const char* line) { g_shown->push_back(line); });
  ::testing::internal::CaptureStdout();
  battery_rescue_settle(dir.c_str(), path.c_str(), path.c_str());
  const std::string out = ::testing::internal::GetCapturedStdout();
  saves_message_set(nullptr);
  const std::string here = "[saves] The battery save of a session that " + dir + " could not take is kept as " + copy +
                           "; choose \"Play on from the kept save\" in the launcher's Save row to play on from it (" +
                           path + " is then kept as its backup)";
  for (const char* name : {"save.srm", "save-2.srm"})
    EXPECT_NE(out.find("[saves] A battery save of this image that " + other + " could not take is kept as " + theirs +
                       "/" + name + "\n"),
              std::string::npos)
        << out;
  EXPECT_NE(out.find(here + "\n"), std::string::npos) << out;
  EXPECT_EQ(shown, std::vector<std::string>{here + "; 2 battery saves of this image that other save folders could not "
                                                   "take are kept in " + copies});
  battery_rescue_set_image(nullptr);
  battery_rescue_set_folder(nullptr);
  std::filesystem::remove_all(data);
  std::filesystem::remove_all(other);
  std::remove(path.c_str());
}

// A copy taken, moved away or found in the folder's own save, leaves no
// empty folder behind in the data folder; anything still there stays (an
// earlier release's second copy, "save.srm.bak", as a copy of its own).
TEST_F(BatteryTest, ATakenCopyLeavesNoEmptyFolderBehind) {
  const std::string data = dir + "_data", copies = data + "/unwritten-saves";
  const std::string other = copies + "/0000000000000000/save.srm", moved = dir + "/moved.srm";
  mkdir(dir.c_str(), 0755);
  enum Beside { nothing, older_copy, other_folders_copy };
  struct Case {
    bool moved;
    Beside beside;
  } cases[] = {{true, nothing}, {false, nothing}, {true, older_copy}, {false, other_folders_copy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.moved) + " " + std::to_string(c.beside));
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    battery_rescue_set_folder(copies.c_str());
    battery_rescue_settle(dir.c_str(), path.c_str(), path.c_str());
    const Bytes bytes = pattern(0x33);
    char where[4096];
    ASSERT_TRUE(battery_rescue_keep(bytes.data(), bytes.size(), where, sizeof where)) << where;
    const std::string copy = where, copy_folder = copy.substr(0, copy.rfind('/'));
    if (c.beside == older_copy) write_file(copy + ".bak", bytes);
    if (c.beside == other_folders_copy) {
      ASSERT_EQ(mkdir(other.substr(0, other.rfind('/')).c_str(), 0700), 0);
      write_file(other, bytes);
    }
    if (c.moved)
      ASSERT_EQ(rename(copy.c_str(), moved.c_str()), 0);
    else
      write_file(path, bytes);
    ::testing::internal::CaptureStdout();
    battery_rescue_settle(dir.c_str(), path.c_str(), path.c_str());
    const std::string said = ::testing::internal::GetCapturedStdout();
    const std::string second = copy_folder + "/save-2.srm";
    EXPECT_EQ(said.find(second) != std::string::npos, c.beside == older_copy && c.moved) << said;
    EXPECT_EQ(said.find(copy + " "), std::string::npos) << said;
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(exists(copy_folder), c.beside == older_copy && c.moved);
    EXPECT_EQ(exists(copies), c.beside == other_folders_copy || (c.beside == older_copy && c.moved));
    EXPECT_FALSE(exists(copy + ".bak"));
    EXPECT_EQ(exists(second), c.beside == older_copy && c.moved);
    EXPECT_EQ(exists(other), c.beside == other_folders_copy);
    EXPECT_TRUE(exists(data));
    std::filesystem::remove_all(data);
    std::remove(moved.c_str());
    std::remove(path.c_str());
  }
  battery_rescue_set_folder(nullptr);
}

TEST_F(BatteryTest, ASaveMovedAsideOnPurposeStaysCleared) {
  // The launcher's Clear leaves only the backup: no publication was under
  // way, so the game starts without the save, and the first real save keeps
  // that backup (there is no save to rotate over it).
  mkdir(dir.c_str(), 0755);
  write_file(path + ".bak", pattern(0x5A));
  fill(0);
  battery_load();
  EXPECT_EQ(sram_bytes(), pattern(0));
  EXPECT_FALSE(exists(path));
  fill(0x6B);
  ASSERT_TRUE(battery_save());
  EXPECT_EQ(read_file(path), pattern(0x6B));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
}

TEST_F(BatteryTest, AnEmptySaveNeverPushesTheBackupAway) {
  mkdir(dir.c_str(), 0755);
  write_file(path, {});
  write_file(path + ".bak", pattern(0x5A));
  fill(0);
  battery_load();
  EXPECT_EQ(sram_bytes(), pattern(0x5A));
  EXPECT_EQ(read_file(path), pattern(0x5A));
  // And publishing over an empty file keeps the backup where it is.
  write_file(path, {});
  fill(0x6B);
  ASSERT_TRUE(battery_save());
  EXPECT_EQ(read_file(path), pattern(0x6B));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
}

TEST_F(BatteryTest, ASaveOfAnotherSramSizeIsKeptAsideAndNamed) {
  mkdir(dir.c_str(), 0755);
  const Bytes other(size * 4, 0x44);
  write_file(path, other);
  write_file(path + ".bak", Bytes(size * 4, 0x33));
  fill(0x99);
  ::testing::internal::CaptureStdout();
  battery_load();
  const std::string aside = path + "." + std::to_string(size * 4) + "-bytes";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] " + path + " holds " + std::to_string(size * 4) +
                " bytes but this cartridge's SRAM is " + std::to_string(size) +
                " bytes; kept it as " + aside + " and starting with fresh SRAM\n");
  EXPECT_EQ(sram_bytes(), pattern(0x99));
  EXPECT_EQ(read_file(aside), other);
  // Two runs of the smaller cartridge lose neither the other save nor its backup.
  fill(0x12);
  ASSERT_TRUE(battery_save());
  battery_load();
  fill(0x13);
  ASSERT_TRUE(battery_save());
  EXPECT_EQ(read_file(aside), other);
  EXPECT_EQ(read_file(path), pattern(0x13));
  // A second save of that size goes aside under the next free name.
  write_file(path, other);
  ::testing::internal::CaptureStdout();
  battery_load();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file(aside + ".1"), other);
  std::remove(aside.c_str());
  std::remove((aside + ".1").c_str());
}

// What the crash line asks of a save before a start is what that start then
// plays, for every way a save, its temporary, its backup, the saves kept
// aside for their size (here or in the folder the image leaves for its own),
// an earlier release's save and a save that cannot be read may lie.
TEST_F(BatteryTest, TheSaveTheCrashLineCountsIsTheOneTheStartPlays) {
  const std::string kept = "." + std::to_string(size) + "-bytes", other = "." + std::to_string(size * 4) + "-bytes";
  using Files = std::vector<std::pair<std::string, Bytes>>;
  struct Case {
    const char* what;
    Files files;  // suffix of the save, bytes
    bool plays;
    Files beside = {};           // path in the working folder, bytes
    bool own = false;            // "saves" is another image's: the start goes to one of its own
    std::string unreadable = {}; // a file made one that cannot be read
  };
  const Bytes save = pattern(0x5A), big(size * 4, 0x44), cut(100, 0x42);
  const std::string shared = "saves/save.srm", legacy = "saves/vh.srm";
  const Case cases[] = {
      {"no save", {}, false},
      {"a whole save", {{"", save}}, true},
      {"a cleared save", {{".bak", save}}, false},
      {"a whole .tmp", {{".tmp", save}}, true},
      {"a whole .tmp and a backup", {{".tmp", save}, {".bak", pattern(0x11)}}, true},
      {"a cut .tmp", {{".tmp", cut}}, false},
      {"a cut .tmp and a backup", {{".tmp", cut}, {".bak", save}}, true},
      {"a cut .tmp and a save kept aside", {{".tmp", cut}, {kept, save}}, true},
      {"an empty save", {{"", {}}}, false},
      {"an empty save and a backup", {{"", {}}, {".bak", save}}, true},
      {"a short save", {{"", cut}}, true},
      {"another size's save", {{"", big}}, false},
      {"another size's save and a whole backup", {{"", big}, {".bak", save}}, true},
      {"another size's save and one kept aside", {{"", big}, {kept, save}}, true},
      {"a save kept aside for this size", {{kept, save}}, true},
      {"a save kept aside for this size, then cleared", {{kept, save}, {".bak", save}}, false},
      {"a save kept aside for another size", {{other, big}}, false},
      {"an earlier release's save", {}, true, {{legacy, save}}},
      {"an earlier release's save of another size", {}, false, {{legacy, big}}},
      {"an earlier release's save beside this one", {{"", pattern(0x22)}}, true, {{legacy, save}}},
      {"an earlier release's save, this one cleared", {{".bak", pattern(0x22)}}, false, {{legacy, save}}},
      {"an earlier release's save and a cut .tmp", {{".tmp", cut}}, false, {{legacy, save}}},
      {"a save kept aside in the folder left for the image's own", {}, true, {{shared + kept, save}}, true},
      {"a save kept aside in the folder left, the own one cleared", {{".bak", save}}, false, {{shared + kept, save}}, true},
      {"a save kept aside in the folder left for another size", {}, false, {{shared + other, big}}, true},
      {"a whole save that cannot be read", {{"", save}}, false, {}, false, shared},
      {"a whole save that cannot be read and a whole backup", {{"", save}, {".bak", pattern(0x22)}}, true, {}, false, shared},
      {"an earlier release's save that cannot be read", {}, false, {{legacy, save}}, false, legacy},
      {"a save kept aside in the folder left that cannot be read", {}, false, {{shared + kept, save}}, true, shared + kept},
  };
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  GameOps ops{};
  ops.id = "vh";
  uint8_t* digest = g_snes->cart->imageSha256;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    mkdir(dir.c_str(), 0755);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    g_game_ops = &ops;
    ASSERT_TRUE(save_folder_set_application("saves"));
    mkdir("saves", 0755);
    std::memset(digest, c.own ? 0xA1 : 0, 32);
    const std::string at = c.own ? "saves/a1a1a1a1a1a1a1a1/save.srm" : shared;
    if (c.own) {
      mkdir("saves/a1a1a1a1a1a1a1a1", 0755);
      std::string record;
      for (int i = 0; i < 32; ++i) record += "b2";
      write_file("saves/" SAVE_OWNER_FILE, Bytes(record.begin(), record.end()));
    }
    for (const auto& [suffix, bytes] : c.files) write_file(at + suffix, bytes);
    for (const auto& [name, bytes] : c.beside) write_file(name, bytes);
    std::optional<read_override::Guard> unreadable;
    if (!c.unreadable.empty()) {
      ASSERT_EQ(chmod(c.unreadable.c_str(), 0), 0);
      unreadable.emplace();
      const int fd = unreadable->held() ? open(c.unreadable.c_str(), O_RDONLY) : -1;
      if (fd >= 0) close(fd);
      if (!unreadable->held() || fd >= 0) {
        std::printf("[ SKIPPED ] %s: this user reads a file of mode 000\n", c.what);
        std::fflush(stdout);
        unreadable.reset();
        ASSERT_EQ(chdir(cwd), 0);
        continue;
      }
    }
    char left[1024] = "";
    save_folder_left_by(at.c_str(), digest, left, sizeof left);
    EXPECT_EQ(battery_save_plays(at.c_str(), size, left, ops.id), c.plays);
    fill(0x99);
    ::testing::internal::CaptureStdout();
    battery_load();
    ::testing::internal::GetCapturedStdout();
    unreadable.reset();
    EXPECT_EQ(sram_bytes() != pattern(0x99), c.plays);
    ASSERT_EQ(chdir(cwd), 0);
  }
  std::memset(digest, 0, 32);
  g_game_ops = nullptr;
  std::filesystem::remove_all(dir);
}

// The host log as the save code writes it.
std::string g_log;
extern "C" void host_log(const char* fmt, ...) {
  char line[4096];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  g_log += line;
  g_log += "\n";
}

TEST_F(BatteryTest, ASaveThatDidNotLoadWholeNeverReplacesAGoodBackup) {
  // Whatever stands at save.srm, a whole backup is what the game gets, the
  // session's save goes to save.srm, and the backup is still the good one.
  mkdir(dir.c_str(), 0755);
  const std::string big = std::to_string((16u << 20) + 1);
  const uint32_t part = size * 3 / 4;  // not itself an SRAM size
  const std::string sizes =
      " bytes but this cartridge's SRAM is " + std::to_string(size) + " bytes; kept it as " + path + ".";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string said;   // on the terminal and in the log
    std::string aside;  // the name it is kept under; empty: replaced at the exit's save
    bool saved;         // the exit's save can be published
  } cases[] = {
      {"short", [&] { write_file(path, Bytes(part, 0x42)); },
       " holds " + std::to_string(part) + sizes + std::to_string(part) + "-bytes and loaded the backup " + path +
           ".bak",
       path + "." + std::to_string(part) + "-bytes", true},
      {"another SRAM size", [&] { write_file(path, Bytes(size / 2, 0x42)); },
       " holds " + std::to_string(size / 2) + sizes + std::to_string(size / 2) + "-bytes and loaded the backup",
       path + "." + std::to_string(size / 2) + "-bytes", true},
      {"too large", [&] { write_file(path, {1}); ASSERT_EQ(truncate(path.c_str(), (16 << 20) + 1), 0); },
       " holds " + big + " bytes but", path + "." + big + "-bytes", true},
      {"fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       ": not a regular file; the next save replaces it and loaded the backup " + path + ".bak", "", true},
      {"link to a device", [&] { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
       ": not a regular file; the next save replaces it and loaded the backup", "", true},
      {"folder", [&] { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
       ": a directory; the next save replaces it and loaded the backup", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path + ".bak", pattern(0x5A));
    c.make();
    fill(0);
    g_log.clear();
    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    battery_load();
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_NE(out.find("[saves] " + path + c.said), std::string::npos) << out;
    EXPECT_NE(g_log.find("[saves] " + path + c.said), std::string::npos) << g_log;
    EXPECT_EQ(sram_bytes(), pattern(0x5A));
    if (!c.aside.empty()) {
      // The backup played is the save again, so a crash before the exit's
      // save does not take the lone backup for a cleared save.
      EXPECT_EQ(read_file(path), pattern(0x5A));
      EXPECT_TRUE(exists(c.aside));
    }
    fill(0x6B);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(battery_save(), c.saved);
    ::testing::internal::GetCapturedStdout();
    if (c.saved) {
      EXPECT_EQ(read_file(path), pattern(0x6B));
    }
    EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
    if (!c.aside.empty()) std::remove(c.aside.c_str());
    rmdir(path.c_str());
    std::remove(path.c_str());
  }
}

// A start that moves a bad save aside and plays the whole backup, then a
// crash before the exit's save: the next start plays that backup again (the
// crash line says so), and the two exit saves after it keep the played one
// as the backup of the first.
TEST_F(BatteryTest, TheBackupAStartPlaysOutlivesACrashBeforeTheExitSave) {
  mkdir(dir.c_str(), 0755);
  struct Case {
    const char* what;
    Bytes bad;
    bool unreadable = false;
  } cases[] = {
      {"short", Bytes(size * 3 / 4, 0x42)},
      {"longer", Bytes(size + 1, 0x42)},
      {"another SRAM size", Bytes(size / 2, 0x42)},
      {"a whole save that cannot be read", Bytes(size, 0x42), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    mkdir(dir.c_str(), 0755);
    write_file(path, c.bad);
    write_file(path + ".bak", pattern(0x5A));
    std::optional<read_override::Guard> unreadable;
    if (c.unreadable) {
      ASSERT_EQ(chmod(path.c_str(), 0), 0);
      unreadable.emplace();
      const int fd = unreadable->held() ? open(path.c_str(), O_RDONLY) : -1;
      if (fd >= 0) close(fd);
      if (!unreadable->held() || fd >= 0) {
        std::printf("[ SKIPPED ] %s: this user reads a file of mode 000\n", c.what);
        std::fflush(stdout);
        continue;
      }
    }
    fill(0);
    ::testing::internal::CaptureStdout();
    battery_load();
    ::testing::internal::GetCapturedStdout();
    unreadable.reset();
    ASSERT_EQ(sram_bytes(), pattern(0x5A));
    // The crash: no exit save. What the crash line counts is what plays.
    EXPECT_TRUE(battery_save_plays(path.c_str(), size, nullptr, nullptr));
    fill(0x99);
    ::testing::internal::CaptureStdout();
    battery_load();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sram_bytes(), pattern(0x5A)) << "the crash lost the backup the start played";
    EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
    fill(0x6B);
    ASSERT_TRUE(battery_save());
    EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
    fill(0x7C);
    ASSERT_TRUE(battery_save());
    EXPECT_EQ(read_file(path), pattern(0x7C));
    EXPECT_EQ(read_file(path + ".bak"), pattern(0x6B));
  }
  std::filesystem::remove_all(dir);
}

// After the launcher's Clear (the save moved to its backup) an earlier
// release's save still on disk is left as it is and never played: the start
// plays fresh SRAM, the crash line counts none, and the exit's save is this
// session's.
TEST_F(BatteryTest, AClearedSaveStaysClearedBesideAnEarlierReleasesSave) {
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::filesystem::remove_all(dir);
  mkdir(dir.c_str(), 0755);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  GameOps ops{};
  ops.id = "vh";
  g_game_ops = &ops;
  ASSERT_TRUE(save_folder_set_application("saves"));
  mkdir("saves", 0755);
  const std::string shared = "saves/save.srm", legacy = "saves/vh.srm";
  write_file(legacy, pattern(0x22));
  write_file(shared + ".bak", pattern(0x5A));  // what the Clear left
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "the start after a crash" : "the first start");
    EXPECT_FALSE(battery_save_plays(shared.c_str(), size, nullptr, ops.id));
    fill(0x99);
    ::testing::internal::CaptureStdout();
    battery_load();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sram_bytes(), pattern(0x99)) << "a cleared save played an earlier release's";
    EXPECT_FALSE(exists(shared));
    EXPECT_EQ(read_file(legacy), pattern(0x22));
  }
  fill(0x6B);
  ASSERT_TRUE(battery_save());
  fill(0x99);
  ::testing::internal::CaptureStdout();
  battery_load();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(sram_bytes(), pattern(0x6B));
  EXPECT_EQ(read_file(legacy), pattern(0x22));
  g_game_ops = nullptr;
  ASSERT_EQ(chdir(cwd), 0);
  std::filesystem::remove_all(dir);
}

std::vector<std::string> g_notices;
void record_notice(const char* line) { g_notices.push_back(line); }

// 2,049 and 3,000 bytes for a 2 KiB cartridge: neither is a whole save of
// it. It is named with its sizes and what was loaded, kept aside whole under
// its size, and never rotated into the backup at the exit's save.
TEST_F(BatteryTest, ALongerSaveIsKeptAsideAndNeverBecomesTheBackup) {
  ASSERT_EQ(size, 2048u);
  mkdir(dir.c_str(), 0755);
  struct Case {
    uint32_t length;
    bool backup;
  } cases[] = {{2049, false}, {3000, false}, {2049, true}, {3000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.backup ? " with a backup" : " alone"));
    std::remove((path + ".bak").c_str());
    Bytes file(c.length, 0x99);
    std::memset(file.data(), 0x42, size);
    write_file(path, file);
    if (c.backup) write_file(path + ".bak", pattern(0x5A));
    const std::string aside = path + "." + std::to_string(c.length) + "-bytes";
    const std::string line = "[saves] " + path + " holds " + std::to_string(c.length) +
                             " bytes but this cartridge's SRAM is 2048 bytes; kept it as " + aside +
                             (c.backup ? " and loaded the backup " + path + ".bak"
                                       : "; no whole backup, so its first 2048 bytes were loaded");
    fill(0);
    g_log.clear();
    ::testing::internal::CaptureStdout();
    battery_load();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), line + "\n");
    EXPECT_EQ(g_log, line + "\n");
    EXPECT_EQ(sram_bytes(), c.backup ? pattern(0x5A) : Bytes(size, 0x42));
    // The backup played is the save again; the longer file is only aside.
    if (c.backup) EXPECT_EQ(read_file(path), pattern(0x5A));
    else EXPECT_FALSE(exists(path));
    EXPECT_EQ(read_file(aside), file);
    fill(0x6B);
    ASSERT_TRUE(battery_save());
    EXPECT_EQ(read_file(path), pattern(0x6B));
    if (c.backup) EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
    else EXPECT_FALSE(exists(path + ".bak")) << "a longer save became the backup";
    std::remove(aside.c_str());
  }
  // The host's notice takes the line in the place of stdout; the log keeps it.
  write_file(path, Bytes(3000, 0x42));
  std::remove((path + ".bak").c_str());
  g_notices.clear();
  g_log.clear();
  saves_notice_set(record_notice);
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  saves_notice_set(nullptr);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0] + "\n", g_log);
  std::remove((path + ".3000-bytes").c_str());
}

TEST_F(BatteryTest, AShortSaveThatCannotBeKeptAsideIsReplacedWithoutBecomingTheBackup) {
  mkdir(dir.c_str(), 0755);
  const uint32_t part = size * 3 / 4;
  const std::string aside = path + "." + std::to_string(part) + "-bytes";
  std::vector<std::string> taken = {aside};
  for (int n = 1; n < 100; ++n) taken.push_back(aside + "." + std::to_string(n));
  for (const std::string& t : taken) write_file(t, {7});
  write_file(path, Bytes(part, 0x42));
  write_file(path + ".bak", pattern(0x5A));
  fill(0);
  ::testing::internal::CaptureStdout();
  battery_load();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("unable to keep it aside"), std::string::npos) << out;
  EXPECT_EQ(sram_bytes(), pattern(0x5A));
  fill(0x6B);
  ASSERT_TRUE(battery_save());
  EXPECT_EQ(read_file(path), pattern(0x6B));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x5A));
  for (const std::string& t : taken) std::remove(t.c_str());
}

namespace {

// The save folder records its image: another image's start leaves it for a
// folder of its own and says where, so neither the save nor its backup is
// replaced; a save from before records is taken as the first image's; a
// folder under another name of the image is taken in only when it is not
// recorded for another image.
TEST_F(BatteryTest, AFolderRecordedForAnotherImageIsLeftForOneOfItsOwn) {
  uint8_t* digest = g_snes->cart->imageSha256;
  std::memset(digest, 0xA1, 32);
  mkdir(dir.c_str(), 0755);
  write_file(path, pattern(0x11));
  fill(0);
  battery_load();
  EXPECT_EQ(sram_bytes(), pattern(0x11));
  std::string record;
  for (int i = 0; i < 32; ++i) record += "a1";
  record += "\n";
  EXPECT_EQ(read_file(dir + "/" SAVE_OWNER_FILE), Bytes(record.begin(), record.end())) << "taken as this image's";
  fill(0x22);
  ASSERT_TRUE(battery_save());

  std::memset(digest, 0xB2, 32);
  fill(0);
  ::testing::internal::CaptureStdout();
  battery_load();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string own = dir + "/b2b2b2b2b2b2b2b2";
  EXPECT_EQ(out, "[saves] The saves in " + dir + " belong to another image; this image's (SHA-256 b2b2b2b2b2b2b2b2...) go to " +
                     own + "\n");
  EXPECT_EQ(sram_bytes(), pattern(0)) << "a fresh start for the other image";
  fill(0x33);
  ASSERT_TRUE(battery_save());
  EXPECT_EQ(read_file(own + "/save.srm"), pattern(0x33));
  EXPECT_EQ(read_file(path), pattern(0x22));
  EXPECT_EQ(read_file(path + ".bak"), pattern(0x11));

  // Taken in from the other name: not when that folder is another image's.
  ASSERT_TRUE(save_folder_set_application((dir + "/fresh").c_str()));
  save_folder_set_alternate(dir.c_str());
  fill(0);
  battery_load();
  EXPECT_EQ(sram_bytes(), pattern(0));
  EXPECT_FALSE(exists(dir + "/fresh/save.srm"));
  std::memset(digest, 0xA1, 32);
  save_folder_set_alternate(dir.c_str());
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] This image's saves were found in " + dir + ", under another name of the image; they go on in " + dir +
                "/fresh\n");
  EXPECT_EQ(sram_bytes(), pattern(0x22));
  EXPECT_EQ(read_file(path), pattern(0x22)) << "the other name's files stay";
  for (const std::string& f : {own + "/save.srm", own + "/" SAVE_OWNER_FILE, dir + "/fresh/save.srm",
                               dir + "/fresh/save.srm.bak", dir + "/fresh/" SAVE_OWNER_FILE})
    std::remove(f.c_str());
  rmdir(own.c_str());
  rmdir((dir + "/fresh").c_str());
}

// A record file that names no image (garbage, cut short, too large) is an
// unknown image's: it is named in one line, kept as it is, and neither the
// save beside it nor its backup is taken or replaced.
TEST_F(BatteryTest, ARecordThatNamesNoImageIsAnUnknownImages) {
  uint8_t* digest = g_snes->cart->imageSha256;
  std::memset(digest, 0xD4, 32);
  const std::string own = dir + "/d4d4d4d4d4d4d4d4";
  const std::string record = dir + "/" SAVE_OWNER_FILE;
  const std::string hex63(63, 'a');
  for (const std::string& garbage : {std::string("not a digest\n"), hex63 + "\n", std::string(300, 'e'),
                                     std::string()}) {
    SCOPED_TRACE(garbage.size());
    mkdir(dir.c_str(), 0755);
    write_file(path, pattern(0x44));
    write_file(record, Bytes(garbage.begin(), garbage.end()));
    fill(0);
    ::testing::internal::CaptureStdout();
    battery_load();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[saves] " + record + " names no image, so the saves in " + dir +
                  " are left as an unknown image's; this image's (SHA-256 d4d4d4d4d4d4d4d4...) go to " + own + "\n");
    EXPECT_EQ(sram_bytes(), pattern(0)) << "the save there is not taken";
    fill(0x55);
    ASSERT_TRUE(battery_save());
    EXPECT_EQ(read_file(own + "/save.srm"), pattern(0x55));
    EXPECT_EQ(read_file(path), pattern(0x44));
    EXPECT_EQ(read_file(record), Bytes(garbage.begin(), garbage.end()));
    for (const std::string& f : {own + "/save.srm", own + "/save.srm.bak", own + "/" SAVE_OWNER_FILE})
      std::remove(f.c_str());
    rmdir(own.c_str());
    save_folder_set_application(dir.c_str());
  }
}

// A folder recorded for this image and held by another copy of it (a
// second copy started while the first runs): one line says this copy's
// battery save is not kept, and neither its battery save nor a state
// replaces the first copy's files.
TEST_F(BatteryTest, ACopyOfTheSameImageBesideTheOneHoldingTheFolderWritesNothingThere) {
  uint8_t* digest = g_snes->cart->imageSha256;
  std::memset(digest, 0xF6, 32);
  mkdir(dir.c_str(), 0755);
  std::string record;
  for (int i = 0; i < 32; ++i) record += "f6";
  write_file(dir + "/" SAVE_OWNER_FILE, Bytes(record.begin(), record.end()));
  write_file(path, pattern(0x66));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    // The other copy: holds the folder until it is ended.
    if (!save_folder_hold(dir.c_str())) _exit(1);
    (void)!write(ready[1], "h", 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  fill(0);
  ::testing::internal::CaptureStdout();
  battery_load();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[saves] The saves in " + dir + " are in use by another copy of the program; this copy's battery save "
                 "is not kept\n");
  EXPECT_EQ(sram_bytes(), pattern(0x66)) << "it plays on from the first copy's save";
  fill(0x77);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(battery_save());
  save_slot_action(1, 4);
  const std::string later = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(later.find("Unable to save state to " + dir + "/save4.sav: another copy of the program holds " + dir),
            std::string::npos)
      << later;
  EXPECT_EQ(read_file(path), pattern(0x66));
  EXPECT_FALSE(exists(path + ".bak"));
  EXPECT_FALSE(exists(dir + "/save4.sav"));
  // Every state write is asked, whoever calls it; a folder of its own
  // (elsewhere) is written.
  std::vector<std::string> shown;
  static std::vector<std::string>* g_shown;
  g_shown = &shown;
  saves_message_set([](const char* line) { g_shown->push_back(line); });
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(savestate_save_file((dir + "/resume.sav").c_str()));
  const std::string direct = ::testing::internal::GetCapturedStdout();
  saves_message_set(nullptr);
  const std::string refusal = "Unable to save state to " + dir + "/resume.sav: another copy of the program holds " + dir;
  EXPECT_EQ(direct, refusal + "\n");
  EXPECT_EQ(shown, std::vector<std::string>{refusal});
  EXPECT_FALSE(exists(dir + "/resume.sav"));
  const std::string elsewhere = unique_dir("battery_elsewhere");
  mkdir(elsewhere.c_str(), 0755);
  EXPECT_TRUE(savestate_save_file((elsewhere + "/save1.sav").c_str()));
  std::remove((elsewhere + "/save1.sav").c_str());
  rmdir(elsewhere.c_str());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // The folder free again, the next start keeps its save there.
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(battery_save());
  EXPECT_EQ(read_file(path), pattern(0x66));
  std::remove((dir + "/save4.sav").c_str());
}

// The record comes before the save: when it cannot be written the save is
// not written either (no save of an unrecorded image is left), the reason
// is told and the earlier save stays; a folder recorded for another image
// since the start (a copy that could not hold it) sends the save to this
// image's own folder.
TEST_F(BatteryTest, NoSaveIsWrittenWhereTheRecordDoesNotNameItsImage) {
  uint8_t* digest = g_snes->cart->imageSha256;
  std::memset(digest, 0xC3, 32);
  mkdir(dir.c_str(), 0755);
  write_file(path, pattern(0x44));
  const std::string record = dir + "/" SAVE_OWNER_FILE;
  ASSERT_EQ(mkdir(record.c_str(), 0755), 0);  // the record cannot be written there
  fill(0x55);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("[saves] Unable to record the image of " + path + " in " + record + " (", 0), 0u) << out;
  EXPECT_NE(out.find("The battery save could not be written; the previous one is kept."), std::string::npos) << out;
  EXPECT_EQ(read_file(path), pattern(0x44));
  rmdir(record.c_str());

  std::string other;
  for (int i = 0; i < 32; ++i) other += "d4";
  write_file(record, Bytes(other.begin(), other.end()));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(battery_save());
  const std::string own = dir + "/c3c3c3c3c3c3c3c3";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] The saves in " + dir + " belong to another image; this image's (SHA-256 c3c3c3c3c3c3c3c3...) go to " +
                own + "\n");
  EXPECT_EQ(read_file(own + "/save.srm"), pattern(0x55));
  EXPECT_EQ(read_file(path), pattern(0x44));
  for (const std::string& f : {own + "/save.srm", own + "/" SAVE_OWNER_FILE}) std::remove(f.c_str());
  rmdir(own.c_str());
}

// The launcher's probe sees the lock another process holds on a folder,
// not this process's own, and reads a waiting lock or a POSIX one as none.
TEST(SaveLockProbe, SeesOnlyAnotherProcesssHold) {
  const std::string folder = unique_dir("probe");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(save_folder_held_elsewhere(folder.c_str()));
  ASSERT_TRUE(save_folder_hold(folder.c_str()));
  EXPECT_FALSE(save_folder_held_elsewhere(folder.c_str())) << "this process's own hold";
  const std::string other = unique_dir("probe_other");
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  ASSERT_TRUE(save_folder_hold(other.c_str()));  // lets go of the first
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    if (!save_folder_hold(folder.c_str())) _exit(1);
    (void)!write(ready[1], "h", 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_TRUE(save_folder_held_elsewhere(folder.c_str()));
  EXPECT_FALSE(save_folder_held_elsewhere(other.c_str()));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(save_folder_held_elsewhere(folder.c_str()));
  // The lock a holder takes beside its flock is enough on its own: a reader in
  // another PID namespace finds no holder in its /proc/locks.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t shown = fork();
  if (shown == 0) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    struct flock l = {};
    l.l_type = F_RDLCK;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &l) != 0) _exit(1);
    (void)!write(ready[1], "h", 1);
    pause();
    _exit(0);
  }
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_TRUE(save_folder_held_elsewhere(folder.c_str()));
  kill(shown, SIGKILL);
  waitpid(shown, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(save_folder_held_elsewhere(folder.c_str()));
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  char line[160];
  const auto held = [&](const char* kind, unsigned long pid) {
    std::snprintf(line, sizeof line, "1: %s  ADVISORY  WRITE %lu %02x:%02x:%lu 0 EOF\n", kind, pid, major(st.st_dev),
                  minor(st.st_dev), (unsigned long)st.st_ino);
    return save_lock_line_held(line, 7, st.st_dev, st.st_ino);
  };
  EXPECT_TRUE(held("FLOCK", 8));
  EXPECT_FALSE(held("FLOCK", 7));
  EXPECT_FALSE(held("POSIX", 8));
  EXPECT_FALSE(held("-> FLOCK", 8));
  EXPECT_FALSE(save_lock_line_held("garbage", 7, st.st_dev, st.st_ino));
  rmdir(folder.c_str());
  rmdir(other.c_str());
}

// A first save on a full disk: the record's write fails first and says its
// own reason, not that of the reread which finds no record.
TEST_F(BatteryTest, TheRecordsFailedWriteOnAFullDiskSaysTheDiskIsFull) {
  uint8_t* digest = g_snes->cart->imageSha256;
  std::memset(digest, 0xA7, 32);
  mkdir(dir.c_str(), 0755);
  AtomicFileCalls calls{};
  calls.fwrite_call = full_disk_fwrite;
  atomic_file_calls_set(&calls);
  fill(0x31);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(battery_save());
  const std::string out = ::testing::internal::GetCapturedStdout();
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(out.rfind("[saves] Unable to record the image of " + path + " in " + dir + "/" SAVE_OWNER_FILE +
                          " (No space left on device)\n",
                      0),
            0u)
      << out;
  EXPECT_FALSE(exists(path));
}

// A start that went to its own folder while another copy held the shared
// one finds its save there again once the shared folder is free but still
// unrecorded, and says where.
TEST_F(BatteryTest, AnOwnFolderRecordedForThisImageIsFoundBesideAnUnrecordedOne) {
  uint8_t* digest = g_snes->cart->imageSha256;
  std::memset(digest, 0xE5, 32);
  const std::string own = dir + "/e5e5e5e5e5e5e5e5";
  mkdir(dir.c_str(), 0755);
  mkdir(own.c_str(), 0755);
  std::string record;
  for (int i = 0; i < 32; ++i) record += "e5";
  record += "\n";
  write_file(own + "/" SAVE_OWNER_FILE, Bytes(record.begin(), record.end()));
  write_file(own + "/save.srm", pattern(0x66));
  fill(0);
  ::testing::internal::CaptureStdout();
  battery_load();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[saves] The saves in " + dir + " are not recorded for this image; this image's (SHA-256 e5e5e5e5e5e5e5e5...) go on in " +
                own + "\n");
  EXPECT_EQ(sram_bytes(), pattern(0x66));
  EXPECT_FALSE(exists(dir + "/" SAVE_OWNER_FILE)) << "the shared folder stays free for another image";
  for (const std::string& f : {own + "/save.srm", own + "/" SAVE_OWNER_FILE}) std::remove(f.c_str());
  rmdir(own.c_str());
}

}  // namespace
