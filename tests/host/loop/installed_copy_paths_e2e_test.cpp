// An installed copy as an ordinary user meets it: host-test in a folder the
// user cannot write, run from a folder of the user's, from one the user
// cannot write (the files then go to the per-user data folder), and with
// nowhere to write at all. As root the runs drop to uid 65534; as an
// ordinary user the read-only folders (mode 555) are enough.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kSecond = 65533;

// Whether group 65534 holds a user other than 65534 (a user whose own group
// it is), so that a folder it can write is open to another user.
bool nogroup_has_another_member() {
  bool other = false;
  setpwent();
  while (const struct passwd* pw = getpwent())
    if (pw->pw_gid == kNobody && pw->pw_uid != kNobody) other = true;
  endpwent();
  return other;
}

// Every entry under dir with its owner, mode and bytes: what a run must
// leave as it was.
std::string tree_of(const std::string& dir) {
  std::string out;
  std::vector<std::string> lines;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    std::string line = e.path().string() + " " + std::to_string(st.st_uid) + " " + std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) line += " " + HostTempDir::read(e.path().string());
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

class InstalledCopy : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // The installed copy: the executable (its libraries stay where the
    // build's run path names them) in a folder only its owner could write.
    fs::create_directory(path("install"));
    fs::copy_file(HOST_TEST_EXE, path("install/host-test"));
    ASSERT_EQ(chmod(path("install/host-test").c_str(), 0755), 0);
    // A rom.cfg left there by another user names that user's image.
    write(path("other.sfc"), read(ENTRY_CAPTURE_IMAGE));
    write(path("install/rom.cfg"), path("other.sfc") + "\n");
    for (const char* d : {"home", "home/imgs", "work", "locked", "home/.local", "home/.local/share",
                          "home/.local/share/quillon"})
      fs::create_directory(path(d));
    write(path("home/imgs/t.sfc"), read(BATTERY_COUNT_IMAGE));
    // The capture's settings (the dummy video driver has no OpenGL) where
    // each start reads them: the working folder, the data folder and the
    // test's folder (the executable's in the last test).
    for (const char* d : {"work", "locked", "home/.local/share/quillon", "."})
      write(path(std::string(d) + "/config.ini"), entry_test_config());
    for (const char* d : {"home", "home/imgs", "home/imgs/t.sfc", "work", "work/config.ini", "home/.local",
                          "home/.local/share", "home/.local/share/quillon", "home/.local/share/quillon/config.ini"})
      own(path(d));
    ASSERT_EQ(chmod(path("install").c_str(), 0555), 0);
    ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
  }
  void TearDown() override {
    chmod(path("install").c_str(), 0755);
    chmod(path("locked").c_str(), 0755);
    HostTempDir::TearDown();
  }
  // The runner's own: as root the folder or file goes to uid 65534.
  static void own(const std::string& p) {
    if (geteuid() == 0) {
      ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0) << p;
    }
  }
  // The installed host-test with args in cwd, HOME in the test's home (unset
  // when empty) and
  // no XDG_DATA_HOME; its output goes to files the test reads.
  ChildResult run(const std::string& cwd, const std::vector<std::string>& args, const std::string& home,
                  uid_t uid = kNobody, const char* xdg_data_home = nullptr) {
    const std::string out_path = path("run.out"), err_path = path("run.err");
    const std::string exe = path("install/host-test");
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(60);
      child_prepare(cwd, {{"APPIMAGE", nullptr},
                          {"HOME", home.empty() ? nullptr : home.c_str()},
                          {"XDG_DATA_HOME", xdg_data_home},
                          {"QUILLON_LOG_CONSOLE", nullptr},
                          {"QUILLON_NO_LAUNCHER", "1"}});
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
      std::vector<std::string> all;
      const std::string id = std::to_string((unsigned long)uid);
      // The second user is of the first one's group, as the users of a
      // folder a group shares are.
      const std::string gid = std::to_string((unsigned long)(uid == kSecond ? kNobody : uid));
      if (geteuid() == 0) all = {"--reuid=" + id, "--regid=" + gid, "--clear-groups", "--", exe};
      for (const std::string& a : args) all.push_back(a);
      child_exec(geteuid() == 0 ? "/usr/bin/setpriv" : exe, geteuid() == 0 ? all : args);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ChildResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = read(out_path);
    r.err = read(err_path);
    return r;
  }
  // The second user's home (uid kSecond): an image of its own, whose title
  // byte 'C' its save copies, and its settings in its data folder and in
  // cfg/my.ini for --config.
  void second_home() {
    std::string other = read(BATTERY_COUNT_IMAGE);
    other[0x7FC0] = 'C';  // the title's first byte, which the image copies into its save
    for (const char* d : {"home2", "home2/imgs", "home2/cfg", "home2/.local", "home2/.local/share",
                          "home2/.local/share/quillon"})
      fs::create_directory(path(d));
    write(path("home2/imgs/u.sfc"), other);
    write(path("home2/.local/share/quillon/config.ini"), entry_test_config());
    write(path("home2/cfg/my.ini"), entry_test_config());
    for (const auto& e : fs::recursive_directory_iterator(path("home2")))
      ASSERT_EQ(chown(e.path().c_str(), kSecond, kSecond), 0);
    ASSERT_EQ(chown(path("home2").c_str(), kSecond, kSecond), 0);
  }
  // A folder of the first user (uid 65534, group 65534) with that mode.
  void shared_folder(const std::string& dir, mode_t mode) {
    fs::create_directory(dir);
    ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
  }
  // Where one user's files went and what they hold.
  struct Kept {
    std::string dest, image, folder;
    char title;  // the image's title byte, which its save copies
  };
  // A run from a folder of the first user's that is not the running user's
  // working folder (by its mode or owner): one line says where the files
  // go, this user's image plays, and its own save counts on there.
  static void expect_kept_apart(const ChildResult& r, const std::string& shared, uid_t uid, mode_t mode,
                                const Kept& k, int pass) {
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const char* why = uid != kNobody ? "belongs to another user"
                      : mode == 02775 ? "is writable by a group that holds other users"
                                      : "is writable by every user";
    EXPECT_TRUE(has(r.out, "[Launcher] The current directory '" + shared + "' " + why +
                               "; config and saves go to '" + k.dest + "'.\n"))
        << r.out;
    EXPECT_TRUE(has(r.out + r.err, "[Launcher] ROM: " + k.image + "\n")) << r.out << r.err;
    EXPECT_EQ(read(k.dest + "/rom.cfg"), k.image + "\n");
    const std::string save = read(k.dest + "/saves/" + k.folder + "/save.srm");
    ASSERT_EQ(save.size(), 2048u);
    EXPECT_EQ(save[0], pass) << "this user's own save counted on";
    EXPECT_EQ(save[1], k.title) << "this user's own image wrote it";
  }
  std::vector<std::string> capture(const std::string& image) {
    std::vector<std::string> a = {"--capture-wav", path("home/a.wav"), "--capture-size", "256x224",
                                  "--exit-at-frame", "3"};
    if (!image.empty()) a.push_back(image);
    return a;
  }
};

