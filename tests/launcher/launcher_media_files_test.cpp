// The media cfg files, the path helpers and the safe import, each in a
// fresh working folder whose "executable" (APPIMAGE) sits in bin/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "runtime/file/atomic_file.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

namespace fs = std::filesystem;

// Checks what the launcher leaves in rom.cfg, disc.cfg and bios.cfg and reads back from them, how
// it replaces a user's save by import, and the path and file helpers used around both. A test puts
// real files in its folder, calls the launcher functions and compares bytes on disk, hook calls or
// messages on stderr. Host hooks are plain functions that record into a vector reached through
// host_user. The fault tests copy the table of system file calls, swap one or two entries and
// install it with atomic_file_calls_set; it must be taken out again with nullptr before the local
// copy goes away.
class MediaFiles : public HostTempDir {
 protected:
  void SetUp() override {
    // The base class goes first, since path() below points into the folder it prepares.
    HostTempDir::SetUp();
    fs::create_directory(path("bin"));
    // Set anew for each test, so a test that points APPIMAGE elsewhere does not affect the next
    // one. The AppImage file itself is not created; its folder is what these tests need.
    setenv("APPIMAGE", path("bin/game.AppImage").c_str(), 1);
    m_ = new_model();
  }
  // Looks at the names directly in dir, not in subfolders, and matches ".tmp" anywhere in the
  // name. That catches both "t.sav.import.tmp" and a backup's "t.sav.bak.tmp-...".
  std::vector<std::string> temps_in(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path());
    return out;
  }
  ModelPtr m_;
};

