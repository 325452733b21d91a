// The native save import, the password record, the patched-ROM cache and the
// MSU-1 ROM, each in a fresh working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/model/identity.h"
#include "launcher/model/saves.h"
#include "mods/contract/mod_provider.h"
#include "runtime/console/savestate/battery_kept.h"
#include "runtime/file/atomic_file.h"
#include "runtime/checksum/checksum.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/launcher_media_test_util.h"
#include "tests/replay/patch_encoder.h"

namespace {

namespace fs = std::filesystem;

// Takes the characters without a terminator, so "newer" is the 5 bytes the import message counts.
std::vector<uint8_t> text_bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Gives each test a new model whose save is saves/save.srm, relative to the fresh working folder.
// The folder saves itself is not made, so a test that needs it creates it, and native_save_size is
// left for the test to set.
class Saves : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    m_ = new_model();
    m_->native_save_path = "saves/save.srm";
  }
  void TearDown() override {
    // Puts the system's file calls back even when a test stopped early at a failed ASSERT;
    // otherwise the next test would run with a table that may have lived on the stack.
    atomic_file_calls_set(nullptr);
    HostTempDir::TearDown();
  }
  ModelPtr m_;
};

TEST_F(Saves, ImportReplacesTheSaveAndKeepsTheOldOneAsBak) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("old"));
  write_bytes("new.srm", text_bytes("newer"));
  // The log line goes to stderr beside the message in the model, and both are part of what an
  // import promises.
  testing::internal::CaptureStderr();
  launcher_import_native_save(m_.get(), "new.srm");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("newer"));
  EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes("old"));
  EXPECT_STREQ(m_->save_message, "Imported 5 native save bytes.");
  EXPECT_EQ(err, "[launcher:save-import] imported source=\"new.srm\" target=\"saves/save.srm\" bytes=5\n");
}

TEST_F(Saves, ImportRefusals) {
  // With no expected size, an empty and a missing file share one sentence and only the log tells
  // them apart, by bytes=0 and bytes=-1. With 8192 expected, an empty file gets the size sentence
  // instead. The last case names the save itself, which must not be replaced by, or backed up
  // from, itself.
  struct Case {
    const char* name;
    std::string content;  // "-" : no file
    uint64_t expected;
    const char* message;
    const char* err;
  } cases[] = {
      {"empty.srm", "", 0, "Save import rejected: the file is empty or unreadable.",
       "[launcher:save-import] rejected source=\"empty.srm\" target=\"saves/save.srm\" bytes=0 expected=0\n"},
      {"missing.srm", "-", 0, "Save import rejected: the file is empty or unreadable.",
       "[launcher:save-import] rejected source=\"missing.srm\" target=\"saves/save.srm\" bytes=-1 expected=0\n"},
      {"empty2.srm", "", 8192, "Save import rejected: 0 bytes; expected 8192 native save bytes.",
       "[launcher:save-import] rejected source=\"empty2.srm\" target=\"saves/save.srm\" bytes=0 expected=8192\n"},
      {"short.srm", "abc", 8192, "Save import rejected: 3 bytes; expected 8192 native save bytes.",
       "[launcher:save-import] rejected source=\"short.srm\" target=\"saves/save.srm\" bytes=3 expected=8192\n"},
      {"saves/save.srm", "old", 0, "That file is already the current save.", ""},
  };
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("old"));
  for (const Case& c : cases) {
    // The current save is left as written above, and "-" leaves the file missing.
    if (c.content != "-" && std::string(c.name) != "saves/save.srm") write_bytes(c.name, text_bytes(c.content));
    m_->native_save_size = c.expected;
    testing::internal::CaptureStderr();
    launcher_import_native_save(m_.get(), c.name);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.name;
    EXPECT_STREQ(m_->save_message, c.message) << c.name;
    EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("old")) << c.name;
    // A refusal must come before the backup is made; a leftover .bak would show that the import
    // had already begun.
    EXPECT_FALSE(fs::exists("saves/save.srm.bak")) << c.name;
  }
}

TEST_F(Saves, ImportOfAnySizeWhenNoneIsExpectedAndOfTheExpectedSize) {
  write_bytes("one.srm", text_bytes("x"));
  testing::internal::CaptureStderr();
  // The folder saves does not exist yet, so this import has to create it.
  launcher_import_native_save(m_.get(), "one.srm");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("x"));
  // From here the size must match, and the 4 bytes of "four" do.
  m_->native_save_size = 4;
  write_bytes("four.srm", text_bytes("four"));
  testing::internal::CaptureStderr();
  launcher_import_native_save(m_.get(), "four.srm");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("four"));
}

TEST_F(Saves, FailedImportKeepsTheSave) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("old"));
  // A folder at the temporary name makes the open fail with "Is a directory" for any user, which
  // taking away permissions would not do for root.
  fs::create_directory("saves/save.srm.import.tmp");  // the temporary file cannot be made
  write_bytes("new.srm", text_bytes("newer"));
  testing::internal::CaptureStderr();
  launcher_import_native_save(m_.get(), "new.srm");
  const std::string why = "saves/save.srm.import.tmp cannot be created (Is a directory)";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[launcher:save-import] failed source=\"new.srm\" target=\"saves/save.srm\" reason=\"" + why + "\"\n");
  // The same reason appears in the log and in the message, and the message adds that the old save
  // is still there.
  EXPECT_EQ(std::string(m_->save_message), "Could not import the save: " + why + "; the existing save was kept.");
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("old"));
}

// The image's cartridge says how large its save is.
uint64_t sram_of(void* user, const char* image) { return image[0] ? *static_cast<uint64_t*>(user) : 0; }

