#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/base/declined_folder_note.h"
#include "host/base/game_descriptor.h"
#include "host/base/host_paths.h"
#include "runtime/file/user_folder.h"
#include "host_test_util.h"
#include "small_filesystem.h"
#include "tests/support/full_disk.h"

namespace {

using Paths = HostTempDir;

bool other_user_of_group(gid_t gid) {
  bool other = false;
  setpwent();
  while (const struct passwd* pw = getpwent())
    if (pw->pw_gid == gid && pw->pw_uid != geteuid()) other = true;
  endpwent();
  return other;
}

// The environment variables a test sets, put back as they were.
class SavedEnv {
 public:
  explicit SavedEnv(std::vector<const char*> names) {
    for (const char* n : names) {
      const char* v = getenv(n);
      saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~SavedEnv() {
    for (const auto& [n, v] : saved_)
      if (v)
        setenv(n, v->c_str(), 1);
      else
        unsetenv(n);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(Paths, AppImageMovesTheExecutableDirectory) {
  char buf[1024];
  exe_dir(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), dir_ + "/");
  ASSERT_TRUE(path_in_exe_dir("rom.cfg", buf, sizeof buf));
  EXPECT_EQ(std::string(buf), dir_ + "/rom.cfg");
  // The real executable is still found through /proc.
  ASSERT_TRUE(path_in_real_exe_dir("x", buf, sizeof buf));
  EXPECT_NE(std::string(buf), dir_ + "/x");
  // Too small a buffer fails instead of cutting.
  char small[8];
  EXPECT_FALSE(path_in_exe_dir("rom.cfg", small, sizeof small));
  EXPECT_FALSE(exe_path(small, sizeof small, true));
}

TEST_F(Paths, ExeName) {
  const char* cases[][2] = {{"/opt/game.EXE", "game"}, {"/opt/.exe", ".exe"}, {"/opt/run.exe", "run"},
                            {"/opt/vornhollow", "vornhollow"}};
  for (const auto& c : cases) {
    setenv("APPIMAGE", c[0], 1);
    char buf[64];
    ASSERT_TRUE(exe_name(buf, sizeof buf));
    EXPECT_STREQ(buf, c[1]) << c[0];
  }
}

TEST_F(Paths, AbsolutePath) {
  char buf[1024];
  ASSERT_TRUE(absolute_path("/a/b", buf, sizeof buf));
  EXPECT_STREQ(buf, "/a/b");
  ASSERT_TRUE(absolute_path("img.sfc", buf, sizeof buf));
  EXPECT_EQ(std::string(buf), dir_ + "/img.sfc");
  EXPECT_FALSE(absolute_path("", buf, sizeof buf));
  EXPECT_FALSE(absolute_path(nullptr, buf, sizeof buf));
  char small[4];
  EXPECT_FALSE(absolute_path("img.sfc", small, sizeof small));
  // The root folder gives no doubled separator.
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_TRUE(absolute_path("rom.cfg", buf, sizeof buf));
  EXPECT_STREQ(buf, "/rom.cfg");
}

TEST_F(Paths, EnvironmentLookupOrder) {
  GameDescriptor d{};
  d.env_prefix = "VHLW";
  host_descriptor_install(&d);
  setenv("QUILLON_OSD_FPS", "", 1);
  setenv("VHLW_OSD_FPS", "1", 1);
  EXPECT_STREQ(host_env("OSD_FPS"), "1");
  setenv("QUILLON_OSD_FPS", "7", 1);
  EXPECT_STREQ(host_env("OSD_FPS"), "7");
  unsetenv("QUILLON_OSD_FPS");
  unsetenv("VHLW_OSD_FPS");
  EXPECT_EQ(host_env("OSD_FPS"), nullptr);
  host_descriptor_install(nullptr);
}

TEST_F(Paths, AnchorChangesIntoAWritableExecutableDirectory) {
  mkdir(path("bin").c_str(), 0755);
  setenv("APPIMAGE", path("bin/game.AppImage").c_str(), 1);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(anchor_to_exe_dir());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[Launcher] Config/saves anchored to '" + dir_ + "/bin/'."), std::string::npos) << out;
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir_ + "/bin");
  EXPECT_FALSE(exists(path("bin/.quillon_write_probe")));
}

// Something already named like the probe: a link to a file of the user's
// and a FIFO. The probe writes a file of its own, so the linked file keeps
// its bytes, the FIFO is never opened (which would wait for a reader), and
// either stays where it is, alone in the folder.
TEST_F(Paths, AnchorLeavesWhatIsNamedLikeTheProbeAlone) {
  struct Case {
    const char* what;
    mode_t type;
    int (*make)(const char* target, const char* name);
  };
  const Case cases[] = {
      {"link", S_IFLNK, [](const char* target, const char* name) { return symlink(target, name); }},
      {"fifo", S_IFIFO, [](const char*, const char* name) { return mkfifo(name, 0644); }},
  };
  mkdir(path("bin").c_str(), 0755);
  const std::string probe = path("bin/.quillon_write_probe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(path("precious.txt"), "keep me");
    std::remove(probe.c_str());
    ASSERT_EQ(c.make(path("precious.txt").c_str(), probe.c_str()), 0);
    setenv("APPIMAGE", path("bin/game.AppImage").c_str(), 1);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      alarm(10);  // a probe that waits on the FIFO fails instead of hanging
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      _exit(anchor_to_exe_dir() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the probe did not return: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st;
    ASSERT_EQ(lstat(probe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    EXPECT_EQ(read(path("precious.txt")), "keep me");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(path("bin"))) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{".quillon_write_probe"});
  }
}

TEST_F(Paths, AnchorRefusesADirectoryItCannotWrite) {
  // A directory that does not exist cannot take the probe either; it also
  // works when the tests run as root, who writes into read-only directories.
  setenv("APPIMAGE", path("missing/game.AppImage").c_str(), 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(anchor_to_exe_dir());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[Launcher] Executable directory '" + dir_ + "/missing/' is not writable.\n");
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir_);
  // A relative executable directory is never used, silently.
  setenv("APPIMAGE", "game.AppImage", 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(anchor_to_exe_dir());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A user's file goes beside the executable only when the user can write
// there, else into the working folder; a folder that does not exist stands
// for one the user cannot write (root writes into read-only ones).
TEST_F(Paths, UserFilesGoBesideAWritableExecutableElseIntoTheWorkingFolder) {
  mkdir(path("bin").c_str(), 0755);
  char buf[1024];
  setenv("APPIMAGE", path("bin/game.AppImage").c_str(), 1);
  ASSERT_TRUE(user_file_path("rom.cfg", buf, sizeof buf));
  EXPECT_EQ(std::string(buf), dir_ + "/bin/rom.cfg");
  EXPECT_TRUE(folder_writable(path("bin").c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(path("bin"))) << "the probe is gone";
  setenv("APPIMAGE", path("installed/game.AppImage").c_str(), 1);
  EXPECT_FALSE(folder_writable(path("installed").c_str()));
  ASSERT_TRUE(user_file_path("rom.cfg", buf, sizeof buf));
  EXPECT_EQ(std::string(buf), dir_ + "/rom.cfg");
  char small[8];
  EXPECT_FALSE(user_file_path("rom.cfg", small, sizeof small));
}

// A folder is this user's working folder only when the user can write it,
// owns it, and others cannot write it; and none of the user's files in it
// belong to another user. (Ownership cases need root to give a folder away.)
TEST_F(Paths, TheWorkingFolderIsOnlyAFolderOfTheUsersOwn) {
  struct Case {
    const char* name;
    mode_t mode;
    bool given_away;
    const char* foreign_file;
    const char* unfit;
  };
  const Case cases[] = {
      {"own", 0755, false, nullptr, nullptr},
      {"group", 0775, false, nullptr, nullptr},
      {"open", 0777, false, nullptr, "is writable by every user"},
      {"sticky", 01777, false, nullptr, "is writable by every user"},
      {"theirs", 0755, true, nullptr, "belongs to another user"},
      {"holds", 0755, false, "rom.cfg", "holds rom.cfg of another user"},
      // Group 65534's own users (the system's unprivileged ones) are others.
      {"shared_group", 02775, false, nullptr, "is writable by a group that holds other users"},
      {"holds_saves", 0755, false, "saves", "holds saves of another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.given_away || c.foreign_file) && geteuid() != 0) continue;
    const std::string d = path(c.name);
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    ASSERT_EQ(chmod(d.c_str(), c.mode), 0);
    if (c.foreign_file) {
      write(d + "/" + c.foreign_file, "x");
      ASSERT_EQ(chown((d + "/" + c.foreign_file).c_str(), 65534, 65534), 0);
    }
    if (c.given_away) {
      ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
    }
    if (std::string(c.name) == "shared_group") {
      if (geteuid() != 0 || !getgrgid(65534) || !other_user_of_group(65534)) continue;
      ASSERT_EQ(chown(d.c_str(), geteuid(), 65534), 0);
      ASSERT_EQ(chmod(d.c_str(), c.mode), 0);
    }
    // An old time, which a probe file made and removed there would change.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, d.c_str(), old, 0), 0);
    const char* unfit = working_folder_unfit(d.c_str());
    EXPECT_EQ(unfit ? std::string(unfit) : "(fit)", c.unfit ? c.unfit : "(fit)");
    // A folder declined by its owner or mode is declined before any probe.
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    const bool by_owner_or_mode = c.unfit && !c.foreign_file;
    if (by_owner_or_mode) {
      EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec) << "a probe file was made in the declined folder";
    }
  }
  // An unfit executable folder is not anchored to, and the user's files go
  // to the working folder instead.
  setenv("APPIMAGE", path("open/game.AppImage").c_str(), 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(anchor_to_exe_dir());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Launcher] Executable directory '" + dir_ + "/open/' is writable by every user.\n");
  char buf[1024];
  ASSERT_TRUE(user_file_path("rom.cfg", buf, sizeof buf));
  EXPECT_EQ(std::string(buf), dir_ + "/rom.cfg");
}

// A folder the rule declines for whose it is, holding the user's own
// settings or saves (an older release kept them there): the start names
// them, why they are not used and how to take them, after the line of
// where the files go; once the folder is the user's alone, nothing. A
// declined folder without the user's files, or one not declined, gets no
// line. The executable's folder alike.
TEST_F(Paths, ADeclinedFolderHoldingTheUsersFilesIsNamedWithTheWayToTakeThem) {
  SavedEnv env({"XDG_DATA_HOME", "APPIMAGE"});
  const std::string data = path("xdg/quillon");
  setenv("XDG_DATA_HOME", path("xdg").c_str(), 1);
  struct Case {
    const char* name;
    mode_t mode;
    bool given_away;           // the folder is uid 65534's
    const char* foreign_file;  // a file of uid 65534's in it
    std::vector<std::string> own;
    std::string why, remedy;  // why "": no line
  } cases[] = {
      {"open", 0777, false, nullptr, {"config.ini", "saves"}, "is writable by every user",
       "make the folder yours alone (chmod go-w '" + path("open") + "') or move them to '" + data + "'"},
      {"holds", 0755, false, "rom.cfg", {"config.ini"}, "holds rom.cfg of another user",
       "move rom.cfg, which is another user's, out of the folder, or move them to '" + data + "'"},
      {"given", 0777, true, nullptr, {"keybinds.ini"}, "belongs to another user", "move them to '" + data + "'"},
      {"open_empty", 0777, false, nullptr, {}, "", ""},
      {"others_only", 0777, false, "config.ini", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.given_away || c.foreign_file) && geteuid() != 0) continue;
    const std::string d = path(c.name);
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    for (const std::string& f : c.own) {
      if (f == "saves")
        ASSERT_EQ(mkdir((d + "/saves").c_str(), 0755), 0);
      else
        write(d + "/" + f, "x");
    }
    if (c.foreign_file) {
      write(d + "/" + c.foreign_file, "x");
      ASSERT_EQ(chown((d + "/" + c.foreign_file).c_str(), 65534, 65534), 0);
    }
    if (c.given_away) {
      ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(d.c_str(), c.mode), 0);
    ASSERT_EQ(chdir(d.c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settle_in_writable_folder(nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    std::string files;
    for (const std::string& f : c.own) files += (files.empty() ? "" : ", ") + f;
    const std::string note = c.why.empty() ? "" : "Your files in '" + d + "' (" + files + ") are not used: the folder " +
                                                      c.why + ". To use them, " + c.remedy + ".";
    EXPECT_EQ(std::string(declined_folder_note()), note);
    const std::string where = "[Launcher] The current directory '" + d + "' " + c.why;
    if (!note.empty()) {
      EXPECT_NE(out.find("[Launcher] " + note + "\n"), std::string::npos) << out;
      EXPECT_LT(out.find(where), out.find(note)) << out;
    }
  }
  // The user makes the folder theirs alone: the next start says nothing.
  ASSERT_EQ(chmod(path("open").c_str(), 0755), 0);
  ASSERT_EQ(chdir(path("open").c_str()), 0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(settle_in_writable_folder(nullptr));
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(declined_folder_note(), "");
  // The executable's folder declined with the user's files, the current
  // folder fit: the files are to go there.
  ASSERT_EQ(mkdir(path("exe").c_str(), 0777), 0);
  ASSERT_EQ(chmod(path("exe").c_str(), 0777), 0);
  write(path("exe/rom.cfg"), "x");
  setenv("APPIMAGE", path("exe/game.AppImage").c_str(), 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(anchor_to_exe_dir());
  EXPECT_TRUE(settle_in_writable_folder(nullptr));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(declined_folder_note()),
            "Your files in '" + path("exe") + "' (rom.cfg) are not used: the folder is writable by every user. To use "
            "them, make the folder yours alone (chmod go-w '" + path("exe") + "') or move them to '" + path("open") + "'.");
  // The settings file the run uses (--config) is used: a declined folder
  // holding it names only its other files, and none when it holds no other.
  for (const bool with_saves : {true, false}) {
    SCOPED_TRACE(with_saves);
    const std::string d = path(with_saves ? "team" : "team_alone");
    ASSERT_EQ(mkdir(d.c_str(), 0777), 0);
    ASSERT_EQ(chmod(d.c_str(), 0777), 0);
    write(d + "/config.ini", "x");
    if (with_saves) {
      ASSERT_EQ(mkdir((d + "/saves").c_str(), 0755), 0);
    }
    ASSERT_EQ(chdir(d.c_str()), 0);
    declined_folder_note_settings_file("./config.ini");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settle_in_writable_folder(nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(declined_folder_note()),
              with_saves ? "Your files in '" + d + "' (saves) are not used: the folder is writable by every user. To use "
                           "them, make the folder yours alone (chmod go-w '" + d + "') or move them to '" + data + "'."
                         : "");
  }
  declined_folder_note_settings_file(nullptr);
}

// The program and the user's files on a stick locked read-only: the folder
// is declined for writing, and the line names the files, the read-only file
// system and how to take them.
TEST_F(Paths, AReadOnlyFolderWithTheUsersFilesIsNamedWithItsReason) {
  const std::string stick = path("stick"), work = path("work");
  ASSERT_EQ(mkdir(stick.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  write(stick + "/config.ini", "x");
  ASSERT_EQ(mkdir((stick + "/saves").c_str(), 0755), 0);
  EXPECT_FULL_DISK_OK(full_disk::in_child(30, [&]() -> std::string {
    if (!full_disk::private_mounts() || mount(stick.c_str(), stick.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, stick.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return std::string(full_disk::kSkip) + "no read-only mount of the test's own";
    setenv("APPIMAGE", (stick + "/game.AppImage").c_str(), 1);
    if (chdir(work.c_str()) != 0) return "no chdir";
    testing::internal::CaptureStdout();
    const bool anchored = anchor_to_exe_dir();
    const bool settled = settle_in_writable_folder(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    if (anchored || !settled) return "settled wrong\n" + out;
    const std::string want = "Your files in '" + stick + "' (config.ini, saves) are not used: the folder is on a "
                             "read-only file system. To use them, copy them to '" + work + "'.";
    if (declined_folder_note() != want) return "the line is: " + std::string(declined_folder_note()) + "\n" + out;
    if (out.find("[Launcher] " + want + "\n") == std::string::npos) return "not said: " + out;
    return "";
  }));
}

TEST_F(Paths, ResolvedPathsHoldNoDotStepsOrLinks) {
  mkdir(path("imgs").c_str(), 0755);
  mkdir(path("imgs/tmpd").c_str(), 0755);
  write(path("t.sfc"), "rom");
  ASSERT_EQ(symlink(path("t.sfc").c_str(), path("imgs/link.sfc").c_str()), 0);
  ASSERT_EQ(chdir(path("imgs/tmpd").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"../../t.sfc", dir_ + "/t.sfc"},
      {dir_ + "/imgs/tmpd/../../t.sfc", dir_ + "/t.sfc"},
      {"../link.sfc", dir_ + "/t.sfc"},
      {"../gone/../../missing.sfc", dir_ + "/missing.sfc"},  // nothing there: folded
      {"/a/./b//c.sfc", "/a/b/c.sfc"},
  };
  for (const auto& [given, want] : cases) {
    char buf[1024];
    resolved_path(given.c_str(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf), want) << given;
  }
  // A relative name whose absolute form is longer than the buffer is kept
  // as given, folded: a remembered image is never lost to an empty line.
  const std::string long_name = std::string(1000, 'y') + ".sfc";
  char small[1024];
  resolved_path(("./" + long_name).c_str(), small, sizeof small);
  EXPECT_EQ(std::string(small), long_name);
  char buf[1024] = "x";
  resolved_path("", buf, sizeof buf);
  EXPECT_STREQ(buf, "");
}

// <the user database's home of the running user>/tail when folders may be
// made there for this user, else "".
std::string db_home_folder(const char* tail) {
  const struct passwd* pw = getpwuid(geteuid());
  char out[1024];
  if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/' || !path_join(pw->pw_dir, tail, out, sizeof out)) return "";
  return path_in_own_tree(out, nullptr, 0) ? out : "";
}

TEST_F(Paths, TheUserDataFolderFollowsXdgDataHomeElseHome) {
  const char* xdg = getenv("XDG_DATA_HOME");
  const std::string old_xdg = xdg ? xdg : "";
  const std::string old_home = getenv("HOME") ? getenv("HOME") : "";
  char buf[1024];
  setenv("XDG_DATA_HOME", "/data", 1);
  setenv("HOME", "/home/u", 1);
  ASSERT_TRUE(user_data_dir(buf, sizeof buf));
  EXPECT_STREQ(buf, "/data/quillon");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  ASSERT_TRUE(user_data_dir(buf, sizeof buf));
  EXPECT_STREQ(buf, "/home/u/.local/share/quillon");
  setenv("HOME", "/", 1);  // no doubled separator
  ASSERT_TRUE(user_data_dir(buf, sizeof buf));
  EXPECT_STREQ(buf, "/.local/share/quillon");
  unsetenv("XDG_DATA_HOME");
  // HOME not absolute or unset: ignored, and the home the user database
  // gives takes its place when it is the user's own tree.
  const std::string db = db_home_folder(".local/share/quillon");
  setenv("HOME", "home", 1);
  EXPECT_EQ(user_data_dir(buf, sizeof buf), !db.empty());
  EXPECT_EQ(std::string(buf), db);
  unsetenv("HOME");
  EXPECT_EQ(user_data_dir(buf, sizeof buf), !db.empty());
  EXPECT_EQ(std::string(buf), db);
  if (xdg) setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
  if (!old_home.empty()) setenv("HOME", old_home.c_str(), 1);
}

// A folder of the user's own on a disk with no room for a new file (no
// free inode, as on a full NTFS stick) stays the working folder, and the
// line says it is full; the probe tells that from a refusal.
TEST_F(Paths, AFullFolderOfTheUsersOwnStaysTheWorkingFolder) {
  EXPECT_FULL_DISK_OK(full_disk::run(
      path("disk"), 64 * 1024,
      [&](const std::string& disk) -> std::string {
        for (int i = 0;; ++i) {
          const int fd = open((disk + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
          if (fd < 0) {
            if (errno != ENOSPC) return std::string("filling: ") + strerror(errno);
            break;
          }
          close(fd);
        }
        if (const char* unfit = working_folder_unfit(disk.c_str())) return std::string("declined: ") + unfit;
        if (!folder_writable(disk.c_str()) || !folder_full(disk.c_str())) return "not seen as full";
        if (chdir(disk.c_str()) != 0) return "no chdir";
        testing::internal::CaptureStdout();
        const bool settled = settle_in_writable_folder(nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        char cwd[1024];
        if (!settled || !getcwd(cwd, sizeof cwd) || disk != cwd) return "left the full folder: " + out;
        const std::string want = "[Launcher] Config and saves stay in the current directory '" + disk +
                                 "'.\n[Launcher] '" + disk +
                                 "' is full (No space left on device): its files are read, and a write that finds "
                                 "no room keeps the file it would replace.\n";
        if (out != want) return "said: " + out;
        // A folder of the disk that refuses this user is still declined.
        if (chmod(disk.c_str(), 0555) != 0 || !full_disk::obey_modes()) return "could not close the disk";
        if (folder_writable(disk.c_str()) || errno != EACCES) return "a refused folder taken for a full one";
        return "";
      },
      "nr_inodes=8,mode=0755"));
}

// A disk whose blocks are taken but whose inodes are not (an empty file
// still fits, as on exFAT or ext4) is full when the free space it reports
// holds no battery save, and not when a small game's save (2 KiB) fits.
TEST_F(Paths, AFolderWithoutRoomForABatterySaveIsFullByItsFreeSpace) {
  struct Case {
    long long room;
    bool full;
  };
  for (const Case& c : {Case{0, true}, Case{4096, false}, Case{16 * 1024, false}}) {
    SCOPED_TRACE(c.room);
    EXPECT_FULL_DISK_OK(full_disk::run(
        path("disk"), 256 * 1024,
        [&](const std::string& disk) -> std::string {
          if (small_fs::fill_leaving(disk, c.room) > c.room) return "could not fill the disk";
          const int fd = open((disk + "/empty").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
          if (fd < 0) return std::string("an empty file did not fit: ") + strerror(errno);
          close(fd);
          if (folder_full(disk.c_str()) != c.full) return c.full ? "not seen as full" : "seen as full";
          if (c.full && errno != ENOSPC) return std::string("the reason is ") + strerror(errno);
          if (!folder_writable(disk.c_str())) return "not writable";
          return "";
        }));
  }
}

TEST_F(Paths, UpwardSearchForConfig) {
  mkdir(path("a").c_str(), 0755);
  mkdir(path("a/b").c_str(), 0755);
  mkdir(path("a/b/c").c_str(), 0755);
  write(path("a/config.ini"), "[General]\n");
  ASSERT_EQ(chdir(path("a/b/c").c_str()), 0);
  testing::internal::CaptureStdout();
  config_search_upward();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Found config.ini in " + dir_ + "/a\n");
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir_ + "/a");
  // The folder kept is named as the config.ini's, not as the current one.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(settle_in_writable_folder(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Launcher] Config and saves stay in '" + dir_ + "/a', where config.ini was found.\n");
  // Found in the working directory itself: silent, no change, and the
  // folder is the current one.
  testing::internal::CaptureStdout();
  config_search_upward();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(settle_in_writable_folder(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Launcher] Config and saves stay in the current directory '" + dir_ + "/a'.\n");
  // Three levels up is too far.
  remove(path("a/config.ini").c_str());
  write(path("config.ini"), "");
  ASSERT_EQ(chdir(path("a/b/c").c_str()), 0);
  config_search_upward();
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir_ + "/a/b/c");
  // A folder above that every user can write is not this user's: its
  // config.ini is passed over, and the one above it is found.
  write(path("a/b/config.ini"), "");
  write(path("a/config.ini"), "");
  ASSERT_EQ(chmod(path("a/b").c_str(), 0777), 0);
  testing::internal::CaptureStdout();
  config_search_upward();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found config.ini in " + dir_ + "/a\n");
  chmod(path("a/b").c_str(), 0755);
}

}  // namespace

namespace {

// Only absolute XDG and HOME values count, and only where the nearest part
// that exists is a folder of the running user's: a relative value (read in
// a shared folder it would land there) is ignored as unset, and another
// user's tree or a file is passed over with the part that stopped it named.
TEST_F(Paths, UserFoldersAreMadeOnlyFromAbsoluteValuesInTheUsersOwnTree) {
  SavedEnv env({"XDG_STATE_HOME", "HOME"});
  mkdir(path("home").c_str(), 0700);
  mkdir(path("theirs").c_str(), 0700);
  write(path("file"), "x");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path("theirs").c_str(), 65534, 65534), 0);
  }
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    std::string want;     // "" when no folder is left
    std::string refused;  // the first candidate passed over, "" for none
    std::string blocker;
  };
  const std::string d = dir_, home = d + "/home", home_st = d + "/home/st", file = d + "/file",
                    theirs = d + "/theirs", home_logs = d + "/home/.local/state/quillon/logs";
  // A relative or unset HOME gives way to the user database's home, which
  // the running user owns or is passed over.
  const std::string db = db_home_folder(".local/state/quillon/logs");
  std::vector<Case> cases = {
      {nullptr, "home", db, "", ""},
      {"state", "home", db, "", ""},
      {"", home.c_str(), home_logs, "", ""},
      {"state", home.c_str(), home_logs, "", ""},
      {home_st.c_str(), "home", home_st + "/quillon/logs", "", ""},
      {file.c_str(), nullptr, db, file + "/quillon/logs", file},
  };
  if (root) cases.push_back({theirs.c_str(), home.c_str(), home_logs, theirs + "/quillon/logs", theirs});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    if (c.xdg) setenv("XDG_STATE_HOME", c.xdg, 1); else unsetenv("XDG_STATE_HOME");
    if (c.home) setenv("HOME", c.home, 1); else unsetenv("HOME");
    char out[1024];
    UserFolderRefusal refused;
    const bool found = user_folder_path("XDG_STATE_HOME", ".local/state", "quillon/logs", out, sizeof out, &refused);
    EXPECT_EQ(found, !c.want.empty());
    EXPECT_EQ(std::string(out), c.want);
    EXPECT_EQ(std::string(refused.folder), c.refused);
    EXPECT_EQ(std::string(refused.blocker), c.blocker);
  }
  EXPECT_FALSE(exists(path("state"))) << "nothing is made by looking";
}

// HOME kept from another user (a run as root through su without "-"): the
// running user's own home from the user database takes its place; nothing
// is made where HOME points.
TEST_F(Paths, AHomeOfAnotherUserGivesWayToTheUsersOwnHome) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  SavedEnv env({"XDG_DATA_HOME", "HOME"});
  mkdir(path("theirs").c_str(), 0755);
  ASSERT_EQ(chown(path("theirs").c_str(), 65534, 65534), 0);
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", path("theirs").c_str(), 1);
  const struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  char buf[1024];
  char own[1024];
  ASSERT_TRUE(path_join(pw->pw_dir, ".local/share/quillon", own, sizeof own));
  ASSERT_TRUE(user_data_dir(buf, sizeof buf));
  EXPECT_STREQ(buf, own);
  EXPECT_TRUE(std::filesystem::is_empty(path("theirs")));
}

// Folder names are joined with one separator, the root folder included.
TEST_F(Paths, PathsJoinWithOneSeparator) {
  const struct {
    const char *dir, *name, *want;
  } cases[] = {{"/", "config.ini", "/config.ini"},   {"/a", "b", "/a/b"},      {"/a/", "b", "/a/b"},
               {"/", ".local/share", "/.local/share"}, {"/a", "", "/a"},       {"/a", "/b", "/a/b"}};
  for (const auto& c : cases) {
    char buf[64];
    ASSERT_TRUE(path_join(c.dir, c.name, buf, sizeof buf)) << c.dir << " " << c.name;
    EXPECT_STREQ(buf, c.want);
  }
  char small[4];
  EXPECT_FALSE(path_join("/abc", "d", small, sizeof small));
  EXPECT_STREQ(small, "");
}

}  // namespace
