// A settings file of another user's through the launcher, in both programs:
// root started as sudo starts it (root's HOME, SUDO_USER) with --config
// naming a user's file from the user's folder, and one user naming another
// user's file left open to writing. A hotkey changed and the window resized
// rewrite the file in place, its owner and mode kept; nothing is made in
// the owner's folder (the window size goes to the runner's working folder);
// and the owner's next start keeps its folder and can save. A file another
// user left only its owner may write is refused with that reason. On a
// private Xvfb screen; becoming other users needs root.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;
constexpr uid_t kSecond = 65533;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class OtherUsersSettingsE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "becoming other users needs root";
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // The executable's folder (APPIMAGE) is root's: the runs keep nothing
    // beside the build's executables.
    fs::create_directory(path("exe"));
  }
  // A folder of uid's with that mode.
  void folder_of(const std::string& dir, uid_t uid, mode_t mode) {
    fs::create_directories(dir);
    ASSERT_EQ(chown(dir.c_str(), uid, uid), 0);
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
  }
  // exe with args in cwd as uid (root as sudo leaves it: its own HOME and
  // the user's name in SUDO_USER), HOME home; the output goes to files
  // outside every user's folder.
  ChildResult run(uid_t uid, const std::string& cwd, const std::string& home, const std::string& exe,
                  const std::vector<std::string>& args, const std::string& script) {
    const std::string out_path = path("run.out"), err_path = path("run.err"), app = path("exe/quillon.AppImage");
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(120);
      child_prepare(cwd, {{"SDL_VIDEODRIVER", nullptr},
                          {"QUILLON_NO_LAUNCHER", nullptr},
                          {"SDL_VIDEO_DRIVER", "x11"},
                          {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                          {"ASAN_OPTIONS", "detect_leaks=0"},
                          {"KVT_SCRIPT", script.c_str()},
                          {"KVT_SMOKE_FRAMES", "0"},
                          {"QUILLON_RUN_FRAMES", "20"},
                          {"QUILLON_WINDOW_HIDDEN", "1"},
                          {"APPIMAGE", app.c_str()},
                          {"HOME", home.empty() ? nullptr : home.c_str()},
                          {"XDG_DATA_HOME", nullptr},
                          {"XDG_CONFIG_HOME", nullptr},
                          {"XDG_STATE_HOME", nullptr},
                          {"SUDO_USER", uid == 0 ? "nobody" : nullptr},
                          {"SUDO_UID", uid == 0 ? "65534" : nullptr}});
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
      if (uid != 0) {
        const std::string id = std::to_string((unsigned long)uid);
        std::vector<std::string> all = {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", exe};
        all.insert(all.end(), args.begin(), args.end());
        child_exec("/usr/bin/setpriv", all);
      }
      child_exec(exe, args);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ChildResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = read(out_path);
    r.err = read(err_path);
    return r;
  }
  // The entries under dir not owned by uid.
  static std::vector<std::string> not_owned_by(const std::string& dir, uid_t uid) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      struct stat st;
      if (lstat(e.path().c_str(), &st) == 0 && st.st_uid != uid) out.push_back(e.path().string());
    }
    return out;
  }
};

const char kSettings[] = "[Sound]\nEnableAudio = 0\n";
// The first hotkey takes F5, then the window is made larger.
const char kChange[] = "wait:3;caphk:0;key:F5;wait:3;size:1200x900;wait:3;quit";

struct Program {
  const char* name;
  const char* exe;
  bool image;  // host-test's launcher is started with an image
};
const Program kPrograms[] = {{"vornhollow", VORNHOLLOW_EXE, false}, {"host-test", HOST_TEST_EXE, true}};

std::vector<std::string> launcher_args(const Program& p, const std::string& config) {
  std::vector<std::string> a = {"--config", config, "--launcher"};
  if (p.image) a.push_back(ENTRY_CAPTURE_IMAGE);
  return a;
}