// The size the hook gives for the chosen image decides what is accepted. When it answers 0, a
// general limit of 1048576 bytes still holds, and sources that are not regular files are refused
// by kind.
TEST_F(Saves, TheChosenImagesSramSizeDecidesAndEveryImportIsBounded) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("old"));
  uint64_t sram = 8192;
  m_->native_save_size_hook = sram_of;
  // The hook reads through this pointer, so changing sram in the loop changes its answer without
  // installing it again.
  m_->native_save_size_data = &sram;
  // sram_of answers 0 for an empty image path, so a game has to be chosen for the 8192 to count.
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
  write_bytes("one.srm", text_bytes("x"));
  write_bytes("right.srm", std::vector<uint8_t>(8192, 7));
  write_bytes("huge.srm", {1});
  // 4 GiB is 4294967296, one more than 32 bits hold; a size cut to 32 bits would read as 0 and
  // give another message.
  ASSERT_EQ(truncate("huge.srm", 4ll << 30), 0);  // sparse: nothing to read
  // Nobody writes to this FIFO, so an ordinary open for reading would wait without end.
  ASSERT_EQ(mkfifo("fifo.srm", 0600), 0);
  // A link to a device that delivers zeros without end: the import has to judge what the link
  // leads to, not the link.
  fs::create_symlink("/dev/zero", "zero.srm");
  // right.srm comes last because it is the one case that replaces the save. The huge file appears
  // twice, once against the hook's size and once against the general limit.
  struct Case {
    const char* source;
    uint64_t hooked;  // what the hook answers
    const char* message;
  } cases[] = {
      {"one.srm", 8192, "Save import rejected: 1 bytes; expected 8192 native save bytes."},
      {"huge.srm", 8192, "Save import rejected: 4294967296 bytes; expected 8192 native save bytes."},
      {"huge.srm", 0, "Save import rejected: 4294967296 bytes; a native save holds at most 1048576 bytes."},
      {"fifo.srm", 8192, "Save import rejected: fifo.srm: not a regular file."},
      {"zero.srm", 0, "Save import rejected: zero.srm: not a regular file."},
      {"saves", 0, "Save import rejected: saves: a directory."},
      {"right.srm", 8192, "Imported 8192 native save bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    sram = c.hooked;
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    launcher_import_native_save(m_.get(), c.source);
    // Fails an import that reads the 4 GiB first and judges the size afterwards.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(m_->save_message, c.message);
  }
  EXPECT_EQ(read_bytes("saves/save.srm"), std::vector<uint8_t>(8192, 7));
  // The backup holds "old", so none of the refused cases before had replaced the save.
  EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes("old"));
  // Without an image the host's configured size holds.
  m_->game_image_path[0] = 0;
  // The hook is still installed but answers 0 for the emptied path, which leaves the 4 set here.
  m_->native_save_size = 4;
  EXPECT_EQ(launcher_native_save_expected_size(m_.get()), 4u);
}

// The backup's temporary file meets a full disk.
FILE* g_bak_stream = nullptr;
// Opens the file as usual and remembers the stream whose name marks it as the backup's temporary
// file, so that full_at_the_backup can fail that one alone.
FILE* noting_fopen(const char* p, const char* m) {
  FILE* f = atomic_file_system_calls()->fopen_call(p, m);
  if (std::strstr(p, ".bak.tmp-")) g_bak_stream = f;
  return f;
}
// Writes to the noted stream report a full disk; the others go through, so the failure falls on
// the backup and not on the new save's own file.
size_t full_at_the_backup(const void* d, size_t s, size_t n, FILE* f) {
  if (f == g_bak_stream) return errno = ENOSPC, 0;
  return atomic_file_system_calls()->fwrite_call(d, s, n, f);
}

// The backup is written before the save is touched. If it fails, the save, the earlier backup and
// the folder must all look as they did before, for an import as for a clear.
TEST_F(Saves, ImportAndClearOnAFullDiskKeepTheSaveAndItsBackupAndSaySo) {
  fs::create_directory("saves");
  write_bytes("new.srm", text_bytes("newer"));
  // A copy of the system's table with two entries changed; the remaining calls keep working
  // normally.
  AtomicFileCalls full = *atomic_file_system_calls();
  full.fopen_call = noting_fopen;
  full.fwrite_call = full_at_the_backup;
  const std::string why = "the backup saves/save.srm.bak could not be written (No space left on device)";
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"import", [&] { launcher_import_native_save(m_.get(), "new.srm"); },
       "Could not import the save: " + why + "; the existing save was kept."},
      {"clear", [&] { launcher_clear_native_save(m_.get()); }, "Could not clear the save: " + why + "; the save was kept."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes("saves/save.srm", text_bytes("current"));
    write_bytes("saves/save.srm.bak", text_bytes("previous"));
    // Installed just around the call under test, so preparing and reading the files is not
    // affected.
    atomic_file_calls_set(&full);
    testing::internal::CaptureStderr();
    c.run();
    testing::internal::GetCapturedStderr();
    atomic_file_calls_set(nullptr);
    EXPECT_EQ(std::string(m_->save_message), c.message);
    EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("current"));
    EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes("previous"));
    // Two entries are the save and its backup, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("saves"), fs::directory_iterator{}), 2);
  }
}

TEST_F(Saves, NativeSavePathFromTheHostHook) {
  // The unary plus turns the lambda into a plain function pointer, which the cast needs. The hook
  // has to be called with the signature written here, whatever type it is stored under.
  m_->native_save_path_hook = reinterpret_cast<LauncherHostHook>(
      +[](void* user, const char* image) -> const char* { return image[0] ? static_cast<const char*>(user) : nullptr; });
  m_->native_save_path_data = (void*)"hooked.sav";
  // SetUp had set native_save_path, yet the answer is null: once a hook is installed its word
  // counts, even when it names no save.
  EXPECT_EQ(launcher_native_save_path(m_.get()), nullptr);
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
  EXPECT_STREQ(launcher_native_save_path(m_.get()), "hooked.sav");
}

// A clear first copies the save to .bak and removes it afterwards, so when the copy fails the save
// is still the only one and stays.
TEST_F(Saves, ClearMovesTheSaveAsideOnlyAfterTheCopy) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("red"));
  fs::create_directory("saves/save.srm.bak");  // the copy cannot be written
  launcher_clear_native_save(m_.get());
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("red"));
  // fs::remove also takes an empty folder, which frees the name for the second, successful clear.
  fs::remove("saves/save.srm.bak");
  launcher_clear_native_save(m_.get());
  EXPECT_FALSE(fs::exists("saves/save.srm"));
  EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes("red"));
}

