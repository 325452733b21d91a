// Rewriting a file the user named: a link is written through (one to
// nothing refused), a device, a FIFO or a folder never written and never
// waited on, a read-only file left as it is, a mode kept, a missing file made
// (not in another user's folder), another user's file keeping its owner.
#include "runtime/file/user_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "tests/replay/writer_test_files.h"
#include "tests/support/full_disk.h"
#include "tests/support/fuse_fat.h"

namespace {

namespace fs = std::filesystem;

class UserFile : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_.path, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  std::string path(const char* name) const { return dir_ / name; }
  static void put(const std::string& p, const std::string& text) { spit(p, text); }
  static std::string get(const std::string& p) { return slurp(p); }
  static UserFileStatus write(const std::string& p, const std::string& text) {
    return user_file_write(p.c_str(), text.data(), text.size());
  }
  // fn's answer (true: as it should be) as an ordinary user: as this one,
  // or for root as nobody in a child, since root may write any file.
  bool as_ordinary_user(const std::function<bool()>& fn) {
    if (geteuid() != 0) return fn();
    fs::permissions(dir_.path, fs::perms::all);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
      _exit(fn() ? 0 : 1);
    }
    int st = 0;
    return waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  ScratchDir dir_;
};

TEST_F(UserFile, ARegularFileKeepsItsModeAndALinkStaysALink) {
  put(path("mine.ini"), "old\n");
  ASSERT_EQ(chmod(path("mine.ini").c_str(), 0600), 0);
  fs::create_symlink("mine.ini", path("link.ini"));
  EXPECT_EQ(user_file_check(path("link.ini").c_str()), USER_FILE_OK);
  EXPECT_EQ(write(path("link.ini"), "new\n"), USER_FILE_OK);
  EXPECT_TRUE(fs::is_symlink(path("link.ini")));
  EXPECT_EQ(get(path("mine.ini")), "new\n");
  struct stat st;
  ASSERT_EQ(stat(path("mine.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path), fs::directory_iterator()), 2);
}

TEST_F(UserFile, AMissingFileIsMade) {
  EXPECT_EQ(user_file_check(path("new.ini").c_str()), USER_FILE_OK);
  EXPECT_EQ(write(path("new.ini"), "k = v\n"), USER_FILE_OK);
  EXPECT_EQ(get(path("new.ini")), "k = v\n");
  errno = 0;
  EXPECT_EQ(user_file_check(path("gone/new.ini").c_str()), USER_FILE_SYSTEM_ERROR);
  EXPECT_STREQ(user_file_status_text(USER_FILE_SYSTEM_ERROR, errno), "No such file or directory");
}

// Nothing is written, nothing is made, and the answer comes at once (each
// write runs in a child that must come back).
// A read for a rewrite binds the rewrite to the file read: one swapped in
// between (as another user in a shared folder swaps a link and a file of
// theirs in turn) never takes the text read from the first, and a file
// made where none was read is not written over either.
TEST_F(UserFile, ARewriteGoesOnlyToTheFileItsTextWasReadFrom) {
  auto read = [](const std::string& p, std::string* text, UserFileSeen* seen) {
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    const UserFileStatus s = user_file_read_for_write(p.c_str(), 1 << 20, &bytes, &length, seen);
    if (s == USER_FILE_OK) {
      text->assign((const char*)bytes, (size_t)length);
      EXPECT_EQ(bytes[length], 0) << "the text ends in a NUL";
    }
    free(bytes);
    return s;
  };
  auto write_seen = [](const std::string& p, const std::string& text, const UserFileSeen& seen) {
    return user_file_write_seen(p.c_str(), text.data(), text.size(), nullptr, &seen);
  };
  std::string text;
  UserFileSeen seen;
  put(path("s.ini"), "[Mine]\n");
  ASSERT_EQ(read(path("s.ini"), &text, &seen), USER_FILE_OK);
  EXPECT_EQ(text, "[Mine]\n");
  put(path("theirs"), "[Theirs]\n");
  ASSERT_EQ(rename(path("theirs").c_str(), path("s.ini").c_str()), 0);
  EXPECT_EQ(write_seen(path("s.ini"), text + "[KeyMap]\n", seen), USER_FILE_REPLACED);
  EXPECT_EQ(get(path("s.ini")), "[Theirs]\n");
  // The same file, still there, takes it.
  ASSERT_EQ(read(path("s.ini"), &text, &seen), USER_FILE_OK);
  EXPECT_EQ(write_seen(path("s.ini"), text + "[KeyMap]\n", seen), USER_FILE_OK);
  EXPECT_EQ(get(path("s.ini")), "[Theirs]\n[KeyMap]\n");
  // None there when read, one there when written.
  errno = 0;
  EXPECT_EQ(read(path("new.ini"), &text, &seen), USER_FILE_SYSTEM_ERROR);
  EXPECT_EQ(errno, ENOENT);
  put(path("new.ini"), "[Theirs]\n");
  EXPECT_EQ(write_seen(path("new.ini"), "[KeyMap]\n", seen), USER_FILE_REPLACED);
  EXPECT_EQ(get(path("new.ini")), "[Theirs]\n");
  // A link of the user's own is read through, as it is written through.
  ASSERT_EQ(symlink(path("s.ini").c_str(), path("link.ini").c_str()), 0);
  ASSERT_EQ(read(path("link.ini"), &text, &seen), USER_FILE_OK);
  EXPECT_EQ(text, "[Theirs]\n[KeyMap]\n");
  // A folder or a FIFO is refused as a write refuses it, without waiting.
  EXPECT_EQ(read(dir_.path, &text, &seen), USER_FILE_DIRECTORY);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(read(path("fifo"), &text, &seen), USER_FILE_NOT_REGULAR);
}

TEST_F(UserFile, WhatIsNoFileToRewriteIsRefusedAsItIs) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  fs::create_symlink("nothing.ini", path("dangling"));
  struct Case {
    const char* name;
    UserFileStatus status;
    const char* text;
  } cases[] = {{"fifo", USER_FILE_NOT_REGULAR, "not a regular file"},
               {"folder", USER_FILE_DIRECTORY, "a directory"},
               {"dangling", USER_FILE_DANGLING_LINK, "a link to a missing file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      _exit(write(path(c.name), "x\n") == c.status && user_file_check(path(c.name).c_str()) == c.status ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_STREQ(user_file_status_text(c.status, 0), c.text);
  }
  EXPECT_EQ(fs::status(path("fifo")).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(path("dangling")));
  EXPECT_FALSE(fs::exists(path("nothing.ini")));
}

// A device of the test's own (root only may make one): never replaced.
TEST_F(UserFile, ACharacterDeviceIsNeverReplaced) {
  if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod not permitted";
  EXPECT_EQ(write(path("null"), "x\n"), USER_FILE_NOT_REGULAR);
  struct stat st;
  ASSERT_EQ(lstat(path("null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// By its mode, for an ordinary user: not replaced although the folder would
// take a new file.
TEST_F(UserFile, AReadOnlyFileIsNotReplaced) {
  put(path("ro.ini"), "old\n");
  ASSERT_EQ(chmod(path("ro.ini").c_str(), 0444), 0);
  EXPECT_TRUE(as_ordinary_user([&] {
    return user_file_check(path("ro.ini").c_str()) == USER_FILE_READ_ONLY &&
           write(path("ro.ini"), "new\n") == USER_FILE_READ_ONLY;
  }));
  EXPECT_STREQ(user_file_status_text(USER_FILE_READ_ONLY, 0), "the file is read-only");
  EXPECT_EQ(get(path("ro.ini")), "old\n");
}

// Another user's file or folder, as root meets a user's (sudo with --config
// naming the user's file) and one user another's left open to writing: a
// file is rewritten in place, keeping its owner and mode; a missing file is
// not made in a folder of another user's; a file whose mode lets only its
// owner write it is refused for that. The writer runs in a child as the
// case's user; the file and its folder belong to the other one.
TEST_F(UserFile, AnotherUsersFileKeepsItsOwnerAndNothingIsMadeInTheirFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "files of two users need root";
  constexpr uid_t kNobody = 65534;
  fs::permissions(dir_.path, fs::perms::all);
  struct Case {
    const char* what;
    uid_t writer, owner;
    mode_t folder_mode, file_mode;  // file_mode 0: the file is missing
    UserFileStatus status;
    const char* text;
  } cases[] = {
      {"root over a user's file", 0, kNobody, 0755, 0640, USER_FILE_OK, ""},
      {"a user over another's open file", kNobody, 0, 0777, 0666, USER_FILE_OK, ""},
      {"root making a file in a user's folder", 0, kNobody, 0755, 0, USER_FILE_OTHER_FOLDER,
       "its folder belongs to another user; a new file is made only in a folder of your own"},
      {"a user making a file in a folder open to all", kNobody, 0, 0777, 0, USER_FILE_SHARED_FOLDER,
       "its folder is open to every user; a new file is made only in a folder of your own"},
      {"a user making a file in a shared sticky folder (/tmp)", kNobody, 0, 01777, 0, USER_FILE_SHARED_FOLDER,
       "its folder is open to every user; a new file is made only in a folder of your own"},
      {"a user over a file only its owner may write", kNobody, 0, 0777, 0644, USER_FILE_OTHER_OWNER,
       "the file belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = path("f"), file = folder + "/c.ini";
    fs::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    if (c.file_mode) {
      put(file, "old\n");
      ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
    }
    ASSERT_EQ(chown(folder.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      if (c.writer && (setresgid(c.writer, c.writer, c.writer) != 0 || setresuid(c.writer, c.writer, c.writer) != 0))
        _exit(2);
      _exit(user_file_check(file.c_str()) == c.status && write(file, "new\n") == c.status ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_STREQ(user_file_status_text(c.status, 0), c.text);
    // Nothing else is in the folder: no temporary file, no file made.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.file_mode ? 1 : 0);
    if (!c.file_mode) continue;
    struct stat now;
    ASSERT_EQ(stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, c.owner);
    EXPECT_EQ(now.st_gid, c.owner);
    EXPECT_EQ(now.st_mode & 07777, c.file_mode);
    EXPECT_EQ(get(file), c.status == USER_FILE_OK ? "new\n" : "old\n");
  }
}

// A folder that takes no new file: the writable file itself takes the text.
TEST_F(UserFile, AFolderWithoutRoomForATemporaryIsWrittenInPlace) {
  fs::create_directory(path("locked"));
  put(path("locked/c.ini"), "old text\n");
  ASSERT_EQ(chmod(path("locked/c.ini").c_str(), 0666), 0);
  ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
  EXPECT_TRUE(as_ordinary_user([&] { return write(path("locked/c.ini"), "new\n") == USER_FILE_OK; }));
  EXPECT_EQ(get(path("locked/c.ini")), "new\n");
  ASSERT_EQ(chmod(path("locked").c_str(), 0755), 0);
}

// In place on a full disk: the file is either as it was or wholly the new
// text, never cut; a text that needs more room than is left is refused
// with the disk's reason before any old byte is touched.
TEST_F(UserFile, InPlaceOnAFullDiskTheFileIsWholeOrWhollyNew) {
  std::string old;
  for (int i = 0; old.size() < 4090; ++i) old += "key" + std::to_string(i) + " = value\n";
  old.resize(4090);
  old.back() = '\n';
  struct Case {
    std::string text;
    bool fits;
  } cases[] = {
      {old + std::string(8192, 'x') + "\n", false},  // past the room left
      {old.substr(0, 4000) + "\n", true},           // shorter: no new room needed
      {old, true},                                   // the same length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_FULL_DISK_OK(full_disk::run(path("disk"), 64 * 1024, [&](const std::string& disk) -> std::string {
      const std::string folder = disk + "/locked", file = folder + "/c.ini";
      mkdir(folder.c_str(), 0755);
      put(file, old);
      if (get(file) != old) return "the fixture's file was not written";
      if (!full_disk::fill(disk)) return "the disk did not fill";
      if (chmod(file.c_str(), 0666) != 0 || chmod(folder.c_str(), 0555) != 0 || !full_disk::obey_modes())
        return "the folder could not be closed to new files";
      errno = 0;
      const UserFileStatus status = write(file, c.text);
      const int err = errno;
      const std::string now = get(file);
      if (c.fits) {
        if (status != USER_FILE_OK) return std::string("refused: ") + strerror(err);
        if (now != c.text) return "the file is not the new text (" + std::to_string(now.size()) + " bytes)";
      } else {
        if (status != USER_FILE_SYSTEM_ERROR || err != ENOSPC)
          return std::string("not refused for the disk: ") + user_file_status_text(status, err);
        if (now != old) return "the old file was touched (" + std::to_string(now.size()) + " bytes)";
      }
      return "";
    }));
  }
}

}  // namespace

namespace {

int g_mode_errno;
int refuse_mode(int, mode_t) { return errno = g_mode_errno, -1; }

}  // namespace

// A disk that keeps no file modes (FAT through FUSE) refuses fchmod; the
// write goes on with the mode the disk gives. Any other refusal stops it.
TEST_F(UserFile, ADiskWithoutModesStillTakesTheWrite) {
  struct Case {
    int err;
    bool written;
  } cases[] = {{ENOSYS, true}, {EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}};
  AtomicFileCalls calls = {};
  calls.fchmod_call = refuse_mode;
  for (const Case& c : cases) {
    SCOPED_TRACE(strerror(c.err));
    put(path("c.ini"), "old\n");
    g_mode_errno = c.err;
    atomic_file_calls_set(&calls);
    errno = 0;
    const UserFileStatus status = write(path("c.ini"), "new\n");
    const int err = errno;
    atomic_file_calls_set(nullptr);
    if (c.written) {
      EXPECT_EQ(status, USER_FILE_OK) << strerror(err);
      EXPECT_EQ(get(path("c.ini")), "new\n");
    } else {
      EXPECT_EQ(status, USER_FILE_SYSTEM_ERROR);
      EXPECT_EQ(err, c.err);
      EXPECT_EQ(get(path("c.ini")), "old\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path), fs::directory_iterator()), 1);
  }
}

// The same on a FAT stick of the test's own, whose FUSE driver answers
// fchmod with ENOSYS: a file there is rewritten.
TEST_F(UserFile, AFileOnAFatStickIsRewritten) {
  EXPECT_FULL_DISK_OK(fuse_fat::run(path("stick.img"), path("stick"), [&](const std::string& stick) -> std::string {
    const std::string file = stick + "/config.ini";
    if (write(file, "old\n") != USER_FILE_OK || get(file) != "old\n") return "the first write failed";
    errno = 0;
    const UserFileStatus status = write(file, "new\n");
    if (status != USER_FILE_OK) return std::string("refused: ") + user_file_status_text(status, errno);
    if (get(file) != "new\n") return "the file is not the new text";
    return "";
  }));
}

namespace {

namespace fs = std::filesystem;

// status as uid would get it, checked and written, from a child; 100 when
// the check and the write disagree, 101 when uid could not be taken, 103
// when a read for the rewrite goes through a link the write refuses.
int status_as(uid_t uid, const std::string& file, const std::string& text, const std::string& cwd = "/") {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    if (chdir(cwd.c_str()) != 0) _exit(102);
    if (uid && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)) _exit(101);
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    const UserFileStatus read = user_file_read_for_write(file.c_str(), 1 << 20, &bytes, &length, nullptr);
    free(bytes);
    const UserFileStatus check = user_file_check(file.c_str());
    const bool link_refused =
        check == USER_FILE_FOREIGN_LINK || check == USER_FILE_ESCAPING_LINK || check == USER_FILE_SHARED_LINK;
    if (link_refused && read != check) _exit(103);
    const UserFileStatus wrote = user_file_write(file.c_str(), text.data(), text.size());
    _exit(check == wrote ? (int)wrote : 100);
  }
  int st = 0;
  return waitpid(pid, &st, 0) == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Whether a user other than uid has the group gid as its own, so that a
// folder of that group is one other users can write.
bool group_has_user_besides(gid_t gid, uid_t uid) {
  bool found = false;
  setpwent();
  for (const struct passwd* pw; !found && (pw = getpwent()) != nullptr;) found = pw->pw_gid == gid && pw->pw_uid != uid;
  endpwent();
  return found;
}

}  // namespace

// Root started through sudo over a user's folder, and a user in folders
// others can write: a link is followed only when the runner made it, or
// (outside a shared folder) when the folder's owner made it to a file of
// that owner's; what a refused link names is untouched and no file is made
// behind it.
TEST(UserFileLinks, ALinkIsFollowedOnlyByItsOwnersRules) {
  if (geteuid() != 0) GTEST_SKIP() << "files of three users need root";
  constexpr uid_t kUser = 65534, kThird = 65533;
  constexpr gid_t kTeam = 65534;  // nogroup, which other users have as theirs
  ScratchDir scratch;
  const std::string base = scratch.path;
  ASSERT_EQ(chmod(base.c_str(), 0755), 0);
  auto folder = [&](const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    const std::string dir = base + "/" + name;
    EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
    EXPECT_EQ(chown(dir.c_str(), uid, gid), 0);
    EXPECT_EQ(chmod(dir.c_str(), mode), 0);
    return dir;
  };
  auto file = [&](const std::string& p, uid_t uid, mode_t mode, const std::string& text) {
    spit(p, text);
    EXPECT_EQ(chown(p.c_str(), uid, uid), 0);
    EXPECT_EQ(chmod(p.c_str(), mode), 0);
  };
  auto link = [&](const std::string& to, const std::string& at, uid_t uid) {
    EXPECT_EQ(symlink(to.c_str(), at.c_str()), 0);
    EXPECT_EQ(lchown(at.c_str(), uid, uid), 0);
  };
  const std::string user = folder("user", kUser, kUser, 0755), third = folder("third", kThird, kThird, 0755);
  const std::string roots = folder("roots", 0, 0, 0755), sticky = folder("tmp", 0, 0, 01777);
  const std::string open = folder("open", 0, 0, 0777), team = folder("team", kUser, kTeam, 02775);
  file(base + "/root.secret", 0, 0600, "root\n");
  file(third + "/notes", kThird, 0600, "third\n");
  file(user + "/notes", kUser, 0644, "notes\n");
  file(user + "/settings.ini", kUser, 0644, "[KeyMap]\n");
  const bool team_shared = group_has_user_besides(kTeam, kUser);

  link(base + "/root.secret", user + "/a.ini", kUser);  // 1a
  // 1b: the user's real file swapped for a link while root's run is open.
  file(user + "/b.ini", kUser, 0644, "[KeyMap]\n");
  ASSERT_EQ(status_as(0, user + "/b.ini", "[KeyMap]\nFullscreen = F7\n"), USER_FILE_OK);
  link(third + "/notes", user + "/b.swap", kUser);
  ASSERT_EQ(rename((user + "/b.swap").c_str(), (user + "/b.ini").c_str()), 0);
  link(roots, user + "/sub", kUser);                   // 1c
  link(base + "/root.secret", user + "/f.ini", kThird);  // a third user's link in the user's folder
  link(user + "/settings.ini", user + "/own.ini", kUser);
  link(user + "/notes", sticky + "/x.ini", kThird);
  link(user + "/notes", open + "/x.ini", kThird);
  link(user + "/notes", team + "/x.ini", kThird);
  link(user + "/settings.ini", sticky + "/mine.ini", kUser);

  struct Case {
    const char* what;
    uid_t writer;
    std::string path;
    int status;
  } cases[] = {
      {"root through the user's link to root's file", 0, user + "/a.ini", USER_FILE_ESCAPING_LINK},
      {"root through the user's file swapped for a link to a third user's", 0, user + "/b.ini",
       USER_FILE_ESCAPING_LINK},
      {"root making a file through the user's link to root's folder", 0, user + "/sub/new.ini",
       USER_FILE_ESCAPING_LINK},
      {"root through a third user's link in the user's folder", 0, user + "/f.ini", USER_FILE_FOREIGN_LINK},
      {"root through the user's link to the user's own file", 0, "user/own.ini", USER_FILE_OK},
      {"root through the user's link to root's file, named from the folder", 0, "a.ini", USER_FILE_ESCAPING_LINK},
      {"a user through another's link in a sticky folder open to all", kUser, sticky + "/x.ini",
       USER_FILE_SHARED_LINK},
      {"a user through another's link in a folder open to all", kUser, open + "/x.ini", USER_FILE_SHARED_LINK},
      {"a user through the user's own link in a sticky folder", kUser, sticky + "/mine.ini", USER_FILE_OK},
      {"a user through another's link in a team folder", kUser, team + "/x.ini",
       team_shared ? USER_FILE_SHARED_LINK : USER_FILE_OK},
      {"a user making a file in a team folder", kUser, team + "/new.ini",
       team_shared ? USER_FILE_GROUP_FOLDER : USER_FILE_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!team_shared && c.path.rfind(team, 0) == 0) {
      std::printf("skipped: no user but %u has group %u as its own\n", (unsigned)kUser, (unsigned)kTeam);
      continue;
    }
    // A relative path is named from the scratch folder, "a.ini" from the user's.
    const std::string cwd = c.path[0] == '/' ? "/" : c.path == "a.ini" ? user : base;
    EXPECT_EQ(status_as(c.writer, c.path, "[KeyMap]\nFullscreen = F5\n", cwd), c.status);
  }
  // What the refused links name is as it was; nothing was made behind them.
  EXPECT_EQ(slurp(base + "/root.secret"), "root\n");
  EXPECT_EQ(slurp(third + "/notes"), "third\n");
  EXPECT_EQ(slurp(user + "/notes"), "notes\n");
  EXPECT_TRUE(fs::is_empty(roots));
  EXPECT_FALSE(fs::exists(team + "/new.ini"));
  // The followed ones were written through, the file keeping its owner.
  EXPECT_EQ(slurp(user + "/settings.ini"), "[KeyMap]\nFullscreen = F5\n");
  struct stat st;
  ASSERT_EQ(stat((user + "/settings.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kUser);
  // Each refusal says which case it is.
  for (UserFileStatus s : {USER_FILE_ESCAPING_LINK, USER_FILE_FOREIGN_LINK, USER_FILE_SHARED_LINK,
                           USER_FILE_GROUP_FOLDER, USER_FILE_REPLACED})
    EXPECT_EQ(std::string(user_file_status_text(s, 0)).find("No such"), std::string::npos) << s;
}