TEST_F(OtherUsersSettingsE2E, AChangedSettingsFileKeepsItsOwnerAndNothingIsMadeBesideIt) {
  struct Case {
    const char* what;
    uid_t runner;
    mode_t folder_mode, file_mode;
    const char* next_line;  // the user's next start
  } cases[] = {{"root through sudo over the user's file", 0, 0755, 0640, "Config and saves stay in the current directory '"},
               {"a second user over a file the user left open", kSecond, 0777, 0666,
                // Open to every user, the folder is not the user's working folder either.
                "The current directory '"}};
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", " + c.what);
      fs::remove_all(path("u"));
      fs::remove_all(path("runner"));
      folder_of(path("u"), kUser, c.folder_mode);
      write(path("u/my.ini"), kSettings);
      ASSERT_EQ(chown(path("u/my.ini").c_str(), kUser, kUser), 0);
      ASSERT_EQ(chmod(path("u/my.ini").c_str(), c.file_mode), 0);
      folder_of(path("runner"), c.runner, 0700);
      const ChildResult r = run(c.runner, path("u"), path("runner"), p.exe, launcher_args(p, path("u/my.ini")), kChange);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_FALSE(has(r.err, "Settings cannot be saved")) << r.err;
      struct stat st;
      ASSERT_EQ(stat(path("u/my.ini").c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kUser);
      EXPECT_EQ(st.st_mode & 07777, c.file_mode);
      const std::string text = read(path("u/my.ini"));
      EXPECT_TRUE(has(text, "[KeyMap]\n")) << text;
      EXPECT_EQ(text.compare(0, sizeof kSettings - 1, kSettings), 0) << text;
      EXPECT_EQ(not_owned_by(path("u"), kUser), std::vector<std::string>{});
      EXPECT_FALSE(exists(path("u/launcher-window.ini")));
      const std::string window = path("runner/.local/share/quillon/launcher-window.ini");
      EXPECT_TRUE(has(read(window), "logical_width=1200\n")) << window;
      // The user's next start: its folder is as it was, and a change it
      // makes is saved.
      const ChildResult next = run(kUser, path("u"), path("u"), p.exe, launcher_args(p, path("u/my.ini")),
                                   "wait:3;caphk:0;key:F6;wait:3;quit");
      ASSERT_EQ(next.status, 0) << next.out << next.err;
      EXPECT_TRUE(has(next.out, std::string("[Launcher] ") + c.next_line + path("u") + "'")) << next.out;
      EXPECT_FALSE(has(next.out, "of another user")) << next.out;
      EXPECT_FALSE(has(next.err, "Settings cannot be saved")) << next.err;
      EXPECT_TRUE(has(read(path("u/my.ini")), "= F6\n")) << read(path("u/my.ini"));
      EXPECT_EQ(not_owned_by(path("u"), kUser), std::vector<std::string>{});
    }
  }
}

// A settings file of root's that its mode lets root alone write (as an
// older release left a user's file): the launcher says it is another
// user's, not that it is read-only, and leaves it as it is.
TEST_F(OtherUsersSettingsE2E, AFileOnlyItsOwnerMayWriteIsRefusedForItsOwner) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    fs::remove_all(path("u"));
    folder_of(path("u"), kUser, 0755);
    write(path("u/my.ini"), kSettings);
    ASSERT_EQ(chmod(path("u/my.ini").c_str(), 0644), 0);
    const ChildResult r = run(kUser, path("u"), path("u"), p.exe, launcher_args(p, path("u/my.ini")), kChange);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "Settings cannot be saved: " + path("u/my.ini") +
                               " cannot be written (the file belongs to another user)\n"))
        << r.err;
    EXPECT_EQ(read(path("u/my.ini")), kSettings);
  }
}

// A missing settings file named in a folder open to every user (as /tmp,
// root's with mode 1777): the launcher says the folder is shared and that
// a new file is made only in a folder of the user's own, and makes none.
TEST_F(OtherUsersSettingsE2E, AMissingFileInASharedFolderIsNotMadeAndTheLineSaysWhy) {
  const std::string why = " (its folder is open to every user; a new file is made only in a folder of your own)\n";
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    fs::remove_all(path("u"));
    fs::remove_all(path("shared"));
    folder_of(path("u"), kUser, 0755);
    folder_of(path("shared"), 0, 01777);
    const ChildResult r = run(kUser, path("u"), path("u"), p.exe, launcher_args(p, path("shared/new.ini")), kChange);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "Settings cannot be saved: " + path("shared/new.ini") + " cannot be written" + why)) << r.err;
    EXPECT_TRUE(has(r.err, "Changes were not saved: could not write " + path("shared/new.ini") + why)) << r.err;
    EXPECT_FALSE(fs::exists(path("shared/new.ini")));
  }
}