// While the host says a running copy holds the save, neither an import nor
// a clear touches it, and the row's line says why; once free, both act.
TEST_F(Saves, ASaveARunningCopyHoldsIsNeitherImportedNorCleared) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("kept"));
  write_bytes("new.srm", text_bytes("newer"));
  // Static, because a lambda without captures can read it and still become the plain hook pointer.
  static int32_t g_busy;
  m_->native_save_busy_hook = [](void*, const char* save) -> int32_t {
    // Answers busy for this one path, so the model has to ask about the save it is about to
    // change.
    return g_busy && std::strcmp(save, "saves/save.srm") == 0;
  };
  // The held round comes first: it changes nothing, so the free round still finds "kept" in place.
  for (const bool busy : {true, false}) {
    SCOPED_TRACE(busy ? "held" : "free");
    g_busy = busy;
    m_->save_message[0] = 0;
    testing::internal::CaptureStderr();
    launcher_import_native_save(m_.get(), "new.srm");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes(busy ? "kept" : "newer"));
    // In the free round the import has made the backup; in the held round even that must not have
    // happened.
    EXPECT_EQ(fs::exists("saves/save.srm.bak"), !busy);
    if (busy) {
      ASSERT_NE(launcher_native_save_busy(m_.get(), "saves/save.srm"), nullptr);
      // The Save row shows the very sentence launcher_native_save_busy returns, so the two cannot
      // drift apart.
      EXPECT_STREQ(m_->save_message, launcher_native_save_busy(m_.get(), "saves/save.srm"));
      // What PLAY's confirmation says, naming the folder by its absolute path.
      EXPECT_EQ(std::string(launcher_play_unkept_notice(m_.get())),
                "The saves in " + fs::canonical(".").string() +
                    "/saves are in use by another copy of the program; this copy's battery save is not kept there.");
      launcher_clear_native_save(m_.get());
      EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("kept"));
      EXPECT_FALSE(fs::exists("saves/save.srm.bak"));
    } else {
      EXPECT_EQ(launcher_native_save_busy(m_.get(), "saves/save.srm"), nullptr);
      // Null means that there is nothing to confirm before playing.
      EXPECT_EQ(launcher_play_unkept_notice(m_.get()), nullptr);
      launcher_clear_native_save(m_.get());
      EXPECT_FALSE(fs::exists("saves/save.srm"));
    }
  }
}

// A session's save kept in the data folder (its stick was pulled) is said in
// the Save row and taken by "Play on from the kept save": the folder's save
// becomes the backup. While a running copy holds the folder nothing is
// taken; once taken, nothing more is offered.
TEST_F(Saves, AKeptSaveIsOfferedAndTakenWithTheFoldersSaveAsTheBackup) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("older"));
  // Older than the copy whatever the clock's grain (a coarse one gives both
  // files the same time, which counts the copy as the older).
  fs::last_write_time("saves/save.srm", fs::last_write_time("saves/save.srm") - std::chrono::hours(1));
  // Sets a folder for the whole process, not for the model, which is why the test unsets it at its
  // end.
  battery_kept_set_folder(path("data").c_str());
  char copies[4096], copy[4200];
  // The copies of one save folder live in a folder of their own under data, and each is numbered
  // from 1; both names come from the runtime's helpers, so the test looks where the launcher
  // looks.
  ASSERT_TRUE(battery_kept_folder_of("saves", copies, sizeof copies));
  ASSERT_TRUE(battery_kept_copy_name(copies, 1, copy, sizeof copy));
  fs::create_directories(copies);
  write_bytes(copy, text_bytes("session"));
  char notice[8192];
  // The notice answers 1 when a copy can be taken, 2 when copies exist but none is offered, and 0
  // when there is none.
  ASSERT_EQ(launcher_kept_save_notice(m_.get(), notice, sizeof notice), 1);
  EXPECT_EQ(std::string(notice), "The last session's progress could not be written here and waits as " +
                                     std::string(copy) +
                                     ". \"Play on from the kept save\" takes it; the save here is then kept as its "
                                     "backup.");
  static int32_t g_busy;
  m_->native_save_busy_hook = [](void*, const char*) -> int32_t { return g_busy; };
  g_busy = 1;
  launcher_take_kept_save(m_.get());
  EXPECT_STREQ(m_->save_message, launcher_native_save_busy(m_.get(), "saves/save.srm"));
  // The held folder is checked before anything moves, so the older save is still there and the
  // copy can be taken later.
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("older"));
  g_busy = 0;
  testing::internal::CaptureStderr();
  launcher_take_kept_save(m_.get());
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(m_->save_message,
               "Took the kept save as saves/save.srm; the save it replaced is kept as saves/save.srm.bak.");
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("session"));
  EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes("older"));
  // Taking the copy uses it up; the folders that held it go too once they are empty, up to data
  // itself.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(path("data"))) << "the folders left empty stay";
  EXPECT_EQ(launcher_kept_save_notice(m_.get(), notice, sizeof notice), 0);
  battery_kept_set_folder(nullptr);
}

// A later session takes the first free name, which a copy found in the
// folder's save left low: the Save row offers and takes the copy last
// written, not the highest name, one older than the save there staying.
TEST_F(Saves, TheKeptSaveOfferedAndTakenIsTheLatestWhateverItsName) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("here"));
  // Times are measured from the file's own stamp rather than from a clock, so they compare on the
  // file system's terms.
  const auto now = fs::last_write_time("saves/save.srm");
  fs::last_write_time("saves/save.srm", now - std::chrono::hours(1));
  battery_kept_set_folder(path("data").c_str());
  char copies[4096], low[4200], high[4200];
  ASSERT_TRUE(battery_kept_folder_of("saves", copies, sizeof copies));
  ASSERT_TRUE(battery_kept_copy_name(copies, 1, low, sizeof low));
  ASSERT_TRUE(battery_kept_copy_name(copies, 2, high, sizeof high));
  fs::create_directories(copies);
  write_bytes(high, text_bytes("earlier session"));
  // Sets the order: the copy numbered 2 is two hours old, the save one hour, and the copy numbered
  // 1 has just been written. Choosing by the highest number would take the oldest of the three.
  fs::last_write_time(high, now - std::chrono::hours(2));
  write_bytes(low, text_bytes("latest session"));
  char notice[8192];
  ASSERT_EQ(launcher_kept_save_notice(m_.get(), notice, sizeof notice), 1) << notice;
  EXPECT_EQ(std::string(notice), "The last session's progress could not be written here and waits as " +
                                     std::string(low) +
                                     " (with older kept sessions beside it). \"Play on from the kept save\" takes it; "
                                     "the save here is then kept as its backup.");
  testing::internal::CaptureStderr();
  launcher_take_kept_save(m_.get());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("latest session"));
  EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes("here"));
  // The other copy is not swept away with the one taken; it is older than the save and remains as
  // a file.
  EXPECT_EQ(read_bytes(high), text_bytes("earlier session"));
  // Now 2: a copy is still kept, but it is older than the save in place, so it is reported and not
  // offered.
  EXPECT_EQ(launcher_kept_save_notice(m_.get(), notice, sizeof notice), 2) << notice;
  battery_kept_set_folder(nullptr);
}