// The user's image is remembered in the user's working folder; the start
// without an image takes it, never the one another user left beside the
// executable, which stays as it was.
TEST_F(InstalledCopy, RemembersTheUsersImageAndNeverTakesAnotherUsers) {
  const std::string image = path("home/imgs/t.sfc");
  ChildResult r = run(path("work"), capture(image), path("home"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read(path("work/rom.cfg")), image + "\n");
  EXPECT_EQ(read(path("install/rom.cfg")), path("other.sfc") + "\n");
  r = run(path("work"), capture(""), path("home"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out + r.err, "[Launcher] ROM: " + image + "\n")) << r.out << r.err;
  EXPECT_FALSE(has(r.out + r.err, "other.sfc")) << r.out << r.err;
}

// From a folder the user cannot write, config.ini, rom.cfg and the battery
// save go to the per-user data folder, one line says so, and the next start
// reads them back (the image's save counts its starts).
TEST_F(InstalledCopy, WithoutAWritableWorkingFolderTheFilesGoToTheDataFolder) {
  const std::string image = path("home/imgs/t.sfc");
  const std::string data = path("home/.local/share/quillon");
  for (int run_number = 1; run_number <= 2; ++run_number) {
    SCOPED_TRACE(run_number);
    const ChildResult r = run(path("locked"), capture(image), path("home"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[Launcher] The current directory '" + path("locked") +
                               "' is not writable; config and saves go to '" + data + "'.\n"))
        << r.out;
    EXPECT_FALSE(has(r.out + r.err, "Unable to write")) << r.out << r.err;
    // No earlier line says the files stay where they do not.
    EXPECT_FALSE(has(r.out, "stay in the current directory")) << r.out;
    const std::string save = read(data + "/saves/t/save.srm");
    ASSERT_EQ(save.size(), 2048u);
    EXPECT_EQ(save[0], run_number) << "the save of the run before was read back";
  }
  EXPECT_TRUE(exists(data + "/keybinds.ini"));
  EXPECT_EQ(read(data + "/rom.cfg"), image + "\n");
  EXPECT_EQ(names_in(path("locked")), std::vector<std::string>{"config.ini"});
}

// Nowhere to write: the start says so before the game runs, the game still
// runs, and the lost battery save gives the folder that could not be made
// as its reason, claiming no earlier save.
TEST_F(InstalledCopy, WithNowhereToWriteTheStartSaysSoAndTheSaveFailureGivesItsCause) {
  const std::string image = path("home/imgs/t.sfc");
  // The settings named by --config: no file of the declined folder is read.
  std::vector<std::string> args = {"--config", path("locked/config.ini")};
  for (const std::string& a : capture(image)) args.push_back(a);
  const ChildResult r = run(path("locked"), args, path("locked"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string all = r.out + r.err;
  const size_t told = r.err.find("Settings, saves and screenshots cannot be kept: the current directory '" +
                               path("locked") + "' is not writable (Permission denied), and the per-user data folder '" +
                               path("locked") + "/.local/share/quillon' would be made in '" + path("locked") +
                               "', a folder of another user.");
  EXPECT_NE(told, std::string::npos) << all;
  EXPECT_LT(told, r.err.find("SnesInit")) << all;
  EXPECT_TRUE(has(all, "Unable to write saves/t/save.srm.tmp (the folder saves could not be made (no folder keeps "
                      "this run's files))"))
      << all;
  EXPECT_TRUE(has(all, "The battery save could not be written; there was no earlier save")) << all;
  EXPECT_FALSE(has(all, "the previous one is kept")) << all;
  EXPECT_FALSE(has(all, "No such file or directory")) << all;
  EXPECT_EQ(names_in(path("locked")), std::vector<std::string>{"config.ini"});
}

// A folder of root's left in the user's home (an older run as root with the
// user's HOME), closed to the user: the start names it as the reason no
// folder can keep the files, rather than a bare "Permission denied".
TEST_F(InstalledCopy, AFolderOfRootsInTheHomeIsNamedAsTheReason) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of root's in a user's home needs root";
  fs::remove_all(path("home/.local/share/quillon"));
  ASSERT_EQ(chown(path("home/.local/share").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(path("home/.local/share").c_str(), 0700), 0);
  const ChildResult r = run(path("locked"), capture(path("home/imgs/t.sfc")), path("home"));
  EXPECT_TRUE(has(r.err, "the per-user data folder '" + path("home/.local/share/quillon") + "' would be made in '" +
                             path("home/.local/share") + "', a folder of another user."))
      << r.out << r.err;
}

// From the root folder with HOME unset or "/", as a user who owns neither:
// the start says no folder can keep the files, writes no default config.ini
// into a folder not the user's, and names no path with a doubled separator.
TEST_F(InstalledCopy, FromTheRootFolderNoPathHasADoubledSeparator) {
  if (geteuid() != 0) GTEST_SKIP() << "a user who owns no part of the root folder needs root";
  // HOME unset: the home the user database gives the user, which is not
  // the user's to make folders in either.
  const struct passwd* pw = getpwuid(kNobody);
  ASSERT_NE(pw, nullptr);
  const std::string db_home = pw->pw_dir;
  const struct {
    std::string home, why;
  } cases[] = {
      {"", "and the per-user data folder '" + db_home + "/.local/share/quillon' would be made in '"},
      {"/", "and the per-user data folder '/.local/share/quillon' would be made in '/', a folder of another user."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    const ChildResult r = run("/", capture(path("home/imgs/t.sfc")), c.home);
    const std::string all = r.out + r.err;
    EXPECT_TRUE(has(r.err, "Settings, saves and screenshots cannot be kept: the current directory '/' is not "
                           "writable (Permission denied), " + c.why))
        << all;
    EXPECT_FALSE(has(all, "//")) << all;
    EXPECT_FALSE(has(all, "default config.ini")) << all;
  }
}

// HOME unset or relative, no XDG_DATA_HOME, in a 777 folder of another
// user's where that user played: the home the user database gives is
// tried, and when nothing can be kept no file of that folder is read or
// written (no remembered image played, no settings, no report, no save,
// not even a probe file), and the run says so.
TEST_F(InstalledCopy, HomeUnsetOrRelativeTakesTheUserDatabaseHomeAndTouchesNoDeclinedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming two users needs root";
  const struct passwd* pw = getpwuid(kNobody);
  ASSERT_NE(pw, nullptr);
  const std::string db_data = std::string(pw->pw_dir) + "/.local/share/quillon";
  const std::string shared = path("open");
  fs::create_directories(shared + "/saves/t");
  write(shared + "/rom.cfg", path("home/imgs/t.sfc") + "\n");
  write(shared + "/keybinds.ini", "[player1]\nA = Q\n");
  write(shared + "/config.ini", entry_test_config());
  write(shared + "/saves/t/save.srm", std::string(2048, 'x'));
  write(shared + "/last_run_report.json", "{}\n");
  for (const auto& e : fs::recursive_directory_iterator(shared))
    ASSERT_EQ(chown(e.path().c_str(), kSecond, kSecond), 0);
  ASSERT_EQ(chown(shared.c_str(), kSecond, kSecond), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  const std::string before = tree_of(shared);
  struct stat was;
  ASSERT_EQ(stat(shared.c_str(), &was), 0);
  for (const std::string& home : {std::string(), std::string("rel")}) {
    SCOPED_TRACE("HOME '" + home + "'");
    // Without an image: a remembered one of the other user's would play.
    const ChildResult r = run(shared, capture(""), home);
    const std::string all = r.out + r.err;
    EXPECT_TRUE(has(r.err, "Settings, saves and screenshots cannot be kept: the current directory '" + shared +
                               "' belongs to another user, and the per-user data folder '" + db_data + "'"))
        << all;
    EXPECT_FALSE(has(all, "neither XDG_DATA_HOME nor HOME")) << all;
    EXPECT_FALSE(has(all, "[Launcher] ROM:")) << all;
    EXPECT_FALSE(has(all, "the previous one is kept")) << all;
    EXPECT_EQ(tree_of(shared), before);
    struct stat now;
    ASSERT_EQ(stat(shared.c_str(), &now), 0);
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec) << "nothing was made or removed in the folder";
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << "nothing was made or removed in the folder";
  }
}

// Two users in one folder others can write (mode 1777, as the temporary
// folder, 777, and 2775 with a group holding another user), the first
// user's: it is neither one's working folder (open to others, and the
// second's by another user), so each one's
// files go to that user's data folder; neither reads or replaces the
// other's, and each keeps its own battery save and last image.
TEST_F(InstalledCopy, TwoUsersInASharedFolderKeepTheirFilesApart) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming two users needs root";
  second_home();
  struct User {
    uid_t uid;
    std::string home, image, folder;
    char title;
  };
  const User users[] = {{kNobody, path("home"), path("home/imgs/t.sfc"), "t", 'B'},
                        {kSecond, path("home2"), path("home2/imgs/u.sfc"), "u", 'C'}};
  for (const mode_t mode : {01777, 0777, 02775}) {
    SCOPED_TRACE(mode);
    if (mode == 02775 && !nogroup_has_another_member()) continue;
    const std::string shared = path(mode == 01777 ? "sticky" : mode == 0777 ? "open" : "group");
    shared_folder(shared, mode);
    // What the first user's files there would be: never read, never replaced.
    write(shared + "/rom.cfg", users[0].image + "\n");
    ASSERT_EQ(chown((shared + "/rom.cfg").c_str(), kNobody, kNobody), 0);
    for (int pass = 1; pass <= 2; ++pass) {
      for (const User& u : users) {
        SCOPED_TRACE(u.folder + " pass " + std::to_string(pass));
        const std::string data = u.home + "/.local/share/quillon";
        std::vector<std::string> args = {"--capture-wav", u.home + "/a.wav", "--capture-size", "256x224",
                                         "--exit-at-frame", "3"};
        if (pass == 1) args.push_back(u.image);
        const ChildResult r = run(shared, args, u.home, u.uid);
        expect_kept_apart(r, shared, u.uid, mode, {data, u.image, u.folder, u.title}, pass);
        if (u.uid == kSecond) {
          EXPECT_FALSE(has(r.out + r.err, users[0].image)) << r.out << r.err;
        }
      }
    }
    EXPECT_EQ(names_in(shared), std::vector<std::string>{"rom.cfg"});
    EXPECT_EQ(read(shared + "/rom.cfg"), users[0].image + "\n");
    for (const User& u : users) {
      fs::remove_all(u.home + "/.local/share/quillon/saves");
      fs::remove(u.home + "/.local/share/quillon/rom.cfg");
    }
  }
}

// The same with --config naming each user's settings file: the shared
// folder is declined all the same, with the same line; the files go to the
// settings file's folder when it is the user's own, else to the data folder.
// The first user's rom.cfg, keybinds.ini, battery save and run report there
// are neither read nor replaced, and each user's own save counts on.
TEST_F(InstalledCopy, WithConfigASharedFolderIsDeclinedAllTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming two users needs root";
  second_home();
  shared_folder(path("pub"), 01777);  // a settings file where the files cannot go
  write(path("pub/my2.ini"), entry_test_config());
  ASSERT_EQ(chown(path("pub/my2.ini").c_str(), kSecond, kSecond), 0);
  fs::create_directory(path("home/cfg"));
  write(path("home/cfg/my.ini"), entry_test_config());
  own(path("home/cfg"));
  own(path("home/cfg/my.ini"));
  struct Run {
    uid_t uid;
    std::string home, config, dest, image, folder;
    char title;
  };
  const Run runs[] = {
      {kNobody, path("home"), path("home/cfg/my.ini"), path("home/cfg"), path("home/imgs/t.sfc"), "t", 'B'},
      {kSecond, path("home2"), path("home2/cfg/my.ini"), path("home2/cfg"), path("home2/imgs/u.sfc"), "u", 'C'},
      {kSecond, path("home2"), path("pub/my2.ini"), path("home2/.local/share/quillon"), path("home2/imgs/u.sfc"),
       "u", 'C'},
  };
  for (const mode_t mode : {01777, 0777, 02775}) {
    SCOPED_TRACE(mode);
    if (mode == 02775 && !nogroup_has_another_member()) continue;
    const std::string shared = path(mode == 01777 ? "sticky" : mode == 0777 ? "open" : "group");
    shared_folder(shared, mode);
    // The first user's files from a start there without --config.
    fs::create_directories(shared + "/saves/u");
    write(shared + "/rom.cfg", path("home/imgs/t.sfc") + "\n");
    write(shared + "/keybinds.ini", "[player1]\nA = Q\n");
    write(shared + "/saves/u/save.srm", std::string(2048, 'x'));
    write(shared + "/last_run_report.json", "{}\n");
    for (const auto& e : fs::recursive_directory_iterator(shared))
      ASSERT_EQ(chown(e.path().c_str(), kNobody, kNobody), 0);
    const std::string before = tree_of(shared);
    for (const Run& u : runs) {
      for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(u.config + " pass " + std::to_string(pass));
        std::vector<std::string> args = {"--config", u.config, "--capture-wav", u.home + "/a.wav",
                                         "--capture-size", "256x224", "--exit-at-frame", "3"};
        if (pass == 1) args.push_back(u.image);
        const ChildResult r = run(shared, args, u.home, u.uid);
        expect_kept_apart(r, shared, u.uid, mode, {u.dest, u.image, u.folder, u.title}, pass);
        EXPECT_FALSE(has(r.out + r.err, "the previous one is kept")) << r.out << r.err;
      }
      fs::remove_all(u.dest + "/saves");
      fs::remove(u.dest + "/rom.cfg");
    }
    EXPECT_EQ(tree_of(shared), before);
    EXPECT_EQ(names_in(path("pub")), std::vector<std::string>{"my2.ini"});
  }
}

// Root with a user's HOME (su without "-", sudo -E), from that user's home:
// the home is another user's, so nothing is made in it, the settings file
// there is only read, and the user's next start keeps its home as its
// working folder. Root's files go to a data folder of root's own.
TEST_F(InstalledCopy, RootWithAUsersHomeMakesNothingInIt) {
  if (geteuid() != 0) GTEST_SKIP() << "a home of another user needs root";
  fs::remove_all(path("home/.local"));
  write(path("home/config.ini"), entry_test_config());
  own(path("home/config.ini"));
  fs::create_directory(path("rootdata"));
  const std::string before = tree_of(path("home"));
  const std::vector<std::string> args = {"--config", path("home/config.ini"), "--capture-wav", path("root.wav"),
                                         "--capture-size", "256x224", "--exit-at-frame", "3",
                                         path("home/imgs/t.sfc")};
  const ChildResult r = run(path("home"), args, path("home"), 0, path("rootdata").c_str());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "[Launcher] The current directory '" + path("home") +
                             "' belongs to another user; config and saves go to '" + path("rootdata/quillon") +
                             "'.\n"))
      << r.out;
  EXPECT_EQ(tree_of(path("home")), before);
  EXPECT_EQ(read(path("rootdata/quillon/saves/t/save.srm")).size(), 2048u);
  const ChildResult next = run(path("home"), capture(path("home/imgs/t.sfc")), path("home"));
  ASSERT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_TRUE(has(next.out, "[Launcher] Config and saves stay in the current directory '" + path("home") + "'."))
      << next.out;
  EXPECT_EQ(read(path("home/saves/t/save.srm")).size(), 2048u);
}