// Links another user made: root through sudo over the user's link to a
// file of root's, and over the user's link to a folder of root's; a user
// over another's link in a folder open to all and in a team folder, and a
// new file in that team folder. Each is refused at the start with the line
// that says which it is, the file behind the link is as it was, and no
// file is made where the link led.
TEST_F(OtherUsersSettingsE2E, ALinkAnotherUserMadeIsNotFollowedAndTheLineSaysWhy) {
  const std::string escaping =
      "it is reached through a link in another user's folder to something that user does not own, which is not "
      "followed";
  const std::string shared =
      "it is reached through a link another user made in a folder other users can write, which is not followed";
  struct Case {
    const char* what;
    uid_t runner;
    const char* config;
    std::string why;
    const char* out_line;  // a line of stdout, or null
  } cases[] = {
      {"root through the user's link to root's file", 0, "u/a.ini", escaping, nullptr},
      {"root through the user's link to a folder of root's", 0, "u/sub/new.ini", escaping,
       "[Launcher] The settings file's folder '"},
      {"a user through another's link in a folder open to all", kUser, "tmp/x.ini", shared, nullptr},
      {"a user through another's link in a team folder", kUser, "team/x.ini", shared, nullptr},
      {"a user making a file in a team folder", kUser, "team/new.ini",
       "its folder is writable by a group that holds other users; a new file is made only in a folder of your own",
       nullptr},
  };
  // The team folder's group (nogroup) must be another user's own as well.
  bool team_shared = false;
  setpwent();
  for (const struct passwd* pw; !team_shared && (pw = getpwent()) != nullptr;)
    team_shared = pw->pw_gid == 65534 && pw->pw_uid != kUser;
  endpwent();
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", " + c.what);
      if (!team_shared && std::string(c.config).rfind("team/", 0) == 0) {
        std::printf("skipped: no user but %u has group nogroup as its own\n", (unsigned)kUser);
        continue;
      }
      for (const char* d : {"u", "roots", "tmp", "team", "runner"}) fs::remove_all(path(d));
      folder_of(path("u"), kUser, 0755);
      folder_of(path("roots"), 0, 0700);
      folder_of(path("tmp"), 0, 01777);
      folder_of(path("team"), kUser, 02775);
      ASSERT_EQ(chown(path("team").c_str(), kUser, 65534), 0);  // nogroup: the group of other users too
      ASSERT_EQ(chmod(path("team").c_str(), 02775), 0);
      folder_of(path("runner"), c.runner, 0700);
      write(path("roots/secret"), "root\n");
      ASSERT_EQ(chmod(path("roots/secret").c_str(), 0600), 0);
      write(path("u/notes"), "notes\n");
      ASSERT_EQ(chown(path("u/notes").c_str(), kUser, kUser), 0);
      const std::pair<std::string, std::pair<std::string, uid_t>> links[] = {
          {"u/a.ini", {path("roots/secret"), kUser}},
          {"u/sub", {path("roots"), kUser}},
          {"tmp/x.ini", {path("u/notes"), kSecond}},
          {"team/x.ini", {path("u/notes"), kSecond}}};
      for (const auto& l : links) {
        ASSERT_EQ(symlink(l.second.first.c_str(), path(l.first).c_str()), 0);
        ASSERT_EQ(lchown(path(l.first).c_str(), l.second.second, l.second.second), 0);
      }
      const ChildResult r = run(c.runner, path("u"), path("runner"), p.exe, launcher_args(p, path(c.config)), kChange);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_TRUE(has(r.err, "Settings cannot be saved: " + path(c.config) + " cannot be written (" + c.why + ")\n"))
          << r.err;
      if (c.out_line) EXPECT_TRUE(has(r.out, std::string(c.out_line) + path("u/sub") + "' is not used: " + c.why))
          << r.out;
      EXPECT_EQ(read(path("roots/secret")), "root\n");
      EXPECT_EQ(read(path("u/notes")), "notes\n");
      std::vector<std::string> made;
      for (const char* d : {"roots", "team"})
        for (const auto& e : fs::directory_iterator(path(d)))
          if (e.path().filename() != "secret" && e.path().filename() != "x.ini") made.push_back(e.path());
      EXPECT_EQ(made, std::vector<std::string>{});
    }
  }
}


// A run that can keep nothing (HOME unset, a home the user database gives
// that is not there, a working folder that cannot be written): a settings
// change and a rebound game key in the launcher, its close and a screenshot
// in the game each give the reason the start gave, not the missing file of
// a removed folder.
TEST_F(OtherUsersSettingsE2E, ARunThatKeepsNothingGivesTheStartsReasonForEveryWrite) {
  const struct passwd* pw = getpwuid(kUser);
  struct stat home_st;
  if (!pw || (stat(pw->pw_dir, &home_st) == 0 && home_st.st_uid == kUser))
    GTEST_SKIP() << "the user database gives uid " << kUser << " a home of its own";
  fs::remove_all(path("ro"));
  folder_of(path("ro"), 0, 0755);
  const std::string reason = "Settings, saves and screenshots cannot be kept: the current directory '" + path("ro") +
                             "' is not writable (Permission denied), and the per-user data folder '";
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    std::vector<std::string> args = {"--launcher"};
    if (p.image) args.push_back(ENTRY_CAPTURE_IMAGE);
    // A hotkey changed, then player 1's first key rebound to Q.
    const ChildResult r =
        run(kUser, path("ro"), "", p.exe, args, "wait:3;caphk:0;key:F5;wait:3;capbtn:0;key:q;wait:3;quit");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.err, reason)) << r.err;
    EXPECT_TRUE(has(r.err, "Changes were not saved: could not write config.ini (" + reason)) << r.err;
    EXPECT_TRUE(has(r.err, "[Keybinds] Could not write keybinds.ini: " + reason)) << r.err;
    EXPECT_FALSE(has(r.err, "No such file or directory")) << r.err;
  }
  write(path("shot.txt"), "wait 8\nscreenshot\nwait 4\nquit\n");
  ASSERT_EQ(chmod(path("shot.txt").c_str(), 0644), 0);
  const ChildResult r =
      run(kUser, path("ro"), "", HOST_TEST_EXE, {"--script", path("shot.txt"), ENTRY_CAPTURE_IMAGE}, "");
  // A script's screenshot that cannot be written fails the run.
  ASSERT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "' for writing (" + reason)) << r.err;
  EXPECT_FALSE(has(r.err, "No such file or directory")) << r.err;
}

}  // namespace