// A publication cut between its renames leaves the newest save as
// save.srm.tmp, which the start plays: a kept copy older than it is named
// as older, never offered; one newer is taken with the cut save as the
// backup, nothing of either lost.
TEST_F(Saves, AKeptSaveIsWeighedAgainstTheSaveACutPublicationLeft) {
  // The backup is 3 hours old and the cut save 30 minutes. A copy of 1 hour loses to the cut save
  // and one of 0 hours wins. In the last case 8 bytes are expected and "cut newest" has 10, so the
  // copy is weighed against the 3-hour-old backup and wins.
  struct Case {
    const char* what;
    int copy_age;       // hours before now
    uint64_t expected;  // the image's SRAM size (0: unknown)
    bool offered;
  } const cases[] = {{"the copy older than the cut save", 1, 0, false},
                     {"the copy newer", 0, 0, true},
                     // Of another size the cut save is not played: the backup is, and stays.
                     {"the copy older than a cut save of another size", 1, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_->native_save_size = c.expected;
    // Both folders are emptied so that a copy or backup of the previous round cannot decide this
    // one.
    fs::remove_all("saves");
    fs::remove_all(path("data"));
    fs::create_directory("saves");
    write_bytes("saves/save.srm.bak", text_bytes("previous"));
    write_bytes("saves/save.srm.tmp", text_bytes("cut newest"));
    const auto now = fs::last_write_time("saves/save.srm.tmp");
    fs::last_write_time("saves/save.srm.bak", now - std::chrono::hours(3));
    fs::last_write_time("saves/save.srm.tmp", now - std::chrono::minutes(30));
    battery_kept_set_folder(path("data").c_str());
    char copies[4096], copy[4200];
    ASSERT_TRUE(battery_kept_folder_of("saves", copies, sizeof copies));
    ASSERT_TRUE(battery_kept_copy_name(copies, 1, copy, sizeof copy));
    fs::create_directories(copies);
    write_bytes(copy, text_bytes("session"));
    fs::last_write_time(copy, now - std::chrono::hours(c.copy_age));
    char notice[8192];
    ASSERT_EQ(launcher_kept_save_notice(m_.get(), notice, sizeof notice), c.offered ? 1 : 2) << notice;
    if (!c.offered) {
      EXPECT_EQ(std::string(notice), "An older session's save is kept as " + std::string(copy) + "; the save here is newer.");
      // Nothing is offered in this case, so there is no taking to check.
      continue;
    }
    testing::internal::CaptureStderr();
    launcher_take_kept_save(m_.get());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("session"));
    // The save that would have been played becomes the backup. With the size unknown that is the
    // cut save, whose .tmp name then disappears; with 8 expected the 8-byte "previous" stays as
    // the backup and the .tmp file is left alone.
    EXPECT_EQ(read_bytes("saves/save.srm.bak"), text_bytes(c.expected ? "previous" : "cut newest"));
    EXPECT_EQ(fs::exists("saves/save.srm.tmp"), c.expected != 0);
  }
  m_->native_save_size = 0;
  battery_kept_set_folder(nullptr);
}

// A save folder that cannot be looked at (a pulled stick; here a link to
// itself) is no folder without a save: the row says UNUSABLE with the
// reason, Import and Clear change nothing, and PLAY asks first.
TEST_F(Saves, AFolderThatCannotBeLookedAtIsUnusableAndPlayAsks) {
  // Following a link to itself ends in an error other than "no such file", which is what tells a
  // folder that cannot be seen from one that is missing.
  ASSERT_EQ(symlink("saves", "saves"), 0);
  write_bytes("new.srm", text_bytes("newer"));
  ASSERT_NE(launcher_native_save_unseen("saves/save.srm"), nullptr);
  EXPECT_STREQ(launcher_native_save_unseen("saves/save.srm"),
               "UNUSABLE: the saves in saves cannot be looked at (Too many levels of symbolic links).");
  testing::internal::CaptureStderr();
  launcher_import_native_save(m_.get(), "new.srm");
  testing::internal::GetCapturedStderr();
  // Without this refusal the import would treat the unseen folder as one with no save to protect.
  EXPECT_STREQ(m_->save_message, launcher_native_save_unseen("saves/save.srm"));
  EXPECT_EQ(std::string(launcher_play_unkept_notice(m_.get())),
            "The saves in " + fs::canonical(".").string() +
                "/saves cannot be looked at (Too many levels of symbolic links): a game started now starts with fresh "
                "SRAM, and its battery save is kept in the data folder.");
  // Removes the link itself, after which the folder is simply missing and neither notice has
  // anything to say.
  std::remove("saves");
  EXPECT_EQ(launcher_native_save_unseen("saves/save.srm"), nullptr) << "a missing folder is only missing";
  EXPECT_EQ(launcher_play_unkept_notice(m_.get()), nullptr);
}

// A host that keeps a save per image names one before any image is chosen
// (its default): that is another image's, so nothing acts on it until the
// game is chosen.
TEST_F(Saves, WithNoGameChosenAHostsSavePerImageIsNeitherImportedNorCleared) {
  fs::create_directory("saves");
  write_bytes("saves/save.srm", text_bytes("other"));
  write_bytes("new.srm", text_bytes("newer"));
  // Answers with the same path whatever the image is, even for none, as a host with a default save
  // does.
  m_->native_save_path_hook =
      reinterpret_cast<LauncherHostHook>(+[](void*, const char*) -> const char* { return "saves/save.srm"; });
  const std::string why = "Choose the game first: Import and Clear act on the chosen game's battery save.";
  ASSERT_NE(launcher_native_save_busy(m_.get(), "saves/save.srm"), nullptr);
  // No busy hook is installed here: the reason comes from the path hook being set while no image
  // is chosen.
  EXPECT_EQ(launcher_native_save_busy(m_.get(), "saves/save.srm"), why);
  testing::internal::CaptureStderr();
  launcher_import_native_save(m_.get(), "new.srm");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused target=\"saves/save.srm\": no game chosen"),
            std::string::npos);
  EXPECT_EQ(std::string(m_->save_message), why);
  m_->save_message[0] = 0;
  launcher_clear_native_save(m_.get());
  EXPECT_EQ(std::string(m_->save_message), why);
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("other"));
  EXPECT_FALSE(fs::exists("saves/save.srm.bak"));
  // Choosing the game is the only change, and it alone lifts the refusal; the same import then
  // succeeds.
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
  EXPECT_EQ(launcher_native_save_busy(m_.get(), "saves/save.srm"), nullptr);
  testing::internal::CaptureStderr();
  launcher_import_native_save(m_.get(), "new.srm");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes("saves/save.srm"), text_bytes("newer"));
}

// Adds a record file to the fixture. Offset and record size stay unset, so a test that does not
// change them works at the start of pass.bin.
class Password : public Saves {
 protected:
  void SetUp() override {
    Saves::SetUp();
    m_->password_save_path = "pass.bin";
  }
};