// A folder of the user's whose group holds another user (775, 2775), which
// an older release used: it is declined, the start names the user's files
// there with the reason and the way to take them, and touches none of
// them; once the folder is the user's alone, the next start keeps it and
// the old save counts on.
TEST_F(InstalledCopy, AnOlderReleasesFilesInASharedFolderAreNamedUntilTheFolderIsTheUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder shared with another user needs root";
  const std::string image = path("home/imgs/t.sfc"), data = path("home/.local/share/quillon");
  for (const mode_t mode : {0775, 02775}) {
    SCOPED_TRACE(mode);
    const std::string shared = path(mode == 0775 ? "team" : "team_setgid");
    // The user's, with root's group, which holds root.
    fs::create_directories(shared + "/saves/t");
    write(shared + "/config.ini", entry_test_config());
    write(shared + "/saves/t/save.srm", std::string(2048, '\x07'));
    for (const auto& e : fs::recursive_directory_iterator(shared))
      ASSERT_EQ(chown(e.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(shared.c_str(), kNobody, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), mode), 0);
    const std::string before = tree_of(shared);
    const ChildResult r = run(shared, capture(image), path("home"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string note = "[Launcher] Your files in '" + shared +
                             "' (config.ini, saves) are not used: the folder is writable by a group that holds other users. To "
                             "use them, make the folder yours alone (chmod go-w '" + shared + "') or move them to '" +
                             data + "'.\n";
    EXPECT_TRUE(has(r.out, "[Launcher] The current directory '" + shared +
                               "' is writable by a group that holds other users; config and saves go to '" + data + "'.\n" + note))
        << r.out;
    EXPECT_EQ(tree_of(shared), before);
    // With --config naming the config.ini there, that file is the one in
    // use: only the saves are named as not used.
    std::vector<std::string> args = {"--config", shared + "/config.ini"};
    for (const std::string& a : capture(image)) args.push_back(a);
    const ChildResult named = run(shared, args, path("home"));
    ASSERT_EQ(named.status, 0) << named.out << named.err;
    EXPECT_TRUE(has(named.out, "[Launcher] Your files in '" + shared + "' (saves) are not used: the folder is writable by "
                                   "a group that holds other users.")) << named.out;
    EXPECT_FALSE(has(named.out, "(config.ini")) << named.out;
    // The user acts: the folder is theirs alone.
    ASSERT_EQ(chmod(shared.c_str(), mode & ~020), 0);
    const ChildResult next = run(shared, capture(image), path("home"));
    ASSERT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_TRUE(has(next.out, "[Launcher] Config and saves stay in the current directory '" + shared + "'.")) << next.out;
    EXPECT_FALSE(has(next.out, "are not used")) << next.out;
    const std::string save = read(shared + "/saves/t/save.srm");
    ASSERT_EQ(save.size(), 2048u);
    EXPECT_EQ(save[0], 8) << "the old save counted on";
    fs::remove_all(data + "/saves");
  }
}

// rom.cfg keeps the image's resolved path: a start from a folder that is
// later removed, naming the image with ".." steps through it, still starts
// it the next time. (The executable's folder here is the test's, writable.)
TEST_F(InstalledCopy, ARememberedPathWithDotDotStepsStartsOnceTheFolderItPassedIsGone) {
  fs::create_directories(path("imgs/tmpd"));
  write(path("t2.sfc"), read(ENTRY_CAPTURE_IMAGE));
  const std::string app = dir_ + "/quillon.AppImage";
  const std::vector<std::pair<std::string, const char*>> env = {{"APPIMAGE", app.c_str()},
                                                                {"QUILLON_NO_LAUNCHER", "1"}};
  ChildResult r = run_child(HOST_TEST_EXE, capture("../../t2.sfc"), path("imgs/tmpd"), env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read(path("rom.cfg")), path("t2.sfc") + "\n");
  fs::remove_all(path("imgs"));
  r = run_child(HOST_TEST_EXE, capture(""), dir_, env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "[Launcher] ROM: " + path("t2.sfc") + "\n")) << r.out << r.err;
}

}  // namespace