TEST_F(MediaFiles, ExeDirFollowsTheAppImage) {
  char dir[1024];
  ASSERT_TRUE(launcher_exe_dir(dir, sizeof dir));
  EXPECT_EQ(std::string(dir), path("bin"));
  // One byte has room for the terminator alone.
  EXPECT_FALSE(launcher_exe_dir(dir, 1));
  // Left uninitialised, so the empty string checked below must have been written by the failing
  // call. A caller that ignores the result then holds no cut-off path.
  char small[8];
  EXPECT_FALSE(launcher_exe_dir(small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST_F(MediaFiles, ResolveBeside) {
  char out[32];
  EXPECT_TRUE(launcher_resolve_beside("/d", "rom.cfg", out, sizeof out));
  EXPECT_STREQ(out, "/d/rom.cfg");
  // A name that already holds a '/' ignores the folder, while an empty folder leaves the bare
  // name, which is relative to the working folder.
  EXPECT_TRUE(launcher_resolve_beside("/d", "cfg/rom.cfg", out, sizeof out));
  EXPECT_STREQ(out, "cfg/rom.cfg");
  EXPECT_TRUE(launcher_resolve_beside("", "rom.cfg", out, sizeof out));
  EXPECT_STREQ(out, "rom.cfg");
  EXPECT_FALSE(launcher_resolve_beside("/d", "", out, sizeof out));
  // The folder is 24 characters, the '/' and "rom.cfg" add 8, and the terminator makes 33: one
  // byte more than out holds. The result is refused and emptied, not shortened.
  EXPECT_FALSE(launcher_resolve_beside("/a/very/long/folder/name", "rom.cfg", out, sizeof out));
  EXPECT_STREQ(out, "");
}

// With a writable executable's folder only the copy there is read: one in
// the working folder, good or stale, changes nothing.
TEST_F(MediaFiles, SavedPathIsReadBesideTheExecutableOnly) {
  write(path("game.sfc"), "rom");
  write(path("other.sfc"), "rom");
  char out[1024];
  // CR LF is stripped.
  write(path("bin/rom.cfg"), path("game.sfc") + "\r\n");
  // A decoy that names an existing file. It stays in place for the whole test, so a fallback to
  // the working folder would show up as an unexpected success.
  write(path("rom.cfg"), path("other.sfc") + "\n");
  ASSERT_TRUE(launcher_read_saved_path("rom.cfg", out, sizeof out));
  EXPECT_EQ(std::string(out), path("game.sfc"));
  // A line naming a file that is gone is ignored, with no second try.
  write(path("bin/rom.cfg"), path("gone.sfc") + "\n");
  EXPECT_FALSE(launcher_read_saved_path("rom.cfg", out, sizeof out));
  EXPECT_STREQ(out, "");
  // A name with '/' is the host's own path, used as given.
  fs::create_directory(path("cfg"));
  // Neither bin/cfg_rom.cfg nor bin/rom.cfg may answer for "cfg/rom.cfg", which does not exist
  // until the next write.
  write(path("bin/cfg_rom.cfg"), path("game.sfc"));
  EXPECT_FALSE(launcher_read_saved_path("cfg/rom.cfg", out, sizeof out));
  // No line end here: the last line of a cfg file counts without one.
  write(path("cfg/rom.cfg"), path("game.sfc"));
  EXPECT_TRUE(launcher_read_saved_path("cfg/rom.cfg", out, sizeof out));
  // An empty file counts as no saved path, and it still keeps the decoy in the working folder from
  // being read.
  write(path("bin/rom.cfg"), "");
  EXPECT_FALSE(launcher_read_saved_path("rom.cfg", out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST_F(MediaFiles, WriteCfgLine) {
  // The folder may be given with or without a trailing slash; the removal below uses the other
  // form.
  launcher_write_cfg_line(path("bin/").c_str(), "rom.cfg", "a.sfc");
  EXPECT_EQ(read(path("bin/rom.cfg")), "a.sfc\n");
  launcher_write_cfg_line("", "rom.cfg", "b.sfc");
  EXPECT_EQ(read(path("rom.cfg")), "b.sfc\n");
  // Empty text removes the file written above instead of leaving an empty one.
  launcher_write_cfg_line(path("bin").c_str(), "rom.cfg", "");
  EXPECT_FALSE(exists(path("bin/rom.cfg")));
  launcher_write_cfg_line(std::string(1100, 'd').c_str(), "rom.cfg", "x");  // dropped
  EXPECT_EQ(temps_in(dir_), std::vector<std::string>{});
}

// Matches the one-image hook's signature; user is the vector set as host_user. The BIOS path is
// appended to a std::string, so it must not be null: with no BIOS set the hook gets an empty
// string.
void chosen(void* user, const char* rom, const char* bios, const char*) {
  ((std::vector<std::string>*)user)->push_back(std::string("one:") + rom + "|" + bios);
}

// Puts a comma after each path, so an empty slot still shows. Slots "", d2 and d3 become
// "discs:,d2,d3,|" followed by the BIOS path.
void discs(void* user, const char* const* paths, int32_t count, const char* bios) {
  std::string s = "discs:";
  for (int i = 0; i < count; ++i) s += std::string(paths[i]) + ",";
  ((std::vector<std::string>*)user)->push_back(s + "|" + bios);
}

TEST_F(MediaFiles, MediaCfgFilesAndHostHooks) {
  std::vector<std::string> calls;
  m_->host_user = &calls;
  m_->media_chosen_hook = chosen;
  m_->discs_chosen_hook = discs;
  // No such file exists: the path is written down without a check that it can be opened.
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "/g/a.sfc");
  launcher_write_media_cfg(m_.get());
  EXPECT_EQ(read(path("bin/rom.cfg")), "/g/a.sfc\n");
  // With no disc slots in use, disc.cfg names the single image.
  EXPECT_EQ(read(path("bin/disc.cfg")), "/g/a.sfc\n");
  EXPECT_FALSE(exists(path("bin/bios.cfg")));
  for (const char* n : {"rom.cfg", "disc.cfg", "bios.cfg"}) EXPECT_FALSE(exists(path(n))) << "working folder: " << n;
  EXPECT_EQ(calls.back(), "one:/g/a.sfc|");

  // Three slots, the first empty.
  write(path("d2.cue"), "2");
  // Slot 0 stays empty although game_image_path is still set. disc.cfg must then start with an
  // empty line, because a line's position is its slot number.
  m_->disc_slot_count = 3;
  launcher_copy_text(m_->disc_slot_paths[1], 1024, path("d2.cue").c_str());
  // d3.cue is not created on disk, unlike d2.cue, and is listed all the same.
  launcher_copy_text(m_->disc_slot_paths[2], 1024, path("d3.cue").c_str());
  m_->bios_required = 1;
  launcher_copy_text(m_->settings.bios_path, sizeof m_->settings.bios_path, "/b/bios.bin");
  launcher_write_media_cfg(m_.get());
  EXPECT_EQ(read(path("bin/disc.cfg")), "\n" + path("d2.cue") + "\n" + path("d3.cue") + "\n");
  EXPECT_EQ(read(path("bin/bios.cfg")), "/b/bios.bin\n");
  for (const char* n : {"rom.cfg", "disc.cfg", "bios.cfg"}) EXPECT_FALSE(exists(path(n))) << "working folder: " << n;
  EXPECT_EQ(calls.back(), "discs:," + path("d2.cue") + "," + path("d3.cue") + ",|/b/bios.bin");

  // Forbidden cfg files: nothing written, the hook still told.
  fs::remove(path("bin/rom.cfg"));
  m_->cfg_writes_forbidden = 1;
  // Back to no slots, so the one-image hook is the one expected. Clearing calls lets the check
  // below demand exactly one entry.
  m_->disc_slot_count = 0;
  calls.clear();
  launcher_write_media_cfg(m_.get());
  EXPECT_FALSE(exists(path("bin/rom.cfg")));
  EXPECT_EQ(calls, std::vector<std::string>{"one:/g/a.sfc|/b/bios.bin"});

  launcher_write_media_cfg(nullptr);
  for (const char* n : {"rom.cfg", "disc.cfg", "bios.cfg", "bin/rom.cfg", "bin/disc.cfg", "bin/bios.cfg"})
    EXPECT_FALSE(exists(path(n))) << n;
}

TEST_F(MediaFiles, RememberWritesOnlyAVerifiedImageBesideTheAppImage) {
  std::vector<uint8_t> rom = tiny_rom();
  RomDigests d = digests_of(rom);
  // A list of one digest, the ROM's own. It is in place before the image is set, so that the image
  // counts as verified.
  m_->expected_sha256 = d.sha256;
  m_->expected_sha256_count = 1;
  write_bytes(path("game.sfc"), rom);
  launcher_set_game_image(m_.get(), "game.sfc");
  ASSERT_TRUE(launcher_image_verified(m_.get()));
  LauncherSettings out{};
  m_->settings.volume = 77;
  // The test makes no direct cfg write before this point. Setting a verified image and taking the
  // settings must be enough to leave rom.cfg behind, with the bare "game.sfc" turned into a full
  // path.
  launcher_take_settings(m_.get(), &out);
  EXPECT_EQ(out.volume, 77);
  EXPECT_FALSE(exists(path("rom.cfg"))) << "nothing in the working folder";
  EXPECT_EQ(read(path("bin/rom.cfg")), path("game.sfc") + "\n");
  char exe[1024];
  // readlink adds no terminator, so one byte is held back for the zero set below.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = 0;
  // The test binary's own folder must stay untouched: with APPIMAGE set, that path decides where
  // the cfg files go.
  EXPECT_FALSE(exists(fs::path(exe).parent_path() / "rom.cfg"));

  std::vector<uint8_t> changed = rom;
  // One flipped bit gives a different digest, so the explicit remember call below must leave
  // rom.cfg naming the earlier image.
  changed[10] ^= 1;
  write_bytes(path("changed.sfc"), changed);
  launcher_set_game_image(m_.get(), "changed.sfc");
  launcher_remember_game_image(m_.get());
  EXPECT_EQ(read(path("bin/rom.cfg")), path("game.sfc") + "\n");
}

// An image whose name holds a line break is not remembered by the launcher
// either: rom.cfg and disc.cfg keep the image they named, so the next start
// never opens the file named by the path's first line.
TEST_F(MediaFiles, AnImagePathWithALineBreakIsNotRemembered) {
  const std::vector<uint8_t> rom = tiny_rom();
  write_bytes(path("game.sfc"), rom);
  write_bytes(path("new\ngame.sfc"), rom);
  write(path("bin/rom.cfg"), path("game.sfc") + "\n");
  write(path("bin/disc.cfg"), path("game.sfc") + "\n");
  launcher_set_game_image(m_.get(), path("new\ngame.sfc").c_str());
  testing::internal::CaptureStderr();
  // Both routes that write the cfg files are tried, as each has to refuse the path.
  launcher_remember_game_image(m_.get());
  launcher_write_media_cfg(m_.get());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(read(path("bin/rom.cfg")), path("game.sfc") + "\n");
  EXPECT_EQ(read(path("bin/disc.cfg")), path("game.sfc") + "\n");
  EXPECT_NE(err.find("(the image's path holds a line break); the chosen file is not remembered for the next start"),
            std::string::npos)
      << err;
}

// Fails every rename the atomic writer makes.
int failing_rename(const char*, const char*) { return -1; }

TEST_F(MediaFiles, CfgWriteFailingAtRenameKeepsTheOldFile) {
  write(path("rom.cfg"), "old\n");
  // The other calls stay real, so the temporary file is truly written and the failure comes at the
  // last step, when it should replace rom.cfg.
  AtomicFileCalls calls = *atomic_file_system_calls();
  calls.rename_call = failing_rename;
  atomic_file_calls_set(&calls);
  testing::internal::CaptureStderr();
  launcher_write_cfg_line("", "rom.cfg", "new");
  launcher_write_cfg_line("", "rom.cfg", "newer");
  const std::string err = testing::internal::GetCapturedStderr();
  // Done before the checks, because a failing ASSERT below returns at once and would leave the
  // table pointing at a dead local.
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(read(path("rom.cfg")), "old\n");
  // The failed write must also clear away its temporary file.
  EXPECT_EQ(temps_in(dir_), std::vector<std::string>{});
  // Said once, with the failed call's reason.
  const std::string line = "[Launcher] Could not write rom.cfg (";
  // Has to be an ASSERT: if nothing were found, npos + 1 in the next check would wrap to 0 and
  // search from the start.
  ASSERT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << err;
  // failing_rename sets no errno, so the words inside the brackets are not compared.
  EXPECT_NE(err.find("); the chosen file is not remembered for the next start\n"), std::string::npos) << err;
}

// An executable's folder this user cannot write (one that does not exist
// stands for it, as root writes anywhere) sends the cfg files to the
// working folder, the image's path resolved, and they are read back there.
TEST_F(MediaFiles, AnExecutableFolderTheUserCannotWriteKeepsTheCfgFilesInTheWorkingFolder) {
  setenv("APPIMAGE", path("installed/game.AppImage").c_str(), 1);
  write(path("a.sfc"), "rom");
  // The folder must exist for "sub/../a.sfc" to resolve, as the system looks up sub before
  // stepping back out of it.
  fs::create_directory(path("sub"));
  launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "sub/../a.sfc");
  launcher_write_media_cfg(m_.get());
  EXPECT_EQ(read(path("rom.cfg")), path("a.sfc") + "\n");
  EXPECT_EQ(read(path("disc.cfg")), path("a.sfc") + "\n");
  // The launcher must fall back without creating the missing folder.
  EXPECT_FALSE(exists(path("installed")));
  char out[1024];
  ASSERT_TRUE(launcher_read_saved_path("rom.cfg", out, sizeof out));
  EXPECT_EQ(std::string(out), path("a.sfc"));
}

// Wraps the C call with a default limit of 1 << 20, or 1,048,576 bytes. The reason buffer is read
// just when a caller asks for it, which here is done for imports expected to fail.
bool import(const std::string& source, const std::string& target, std::string* reason = nullptr,
            uint64_t limit = 1 << 20) {
  char why[1024];
  const bool ok = launcher_import_file_safely(source.c_str(), target.c_str(), limit, why, sizeof why);
  if (reason) *reason = why;
  return ok;
}

TEST_F(MediaFiles, SafeImport) {
  write(path("src.sav"), "new save");
  write(path("t.sav"), "old save");
  ASSERT_TRUE(import(path("src.sav"), path("t.sav")));
  EXPECT_EQ(read(path("t.sav")), "new save");
  EXPECT_EQ(read(path("t.sav.bak")), "old save");
  // A folder chain that does not exist yet.
  ASSERT_TRUE(import(path("src.sav"), path("a/b/c/t.sav")));
  EXPECT_EQ(read(path("a/b/c/t.sav")), "new save");
  // There was no earlier target, so there is nothing to back up.
  EXPECT_FALSE(exists(path("a/b/c/t.sav.bak")));
  // The temporary file a killed import left is reused, not in the way.
  write(path("t.sav.import.tmp"), "stale and longer than the save");
  write(path("src.sav"), "newer");
  EXPECT_TRUE(import(path("src.sav"), path("t.sav")));
  // The leftover was longer than these 5 bytes; reusing it without emptying it first would leave
  // its tail in the save.
  EXPECT_EQ(read(path("t.sav")), "newer");
  // The backup moves on with each import: it now holds the save just replaced, and "old save" is
  // gone.
  EXPECT_EQ(read(path("t.sav.bak")), "new save");
  EXPECT_FALSE(exists(path("t.sav.import.tmp")));
  EXPECT_FALSE(import(path("none.sav"), path("t.sav")));
  // A 600-character name is beyond the 255 bytes that common Linux file systems allow.
  std::string deep = path(std::string(600, 'x'));
  EXPECT_FALSE(import(path("src.sav"), deep));
}

// The backup's temporary file meets a full disk.
FILE* g_bak_stream = nullptr;
// fwrite is given no path, so the backup's stream is noted here, where the name is known. The real
// open comes from the system table; going through the installed one would lead back here.
FILE* noting_fopen(const char* p, const char* m) {
  FILE* f = atomic_file_system_calls()->fopen_call(p, m);
  if (std::strstr(p, ".bak.tmp-")) g_bak_stream = f;
  return f;
}
// Reports no items written with "disk full" for the noted stream and passes other writes through,
// so the new save's own temporary file succeeds and the backup alone fails.
size_t full_at_the_backup(const void* d, size_t s, size_t n, FILE* f) {
  if (f == g_bak_stream) return errno = ENOSPC, 0;
  return atomic_file_system_calls()->fwrite_call(d, s, n, f);
}
int failing_fsync(int) { return errno = EIO, -1; }

TEST_F(MediaFiles, SafeImportFaultsLeaveTheTargetAndItsBackupAloneAndSayWhy) {
  write(path("src.sav"), "x");
  fs::create_directory(path("folder_source"));
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end. Both must be
  // refused by file type before any such read.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  write(path("big.sav"), "0123456789");
  write(path("plainfile"), "");
  AtomicFileCalls full = *atomic_file_system_calls();
  full.fopen_call = noting_fopen;
  full.fwrite_call = full_at_the_backup;
  // This fails every sync, yet the expected reason names the import's temporary file. The new data
  // is therefore synced before the backup is.
  AtomicFileCalls unsynced = *atomic_file_system_calls();
  unsynced.fsync_call = failing_fsync;
  // A null calls entry means the real system calls. The reason is the expected start of the
  // message, not all of it.
  struct Case {
    std::string source, target;
    const AtomicFileCalls* calls;
    std::string reason;
  } cases[] = {
      {path("folder_source"), path("t.sav"), nullptr, path("folder_source") + ": a directory"},
      {path("fifo"), path("t.sav"), nullptr, path("fifo") + ": not a regular file"},
      {path("zero"), path("t.sav"), nullptr, path("zero") + ": not a regular file"},
      {path("big.sav"), path("t.sav"), nullptr, path("big.sav") + " holds 10 bytes, more than 4"},
      {path("src.sav"), path("t.sav"), &full,
       "the backup " + path("t.sav.bak") + " could not be written (No space left on device)"},
      {path("src.sav"), path("t.sav"), &unsynced, "writing " + path("t.sav") + ".import.tmp failed"},
      {path("src.sav"), path("plainfile/sub/t.sav"), nullptr, "the folder of " + path("plainfile/sub/t.sav")},
      {path("src.sav"), path("fifo"), nullptr, path("fifo") + ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Both files are put back each round, before the faults are installed, so damage from one case
    // cannot hide or cause a failure in the next.
    write(path("t.sav"), "keep me");
    write(path("t.sav.bak"), "older");
    atomic_file_calls_set(c.calls);
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    // The limit is 4 bytes: "x" passes, the 10 bytes of big.sav do not.
    EXPECT_FALSE(import(c.source, c.target, &reason, 4));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    atomic_file_calls_set(nullptr);
    // rfind with position 0 can match at the very start alone, which makes this a prefix test.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    EXPECT_EQ(read(path("t.sav")), "keep me");
    EXPECT_EQ(read(path("t.sav.bak")), "older");
    EXPECT_EQ(temps_in(dir_), std::vector<std::string>{});
  }
  // Using this file as a folder in a target path must not have changed or replaced it.
  EXPECT_EQ(read(path("plainfile")), "");
}

TEST(MediaPathHelpers, StemsExtensionsAndTrims) {
  char out[64];
  struct Stem {
    const char* path;
    const char* stem;
  } stems[] = {{"/x/B.Disc1.CUE", "b.disc1"}, {"C:\\g\\.hidden", ".hidden"}, {"Name", "name"}, {"", ""}};
  // Just the last extension goes, '\' separates folders as '/' does, and a leading dot starts a
  // name, not an extension. The result is the length of the stem.
  for (const Stem& s : stems) {
    EXPECT_EQ(launcher_file_stem_lower(s.path, out, sizeof out), std::strlen(s.stem));
    EXPECT_STREQ(out, s.stem);
  }
  // A stem that does not fit is cut: 4 bytes hold 3 letters and the terminator, and the stored
  // length is returned.
  EXPECT_EQ(launcher_file_stem_lower("ABCDEFGH.x", out, 4), 3u);
  EXPECT_STREQ(out, "abc");
  // The dot in the folder a.b is left alone, case is kept and '\' becomes '/'.
  EXPECT_EQ(launcher_path_without_extension("C:\\a.b\\Game.sfc", out, sizeof out), 11u);
  EXPECT_STREQ(out, "C:/a.b/Game");
  EXPECT_EQ(launcher_path_without_extension("/d/.cfg", out, sizeof out), 7u);
  // Unlike the stem, a path that does not fit is refused: 8 letters need 9 bytes. The result 0
  // also stands for an empty path.
  EXPECT_EQ(launcher_path_without_extension("abcdefgh", out, 8), 0u);
  EXPECT_EQ(launcher_path_without_extension("", out, sizeof out), 0u);
  launcher_copy_trimmed(out, sizeof out, " \t a b \t");
  EXPECT_STREQ(out, "a b");
  // Blanks are dropped before the text is cut, so the two usable bytes go to letters.
  launcher_copy_trimmed(out, 3, "  abcdef");
  EXPECT_STREQ(out, "ab");
  launcher_copy_trimmed(out, sizeof out, nullptr);
  EXPECT_STREQ(out, "");
}

TEST_F(MediaFiles, WholeFilesSizesAndCopies) {
  write(path("a"), "hello");
  write(path("e"), "");
  uint8_t* data = nullptr;
  size_t size = 9;
  ASSERT_TRUE(launcher_read_whole_file(path("a").c_str(), &data, &size));
  EXPECT_EQ(std::string((char*)data, size), "hello");
  // The buffer belongs to the caller and is released with free, also after reading an empty file.
  std::free(data);
  ASSERT_TRUE(launcher_read_whole_file(path("e").c_str(), &data, &size));
  EXPECT_EQ(size, 0u);
  std::free(data);
  EXPECT_FALSE(launcher_read_whole_file(path("none").c_str(), &data, &size));
  // data still held the pointer freed above, so null shows that the failing call cleared it and a
  // later free does no harm.
  EXPECT_EQ(data, nullptr);
  // Why, for the patch and password messages; FIFOs and folders are among
  // the not-regular-files test's cases.
  const struct {
    std::string path;
    const char* why;
  } refusals[] = {{path("none"), "No such file or directory"}, {"", "no file"}, {path("a") + "/x", "Not a directory"}};
  // The empty path gets the launcher's own wording; the other two get the system's error text.
  for (const auto& r : refusals) {
    const char* why = nullptr;
    EXPECT_FALSE(launcher_read_user_file(r.path.c_str(), &data, &size, &why)) << r.path;
    EXPECT_STREQ(why, r.why) << r.path;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  const char* why = nullptr;
  ASSERT_TRUE(launcher_read_user_file(path("a").c_str(), &data, &size, &why));
  // Success sets an empty string, not null, so why can be printed either way.
  EXPECT_STREQ(why, "");
  std::free(data);
  EXPECT_EQ(launcher_file_size(path("a").c_str()), 5);
  EXPECT_EQ(launcher_file_size(""), -1);
  EXPECT_EQ(launcher_file_size(path("none").c_str()), -1);
  // What is not a regular file has no size, and is never waited on.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  // "." is the test folder itself, standing for a directory.
  for (const char* odd : {"fifo", "zero", "."}) EXPECT_EQ(launcher_file_size(path(odd).c_str()), -1) << odd;
  EXPECT_TRUE(launcher_copy_file(path("a").c_str(), path("b").c_str()));
  EXPECT_EQ(read(path("b")), "hello");
  EXPECT_FALSE(launcher_copy_file(path("none").c_str(), path("c").c_str()));
  EXPECT_TRUE(launcher_file_readable(path("a").c_str()));
  // /dev/zero can be opened and read, but readable here means a regular file.
  for (const char* odd : {"fifo", "zero", "."}) EXPECT_FALSE(launcher_file_readable(path(odd).c_str())) << odd;
  EXPECT_FALSE(launcher_path_readable(""));
  EXPECT_TRUE(launcher_is_directory(dir_.c_str()));
  EXPECT_FALSE(launcher_is_directory(path("a").c_str()));
}

}  // namespace