TEST_F(Password, RoundTripOfTheRecord) {
  // Blanks, tabs, dashes and line ends are dropped, and the twelve digits left are shown again in
  // groups of four.
  launcher_save_password(m_.get(), " 1234-5678\t87 65\r\n");
  EXPECT_STREQ(m_->password_text, "1234-5678-8765");
  auto file = read_bytes("pass.bin");
  // Without a configured record size the new file is 2048 bytes long.
  ASSERT_EQ(file.size(), 2048u);
  // The record is the 8-byte tag, a byte 1, the twelve digits as numbers at 9 to 20, and their
  // check byte at 21. The last digit of the password is 5, hence file[20].
  EXPECT_EQ(std::memcmp(file.data(), "KELPASS\0", 8), 0);
  EXPECT_EQ(file[8], 1);
  EXPECT_EQ(file[9], 1);
  EXPECT_EQ(file[20], 5);
  EXPECT_EQ(file[21], launcher_password_check(file.data() + 9));
  // Emptied so that the text seen below can only come from the file.
  m_->password_text[0] = 0;
  launcher_load_password(m_.get());
  EXPECT_STREQ(m_->password_text, "1234-5678-8765");
}

TEST_F(Password, InvalidTextsWriteNothing) {
  // In order: a digit above 8, a digit below 1, eleven digits, thirteen digits, a letter, an empty
  // text and null. The file must not even be created for them.
  const char* texts[] = {"1234-5678-1239", "1234-5678-1230", "12345678123", "1234567812341", "1234a5678123", "",
                         nullptr};
  for (const char* t : texts) {
    launcher_save_password(m_.get(), t);
    EXPECT_FALSE(fs::exists("pass.bin")) << (t ? t : "null");
  }
}

// The record takes 22 bytes, so at offset 90 it ends at 112, past the configured 100. The file
// grows to that end, and the 90 bytes before the record stay as they were.
TEST_F(Password, ASmallFileGrowsToHoldTheRecordAtItsOffset) {
  std::vector<uint8_t> before(100, 0xEE);
  write_bytes("pass.bin", before);
  m_->password_record_size = 100;
  m_->password_save_offset = 90;
  launcher_save_password(m_.get(), "111122223333");
  auto file = read_bytes("pass.bin");
  ASSERT_EQ(file.size(), 112u);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 90, file.begin()));
  EXPECT_EQ(std::memcmp(file.data() + 90, "KELPASS\0", 8), 0);
  EXPECT_STREQ(m_->password_text, "1111-2222-3333");
}

TEST_F(Password, AWrongCheckByteOrDigitShowsNoPassword) {
  launcher_save_password(m_.get(), "123456781234");
  auto good = read_bytes("pass.bin");
  auto bad = good;
  // The save has left a valid password in password_text, so the load must clear it and not merely
  // decline to fill it.
  bad[21] ^= 0x01;
  write_bytes("pass.bin", bad);
  launcher_load_password(m_.get());
  EXPECT_STREQ(m_->password_text, "");
  bad = good;
  // The check byte covers just the digits and still matches here, so byte 8 has to be tested
  // separately.
  bad[8] = 2;
  write_bytes("pass.bin", bad);
  launcher_load_password(m_.get());
  EXPECT_STREQ(m_->password_text, "");
}

// A FIFO at the record's name is never waited on: the save puts a whole
// record file in its place, and a record cut short by the file's end or an
// offset past it shows no password.
TEST_F(Password, AFifoIsReplacedAndAShortRecordShowsNothing) {
  ASSERT_EQ(mkfifo("pass.bin", 0600), 0);
  launcher_save_password(m_.get(), "111122223333");
  struct stat st;
  // lstat looks at the name itself, so this shows that a regular file now stands where the FIFO
  // was.
  ASSERT_EQ(lstat("pass.bin", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 2048);
  EXPECT_STREQ(m_->password_text, "1111-2222-3333");
  const auto whole = read_bytes("pass.bin");
  // 21 bytes keep everything but the check byte, the smallest cut that spoils the 22-byte record;
  // 0 is an empty file.
  for (size_t keep : {size_t{21}, size_t{0}}) {
    write_bytes("pass.bin", std::vector<uint8_t>(whole.begin(), whole.begin() + keep));
    launcher_load_password(m_.get());
    EXPECT_STREQ(m_->password_text, "") << keep;
  }
  write_bytes("pass.bin", whole);
  // The file has 2048 bytes, so a record at 4096 lies wholly behind its end.
  m_->password_save_offset = 4096;
  launcher_load_password(m_.get());
  EXPECT_STREQ(m_->password_text, "");
}

// Without a record path the alternative file holds the password as plain text, so letters are
// allowed and nothing is regrouped. Saving ends the line with a newline; loading takes the text
// before the first line end, a carriage return included.
TEST_F(Password, ThePlainFileHoldsTheFirstLine) {
  m_->password_save_path = nullptr;
  m_->password_save_alt_path = "pass.txt";
  launcher_save_password(m_.get(), "HELLO WORLD");
  EXPECT_EQ(read_bytes("pass.txt"), text_bytes("HELLO WORLD\n"));
  EXPECT_STREQ(m_->password_text, "HELLO WORLD");
  write_bytes("pass.txt", text_bytes("first\r\nsecond\n"));
  launcher_load_password(m_.get());
  EXPECT_STREQ(m_->password_text, "first");
}

// The name is the folder, the two given keys joined by a dash, and the source's extension. An
// extension longer than 12 characters with its dot, or none at all, becomes .rom, and a dot in a
// folder name does not count as one. A folder that already ends in either slash gets no second
// one.
TEST(PatchNames, CacheNamesKeepAShortExtension) {
  struct Case {
    const char* folder;
    const char* source;
    const char* name;
  } cases[] = {
      {"cache", "d/game.sfc", "cache/S-P.sfc"},
      {"cache/", "game.smc", "cache/S-P.smc"},
      {"c\\", "game", "c\\S-P.rom"},
      {"cache", "d.x/game", "cache/S-P.rom"},
      {"cache", "game.abcdefghijk", "cache/S-P.abcdefghijk"},  // 12 characters with the dot
      {"cache", "game.abcdefghijkl", "cache/S-P.rom"},         // 13
  };
  for (const Case& c : cases) {
    char out[512];
    ASSERT_TRUE(launcher_patch_cache_name(c.folder, c.source, "S", "P", out, sizeof out)) << c.source;
    EXPECT_STREQ(out, c.name) << c.source;
  }
  char out[512];
  // 480 for the folder, a slash, two keys of 40 with a dash between them and 4 for ".sfc" make 566
  // characters, too many for 512; the call must refuse and not cut the name short.
  std::string folder(480, 'f');
  EXPECT_FALSE(launcher_patch_cache_name(folder.c_str(), "g.sfc", std::string(40, 'a').c_str(),
                                         std::string(40, 'b').c_str(), out, sizeof out));
}

// The mark goes in front of the extension, or at the end when there is none. Only a dot after the
// last slash of either kind starts an extension, so "x.y/Game" has none.
TEST(PatchNames, Msu1OutputBesideTheRom) {
  struct Case {
    const char* rom;
    const char* out;
  } cases[] = {{"d/Game.sfc", "d/Game.msu1.sfc"},
               {"Game", "Game.msu1"},
               {"a.b\\Game.smc", "a.b\\Game.msu1.smc"},
               {"x.y/Game", "x.y/Game.msu1"}};
  for (const Case& c : cases) {
    char out[1024];
    ASSERT_TRUE(launcher_msu1_output_path(c.rom, out, sizeof out));
    EXPECT_STREQ(out, c.out);
  }
}

// A verified ROM with an 8-byte constant at offset 16 that the IPS record changes.
class RomPatch : public Saves {
 protected:
  void SetUp() override {
    Saves::SetUp();
    rom_.assign(64, 0x11);
    write_bytes("game.sfc", rom_);
    fs::create_directory("cache");
    // One record that puts two bytes at offset 16; patched() below builds the same result by hand,
    // independently of the launcher's patching.
    write_bytes("fix.ips", ips({{16, {0x22, 0x33}}}));
    fresh_model();
  }
  // The expected checksum is set before the image is chosen, because choosing it is what produces
  // the verdict. The patch comes last, on an image already verified.
  void fresh_model() {
    m_ = new_model();
    m_->has_expected_crc32 = 1;
    m_->expected_crc32 = crc32_buffer(rom_.data(), rom_.size());
    m_->rom_patch_offered = 1;
    m_->rom_patch_cache_dir = "cache";
    launcher_set_game_image(m_.get(), "game.sfc");
    ASSERT_TRUE(launcher_image_verified(m_.get()));
    launcher_set_rom_patch(m_.get(), "fix.ips");
  }
  std::vector<uint8_t> patched() const {
    auto p = rom_;
    p[16] = 0x22;
    p[17] = 0x33;
    return p;
  }
  std::string sha1_of(const std::vector<uint8_t>& d) const {
    uint8_t digest[20];
    char hex[41];
    launcher_sha1(d.data(), d.size(), digest);
    launcher_sha1_hex(digest, hex);
    return hex;
  }
  // The name joins the SHA-1 of the source and that of the patch file, so a change to either leads
  // to another cache file and an old one is not mistaken for the new result.
  std::string cache_path() const {
    return "cache/" + sha1_of(rom_) + "-" + sha1_of(read_bytes("fix.ips")) + ".sfc";
  }
  std::vector<uint8_t> rom_;
};

TEST_F(RomPatch, PreparedCopyInTheCache) {
  ASSERT_TRUE(launcher_prepare_rom_patch(m_.get()));
  EXPECT_STREQ(m_->rom_patch_message, "Patch prepared and checksum-verified.");
  EXPECT_EQ(m_->patched_image_path, cache_path());
  // Once prepared, the copy is what the launcher plays, in place of the chosen image.
  EXPECT_STREQ(launcher_game_path(m_.get()), m_->patched_image_path);
  EXPECT_EQ(read_bytes(cache_path()), patched());
  std::string sha1 = sha1_of(patched());
  EXPECT_EQ(m_->patched_sha1, sha1);
  // The digests are kept in the settings as well as in the model, together with the source they
  // belong to.
  EXPECT_EQ(m_->settings.patched_sha1, sha1);
  char crc[9];
  auto p = patched();
  std::snprintf(crc, sizeof crc, "%08x", crc32_buffer(p.data(), p.size()));
  EXPECT_STREQ(m_->settings.patched_crc32, crc);
  EXPECT_STREQ(m_->settings.patch_source, "game.sfc");
  // Switched off: the prepared copy goes, the source is the image itself.
  launcher_toggle_rom_patch(m_.get());
  // With the patch off, preparing still succeeds: there is nothing to do, and the path and digest
  // of the earlier copy are cleared so that they cannot be used by accident.
  ASSERT_TRUE(launcher_prepare_rom_patch(m_.get()));
  EXPECT_STREQ(m_->patched_image_path, "");
  EXPECT_STREQ(m_->settings.patched_crc32, "");
  EXPECT_STREQ(launcher_game_path(m_.get()), "game.sfc");
}

// 18 bytes of IPS32 asking for a run that ends at 4 GiB.
const std::vector<uint8_t> kHugeIps32 = {'I', 'P', 'S', '3', '2', 0xFF, 0xFF, 0, 0, 0, 0,
                                         0xFF, 0xFF, 0x55, 'E', 'E', 'O', 'F'};

TEST_F(RomPatch, EachRefusalHasItsSentence) {
  // Each arrange step changes a model that would otherwise succeed, so the sentence seen belongs
  // to that one change.
  struct Case {
    const char* what;
    void (*arrange)(LauncherModel*);
    const char* message;
  } cases[] = {
      {"unverified", [](LauncherModel* m) { m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED; },
       "The source ROM must verify before applying a patch."},
      {"no cache folder", [](LauncherModel* m) { m->rom_patch_cache_dir = nullptr; },
       "Patch file or cache directory is unavailable."},
      {"missing patch", [](LauncherModel* m) { launcher_set_rom_patch(m, "missing.ips"); },
       "Could not read the patch file: No such file or directory."},
      // Refused without waiting for a writer.
      {"FIFO as the patch", [](LauncherModel* m) { launcher_set_rom_patch(m, "fifo.ips"); },
       "Could not read the patch file: not a regular file."},
      {"source ROM replaced by a FIFO",
       [](LauncherModel*) {
         // Swapped after fresh_model has verified the image: the verdict is still good, and it is
         // the later read that meets the FIFO.
         fs::remove("game.sfc");
         ASSERT_EQ(mkfifo("game.sfc", 0600), 0);
       },
       "Could not read the source ROM: not a regular file."},
      {"rejected patch", [](LauncherModel* m) { launcher_set_rom_patch(m, "bad.ips"); },
       "Patch rejected: wrong source, invalid data, or checksum failure."},
      {"result beyond any cartridge", [](LauncherModel* m) { launcher_set_rom_patch(m, "huge.ips"); },
       "Patch rejected: the patched ROM would be 4294967295 bytes; a cartridge holds at most 67109376."},
      {"other release", [](LauncherModel* m) { m->rom_patch_expected_sha1 = "0123456789012345678901234567890123456789"; },
       "This executable was built for a different patch release."},
      {"long cache path",
       [](LauncherModel* m) {
         // Static because the model keeps only the pointer. The folder's 506 characters and the 85
         // of the file name make 591.
         static std::string folder = "cache" + std::string(300, '.') + std::string(200, '.') + "/";
         m->rom_patch_cache_dir = folder.c_str();
       },
       "The patched-ROM cache path is too long."},
  };
  write_bytes("bad.ips", text_bytes("NOT A PATCH"));
  // A patch of a few bytes asks for a result far above the limit of 67109376, which is 64 MiB plus
  // 512 bytes, so the size of the patch file says nothing about the size of its result.
  write_bytes("huge.ips", kHugeIps32);
  ASSERT_EQ(mkfifo("fifo.ips", 0600), 0);
  for (const Case& c : cases) {
    // One case leaves a FIFO at this name; writing without removing it first would block on it.
    fs::remove("game.sfc");
    write_bytes("game.sfc", rom_);
    fresh_model();
    c.arrange(m_.get());
    EXPECT_FALSE(launcher_prepare_rom_patch(m_.get())) << c.what;
    EXPECT_STREQ(m_->rom_patch_message, c.message) << c.what;
    EXPECT_STREQ(m_->patched_image_path, "") << c.what;
  }
  // No refusal may leave a file under the name a later run would look for.
  EXPECT_FALSE(fs::exists(cache_path()));
}

// The cache file is replaced only by a finished one: a failure to open, to write or to rename
// keeps the older file whole.
TEST_F(RomPatch, AFailedWriteOrPublishKeepsTheOlderCacheFile) {
  std::vector<uint8_t> older = text_bytes("older complete cache file");
  write_bytes(cache_path(), older);
  static AtomicFileCalls calls;
  struct Case {
    void (*arrange)(AtomicFileCalls&);
    const char* message;
  } cases[] = {
      {[](AtomicFileCalls& c) { c.fopen_call = [](const char*, const char*) -> FILE* { return errno = EACCES, nullptr; }; },
       "Could not write the patched-ROM cache."},
      {[](AtomicFileCalls& c) {
         // Both ways of writing are made to fail, so the case does not depend on which one the
         // writer uses.
         c.fwrite_call = [](const void*, size_t, size_t, FILE*) -> size_t { return errno = ENOSPC, 0; };
         c.write_call = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
       },
       "Could not write the patched-ROM cache."},
      {[](AtomicFileCalls& c) { c.rename_call = [](const char*, const char*) { return errno = EXDEV, -1; }; },
       "Could not publish the patched-ROM cache."},
  };
  for (const Case& c : cases) {
    // Starts again from the system's table, so the failure arranged for one case does not carry
    // over into the next.
    calls = *atomic_file_system_calls();
    c.arrange(calls);
    atomic_file_calls_set(&calls);
    EXPECT_FALSE(launcher_prepare_rom_patch(m_.get())) << c.message;
    atomic_file_calls_set(nullptr);
    EXPECT_STREQ(m_->rom_patch_message, c.message);
    EXPECT_EQ(read_bytes(cache_path()), older);
    // Although an older file lies at the right name, the model must not point to it after a
    // failure.
    EXPECT_STREQ(m_->patched_image_path, "");
  }
  // Anything else in the folder would be a temporary file that was not cleaned up.
  for (auto& e : fs::directory_iterator("cache")) EXPECT_EQ(e.path().string(), cache_path());
}

TEST_F(RomPatch, PatchPathsThatDoNotFitAreRefused) {
  std::string long_path(512, 'p');
  launcher_set_rom_patch(m_.get(), long_path.c_str());
  // A path that does not fit is refused whole, and the earlier choice stays; a shortened one could
  // name another file.
  EXPECT_STREQ(m_->settings.rom_patch_path, "fix.ips");
  EXPECT_STREQ(m_->rom_patch_message, "The patch path is too long.");
  launcher_set_msu1_path(m_.get(), "music");
  launcher_set_msu1_path(m_.get(), long_path.c_str());
  EXPECT_STREQ(m_->settings.msu1_folder, "music");
  // Null means no patch and also switches patching off, so the toggle that follows has nothing to
  // switch on and says so.
  launcher_set_rom_patch(m_.get(), nullptr);
  EXPECT_EQ(m_->settings.rom_patch_enabled, 0);
  launcher_toggle_rom_patch(m_.get());
  EXPECT_STREQ(m_->rom_patch_message, "Select a patch file first.");
}

// Builds on the verified ROM of RomPatch and reuses fix.ips as the MSU-1 patch, so patched() is
// again the expected result.
class Msu1 : public RomPatch {
 protected:
  void SetUp() override {
    RomPatch::SetUp();
    m_->msu1_mode = 1;
    m_->msu1_offer_text = "Write the MSU-1 ROM?";
    m_->msu1_patch_path = "fix.ips";
    // The offer is worked out from the fields set above, so it has to be refreshed after them.
    launcher_refresh_msu1_offer(m_.get());
    ASSERT_TRUE(m_->msu1_offer);
  }
};

TEST_F(Msu1, TheWrittenRomBecomesTheGameImage) {
  testing::internal::CaptureStderr();
  launcher_write_msu1_rom(m_.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "launcher: wrote MSU-1 patched ROM: game.msu1.sfc\n");
  EXPECT_EQ(read_bytes("game.msu1.sfc"), patched());
  // The new file takes over as the game image, and the offer is marked as handled so that it does
  // not stand any longer.
  EXPECT_STREQ(m_->game_image_path, "game.msu1.sfc");
  EXPECT_EQ(m_->msu1_offer_handled, 1);
  EXPECT_EQ(m_->msu1_offer, 0);
}

// Runs one model through four failures in a row: a bad patch, a result too large, a file that
// cannot be opened and a disk that fills up. Each prints its own line, and the offer survives all
// of them, so the user can try again.
TEST_F(Msu1, FailuresPrintTheirLineAndKeepTheOffer) {
  write_bytes("bad.ips", text_bytes("NOT A PATCH"));
  m_->msu1_patch_path = "bad.ips";
  testing::internal::CaptureStderr();
  launcher_write_msu1_rom(m_.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "launcher: IPS patch failed (bad.ips)\n");
  write_bytes("huge.ips", kHugeIps32);
  m_->msu1_patch_path = "huge.ips";
  testing::internal::CaptureStderr();
  launcher_write_msu1_rom(m_.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "launcher: IPS patch failed (huge.ips): the patched ROM would be 4294967295 bytes; a cartridge holds "
            "at most 67109376\n");
  m_->msu1_patch_path = "fix.ips";
  static AtomicFileCalls calls;
  calls = *atomic_file_system_calls();
  calls.fopen_call = [](const char*, const char*) -> FILE* { return errno = EACCES, nullptr; };
  atomic_file_calls_set(&calls);
  testing::internal::CaptureStderr();
  launcher_write_msu1_rom(m_.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "launcher: cannot write game.msu1.sfc\n");
  calls = *atomic_file_system_calls();
  calls.fwrite_call = [](const void*, size_t, size_t, FILE*) -> size_t { return errno = ENOSPC, 0; };
  calls.write_call = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  atomic_file_calls_set(&calls);
  testing::internal::CaptureStderr();
  launcher_write_msu1_rom(m_.get());
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "launcher: short write to game.msu1.sfc\n");
  // A short write must not leave a partial ROM beside the original under the name that looks
  // finished.
  EXPECT_FALSE(fs::exists("game.msu1.sfc"));
  EXPECT_STREQ(m_->game_image_path, "game.sfc");
  EXPECT_EQ(m_->msu1_offer, 1);
  // Declining is the other way to end the offer, and it needs no file to be written.
  launcher_decline_msu1_patch(m_.get());
  EXPECT_EQ(m_->msu1_offer, 0);
}

TEST_F(Msu1, SoundtrackChoice) {
  static const char* const names[] = {"Orchestral", "Chiptune"};
  // With no list of soundtracks set, every name is unknown and refused.
  EXPECT_FALSE(launcher_select_soundtrack(m_.get(), "Orchestral"));
  m_->soundtracks = names;
  m_->soundtrack_count = 2;
  EXPECT_TRUE(launcher_select_soundtrack(m_.get(), "Chiptune"));
  EXPECT_STREQ(m_->settings.soundtrack_name, "Chiptune");
  // An unknown name leaves the earlier choice standing, while the empty name below is accepted and
  // clears it.
  EXPECT_FALSE(launcher_select_soundtrack(m_.get(), "Rock"));
  EXPECT_STREQ(m_->settings.soundtrack_name, "Chiptune");
  EXPECT_TRUE(launcher_select_soundtrack(m_.get(), ""));
  EXPECT_STREQ(m_->settings.soundtrack_name, "");
}

}  // namespace

namespace {

// A provider offering only the four preset slots.
struct Presets {
  RecompLauncherCModProvider table{};
  int32_t count = 2;
  int32_t accept = 1;
  std::string error;
  std::string applied;
  Presets() {
    // The table points back at this object, so a copied or moved Presets would still report to the
    // original; the tests keep it in place.
    table.context = this;
    table.preset_count = [](void* c) { return self(c)->count; };
    table.preset_get = [](void*, int32_t i, RecompLauncherCModPreset* out) -> int32_t {
      std::snprintf(out->id, sizeof out->id, "preset-%d", i);
      std::memset(out->label, 'L', sizeof out->label);  // unterminated: the launcher ends it
      return 1;
    };
    table.preset_apply = [](void* c, const char* id, void* settings) -> int32_t {
      self(c)->applied = id;
      // Changes a setting the test can see, proving that the launcher passed its own settings and
      // not a copy.
      static_cast<LauncherSettings*>(settings)->window_scale = 4;
      return self(c)->accept;
    };
    // Hands out the text of the member itself, so it is valid until error is next changed.
    table.preset_last_error = [](void* c) { return self(c)->error.c_str(); };
  }
  static Presets* self(void* c) { return static_cast<Presets*>(c); }
};

TEST(Presets, OfferedOnlyWithAllFourSlotsAndACountOfOneToSixtyFour) {
  Presets p;
  auto m = new_model();
  m->mod_provider = &p.table;
  EXPECT_EQ(launcher_preset_count(m.get()), 2);
  RecompLauncherCModPreset preset;
  ASSERT_TRUE(launcher_get_preset(m.get(), 1, &preset));
  EXPECT_STREQ(preset.id, "preset-1");
  // The whole label was filled with L, so the launcher must have put the terminator in the last
  // byte.
  EXPECT_EQ(std::strlen(preset.label), sizeof preset.label - 1);
  EXPECT_FALSE(launcher_get_preset(m.get(), 2, &preset));
  // One above the limit of 64. The count is then taken as 0, not cut to 64, so a provider with a
  // senseless count offers nothing.
  p.count = 65;
  EXPECT_EQ(launcher_preset_count(m.get()), 0);
  p.count = 2;
  for (int slot = 0; slot < 4; ++slot) {
    // The copy still carries the context pointer to p, so its other three slots would work; the
    // one missing slot is what withdraws the offer.
    RecompLauncherCModProvider t = p.table;
    if (slot == 0) t.preset_count = nullptr;
    if (slot == 1) t.preset_get = nullptr;
    if (slot == 2) t.preset_apply = nullptr;
    if (slot == 3) t.preset_last_error = nullptr;
    m->mod_provider = &t;
    EXPECT_EQ(launcher_preset_count(m.get()), 0) << slot;
  }
}

TEST(Presets, ApplyAndItsRefusals) {
  Presets p;
  auto m = new_model();
  m->mod_provider = &p.table;
  // An old line is put there so that the success below can be seen to clear it.
  launcher_copy_text(m->status_line, sizeof m->status_line, "old");
  EXPECT_TRUE(launcher_apply_preset(m.get(), "preset-0"));
  EXPECT_EQ(p.applied, "preset-0");
  EXPECT_EQ(m->settings.window_scale, 4);
  EXPECT_STREQ(m->status_line, "");
  p.accept = 0;
  p.error = "Preset needs the HD pack.";
  EXPECT_FALSE(launcher_apply_preset(m.get(), "preset-1"));
  EXPECT_STREQ(m->status_line, "Preset needs the HD pack.");
  // A provider that refuses without a reason gets the launcher's general sentence, so the line is
  // not left blank.
  p.error.clear();
  EXPECT_FALSE(launcher_apply_preset(m.get(), "preset-1"));
  EXPECT_STREQ(m->status_line, "Unable to apply preset");
  // The provider would now accept any id, so the refusal below comes from the launcher, which
  // looks for the id among the presets offered.
  p.accept = 1;
  EXPECT_FALSE(launcher_apply_preset(m.get(), "no-such-preset"));
  EXPECT_STREQ(m->status_line, "Unable to apply preset");
}

}  // namespace
