// The whole-file writer: the absolute target, the temporary names, the
// three publish modes, file permissions, and a fault injected at each file
// call through the writer's own table of calls.
#include "runtime/file/atomic_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

// The injected fault: which call fails, and with what.
enum Fault { NONE, FOPEN, OPEN, FDOPEN, FWRITE, WRITE, FFLUSH, FSYNC, FCLOSE, RENAME, LINK, GETCWD, BACKUP_FULL };
Fault g_fault = NONE;
int g_errno = EIO;
int g_calls_made = 0;
const char* g_cwd = nullptr;
FILE* g_backup_stream = nullptr;  // the temporary file of a backup copy, under BACKUP_FULL

const AtomicFileCalls& sys() { return *atomic_file_system_calls(); }
FILE* f_fopen(const char* p, const char* m) {
  g_calls_made++;
  if (g_fault == FOPEN) return errno = g_errno, nullptr;
  FILE* f = sys().fopen_call(p, m);
  if (g_fault == BACKUP_FULL && std::strstr(p, ".bak.tmp-")) g_backup_stream = f;
  return f;
}
int f_open(const char* p, int f, mode_t m) {
  g_calls_made++;
  if (g_fault == OPEN) return errno = g_errno, -1;
  return sys().open_call(p, f, m);
}
FILE* f_fdopen(int fd, const char* m) {
  if (g_fault == FDOPEN) return errno = g_errno, nullptr;
  return sys().fdopen_call(fd, m);
}
size_t f_fwrite(const void* d, size_t s, size_t n, FILE* f) {
  // A short count: half the bytes reach the file.
  if (g_fault == FWRITE) return sys().fwrite_call(d, s, n / 2, f);
  if (g_fault == BACKUP_FULL && f == g_backup_stream) return errno = ENOSPC, 0;
  return sys().fwrite_call(d, s, n, f);
}
ssize_t f_write(int fd, const void* d, size_t n) {
  if (g_fault == WRITE) {
    static bool half = false;
    half = !half;
    if (half) return sys().write_call(fd, d, n / 2);  // the partial write, then the failure
    return errno = g_errno, -1;
  }
  return sys().write_call(fd, d, n);
}
int f_fflush(FILE* f) {
  if (g_fault == FFLUSH) return errno = g_errno, EOF;
  return sys().fflush_call(f);
}
int f_fsync(int fd) {
  if (g_fault == FSYNC) return errno = g_errno, -1;
  return sys().fsync_call(fd);
}
int f_fclose(FILE* f) {
  const int r = sys().fclose_call(f);  // the stream is released either way
  if (g_fault == FCLOSE) return errno = g_errno, EOF;
  return r;
}
int f_rename(const char* a, const char* b) {
  if (g_fault == RENAME) return errno = g_errno, -1;
  return sys().rename_call(a, b);
}
int f_link(const char* a, const char* b) {
  if (g_fault == LINK) return errno = g_errno, -1;
  return sys().link_call(a, b);
}
char* f_getcwd(char* b, size_t n) {
  if (g_fault == GETCWD) return errno = g_errno, nullptr;
  if (g_cwd) {
    if (std::strlen(g_cwd) + 1 > n) return errno = ERANGE, nullptr;
    std::strcpy(b, g_cwd);
    return b;
  }
  return sys().getcwd_call(b, n);
}
const AtomicFileCalls kFaulty = {f_fopen,  f_open,   f_fdopen, f_fwrite, f_write,  f_fflush,
                                 f_fsync,  f_fclose, f_rename, f_link,   nullptr,  f_getcwd, nullptr};

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = std::string(::testing::TempDir()) + "atomic_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    g_fault = NONE;
    g_errno = EIO;
    g_calls_made = 0;
    g_cwd = nullptr;
    atomic_file_calls_set(&kFaulty);
  }
  void TearDown() override {
    atomic_file_calls_set(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // Everything in the folder but the named files.
  std::vector<std::string> others(const std::vector<std::string>& keep) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    return out;
  }
  static unsigned mode_of(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
  }
  std::string dir_;
};

TEST(AtomicFileAbsolute, RelativePathsJoinTheWorkingFolderOnce) {
  const struct {
    const char* path;
    const char* cwd;
    const char* want;
  } cases[] = {
      {"saves/save.srm", "/home/u", "/home/u/saves/save.srm"},
      {"saves/save.srm", "/", "/saves/save.srm"},
      {"saves/save.srm", "/home/u/", "/home/u/saves/save.srm"},
      {"/abs/file", "/home/u", "/abs/file"},
  };
  for (const auto& c : cases) {
    char* got = atomic_file_absolute(c.path, c.cwd);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.want) << c.path << " in " << c.cwd;
    std::free(got);
  }
  EXPECT_EQ(atomic_file_absolute(nullptr, "/"), nullptr);
}

TEST_F(AtomicFileTest, TheTargetAndTheFirstTemporaryName) {
  // The working folder as getcwd reports it, here the test folder, so the
  // temporary file is made there.
  g_cwd = dir_.c_str();
  AtomicFile* f = atomic_file_open("save.srm", 10, ATOMIC_PUBLISH_REPLACE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(f->target), dir_ + "/save.srm");
  char want[512];
  std::snprintf(want, sizeof want, "%s/save.srm.tmp-%lu-%p-0", dir_.c_str(), (unsigned long)getpid(), (void*)f);
  EXPECT_STREQ(f->temp_path, want);
  EXPECT_TRUE(fs::exists(want));
  atomic_file_discard(f);
  EXPECT_FALSE(fs::exists(want));
  EXPECT_TRUE(others({}).empty());
}

TEST_F(AtomicFileTest, CreationAttemptsStopAt16OrAtTheFirstOtherError) {
  const struct {
    Fault fault;
    int err;
    AtomicPublishMode mode;
    int attempts;
  } cases[] = {{FOPEN, EEXIST, ATOMIC_PUBLISH_REPLACE, 16},   {FOPEN, ENOENT, ATOMIC_PUBLISH_REPLACE, 1},
               {OPEN, EEXIST, ATOMIC_PUBLISH_NO_OVERWRITE, 16}, {OPEN, EACCES, ATOMIC_PUBLISH_NO_OVERWRITE, 1},
               {OPEN, EEXIST, ATOMIC_PUBLISH_IN_PLACE, 1}};
  for (const auto& c : cases) {
    g_fault = c.fault;
    g_errno = c.err;
    g_calls_made = 0;
    EXPECT_EQ(atomic_file_open(path("t").c_str(), 4, c.mode), nullptr);
    EXPECT_EQ(g_calls_made, c.attempts) << c.mode << " errno " << c.err;
  }
  // A stream that cannot be attached ends the attempts and leaves nothing.
  g_fault = FDOPEN;
  EXPECT_EQ(atomic_file_open(path("t").c_str(), 4, ATOMIC_PUBLISH_NO_OVERWRITE), nullptr);
  // getcwd failing with anything but ERANGE refuses a relative path.
  g_fault = GETCWD;
  EXPECT_EQ(atomic_file_open("relative", 4, ATOMIC_PUBLISH_REPLACE), nullptr);
  g_fault = NONE;
  EXPECT_TRUE(others({}).empty());
  EXPECT_EQ(atomic_file_open("", 4, ATOMIC_PUBLISH_REPLACE), nullptr);
  EXPECT_EQ(atomic_file_open(nullptr, 4, ATOMIC_PUBLISH_REPLACE), nullptr);
}

TEST_F(AtomicFileTest, OneShotWritesInEachMode) {
  EXPECT_EQ(atomic_file_write(path("empty").c_str(), nullptr, 0), 1);
  EXPECT_TRUE(fs::exists(path("empty")));
  EXPECT_EQ(fs::file_size(path("empty")), 0u);
  EXPECT_EQ(atomic_file_write(path("a").c_str(), "one", 3), 1);
  EXPECT_EQ(atomic_file_write(path("a").c_str(), "two!", 4), 1);
  EXPECT_EQ(slurp(path("a")), "two!");
  EXPECT_EQ(atomic_file_write(path("a").c_str(), nullptr, 2), 0);
  // no_overwrite: a new target is made; an existing one keeps its content.
  EXPECT_EQ(atomic_file_write_new(path("n").c_str(), "new", 3), 1);
  EXPECT_EQ(slurp(path("n")), "new");
  EXPECT_EQ(atomic_file_write_new(path("a").c_str(), "over", 4), 0);
  EXPECT_EQ(slurp(path("a")), "two!");
  // in_place: only a target that does not exist yet.
  EXPECT_EQ(atomic_file_write_in_place(path("p").c_str(), "here", 4), 1);
  EXPECT_EQ(slurp(path("p")), "here");
  EXPECT_EQ(atomic_file_open(path("a").c_str(), 4, ATOMIC_PUBLISH_IN_PLACE), nullptr);
  EXPECT_EQ(slurp(path("a")), "two!");
  EXPECT_EQ(others({"empty", "a", "n", "p"}), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, AppendingPastTheCapacityPoisonsTheHandle) {
  spit(path("t"), "old");
  AtomicFile* f = atomic_file_open_replace(path("t").c_str(), 4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(atomic_file_append(f, "ab", 2), 1);
  EXPECT_EQ(atomic_file_append(f, "", 0), 1);
  EXPECT_EQ(atomic_file_append(f, "cde", 3), 0);
  EXPECT_EQ(atomic_file_append(f, "c", 1), 0);  // poisoned: even what would fit
  EXPECT_EQ(atomic_file_flush(f), 0);
  EXPECT_EQ(atomic_file_commit(f), 0);
  EXPECT_EQ(slurp(path("t")), "old");
  EXPECT_EQ(others({"t"}), std::vector<std::string>{});
  // Appends and flushes in steps, then one commit.
  f = atomic_file_open_new(path("u").c_str(), 6);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(atomic_file_append(f, "abc", 3), 1);
  EXPECT_EQ(atomic_file_flush(f), 1);
  EXPECT_EQ(atomic_file_append(f, "def", 3), 1);
  EXPECT_EQ(atomic_file_commit(f), 1);
  EXPECT_EQ(slurp(path("u")), "abcdef");
  EXPECT_EQ(atomic_file_commit(nullptr), 0);
  atomic_file_discard(nullptr);
}

TEST_F(AtomicFileTest, FileModesFollowTheUmaskOnlyWhenReplacing) {
  const struct {
    mode_t umask;
    AtomicPublishMode mode;
    unsigned want;
  } cases[] = {{022, ATOMIC_PUBLISH_REPLACE, 0644},      {077, ATOMIC_PUBLISH_REPLACE, 0600},
               {022, ATOMIC_PUBLISH_NO_OVERWRITE, 0600}, {077, ATOMIC_PUBLISH_NO_OVERWRITE, 0600},
               {022, ATOMIC_PUBLISH_IN_PLACE, 0600},     {077, ATOMIC_PUBLISH_IN_PLACE, 0600}};
  int i = 0;
  for (const auto& c : cases) {
    const mode_t old = umask(c.umask);
    const std::string p = path(("m" + std::to_string(i++)).c_str());
    EXPECT_EQ(atomic_file_write_mode(p.c_str(), "x", 1, c.mode), 1);
    umask(old);
    EXPECT_EQ(mode_of(p), c.want) << c.mode << " umask " << std::oct << c.umask;
  }
}

// A fault at each call: nothing published, the old target byte-identical,
// no temporary file left; in place the partial file stays.
TEST_F(AtomicFileTest, AFaultAtEachCallPublishesNothing) {
  const std::string data(5000, 'n');
  for (AtomicPublishMode mode : {ATOMIC_PUBLISH_REPLACE, ATOMIC_PUBLISH_NO_OVERWRITE}) {
    for (Fault fault : {FWRITE, FFLUSH, FSYNC, FCLOSE, RENAME, LINK}) {
      if ((fault == RENAME && mode != ATOMIC_PUBLISH_REPLACE) || (fault == LINK && mode == ATOMIC_PUBLISH_REPLACE))
        continue;
      // no_overwrite publishes only a new name; replace goes over an old one.
      const std::string target = path("target");
      fs::remove(target);
      if (mode == ATOMIC_PUBLISH_REPLACE) spit(target, "the old bytes");
      g_fault = fault;
      EXPECT_EQ(atomic_file_write_mode(target.c_str(), data.data(), data.size(), mode), 0) << mode << "/" << fault;
      g_fault = NONE;
      if (mode == ATOMIC_PUBLISH_REPLACE) {
        EXPECT_EQ(slurp(target), "the old bytes") << fault;
      } else {
        EXPECT_FALSE(fs::exists(target)) << fault;
      }
      EXPECT_EQ(others({"target"}), std::vector<std::string>{}) << mode << "/" << fault;
    }
  }
  for (Fault fault : {WRITE, FFLUSH, FSYNC, FCLOSE}) {
    const std::string target = path("inplace");
    fs::remove(target);
    g_fault = fault;
    EXPECT_EQ(atomic_file_write_in_place(target.c_str(), data.data(), data.size()), 0) << fault;
    g_fault = NONE;
    EXPECT_TRUE(fs::exists(target)) << fault;
    if (fault == WRITE) {
      EXPECT_EQ(fs::file_size(target), data.size() / 2);
    }
  }
}

}  // namespace

TEST_F(AtomicFileTest, AKilledWritersTemporaryGoesWithTheNextWriteOfItsTarget) {
  // A child that is gone stands for the killed writer.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = "t.tmp-" + std::to_string(child) + "-0x55d0c0ffee-0";
  const std::string live = "t.tmp-" + std::to_string(getppid()) + "-0x55d0c0ffee-1";
  const std::string other_target = "u.tmp-" + std::to_string(child) + "-0x55d0c0ffee-0";
  const std::string not_ours = "t.tmp-notes";
  for (const std::string& n : {dead, live, other_target, not_ours}) spit(path(n.c_str()), "stale");
  EXPECT_EQ(atomic_file_write(path("t").c_str(), "fresh", 5), 1);
  EXPECT_EQ(slurp(path("t")), "fresh");
  EXPECT_FALSE(fs::exists(path(dead.c_str())));
  for (const std::string& n : {live, other_target, not_ours}) EXPECT_TRUE(fs::exists(path(n.c_str()))) << n;
}

namespace {

// The options of a replace write, each against the fault or file it is for.
TEST_F(AtomicFileTest, OptionsNameTheTemporaryFileAndChooseSyncAndCleanUp) {
  const std::string target = path("state");
  const std::string temp = target + ".tmp";
  const struct {
    const char* name;
    AtomicFileOptions options;
    Fault fault;
    const char* planted;  // what lies at the temporary name before: "file", "link", "folder" or null
    AtomicCommitStatus want;
    bool temp_stays;
  } cases[] = {
      {"a left-over temporary file is reused", {".tmp", 0, 0, nullptr}, NONE, "file", ATOMIC_COMMIT_DONE, false},
      {"a link at the temporary name is refused", {".tmp", 0, 0, nullptr}, NONE, "link", ATOMIC_COMMIT_UNWRITTEN, true},
      {"a folder at the temporary name is refused", {".tmp", 0, 0, nullptr}, NONE, "folder", ATOMIC_COMMIT_UNWRITTEN, true},
      {"a failed sync publishes nothing", {".tmp", 0, 0, nullptr}, FSYNC, nullptr, ATOMIC_COMMIT_UNWRITTEN, false},
      {"without sync a failing fsync is never called", {".tmp", 0, ATOMIC_FILE_NO_SYNC, nullptr}, FSYNC, nullptr,
       ATOMIC_COMMIT_DONE, false},
      {"a failed rename removes the temporary file", {".tmp", 0, 0, nullptr}, RENAME, nullptr, ATOMIC_COMMIT_UNPUBLISHED,
       false},
      {"or keeps it whole when asked", {".tmp", 0, ATOMIC_FILE_KEEP_UNPUBLISHED, nullptr}, RENAME, nullptr,
       ATOMIC_COMMIT_UNPUBLISHED, true},
      {"a failed write removes it even when asked", {".tmp", 0, ATOMIC_FILE_KEEP_UNPUBLISHED, nullptr}, FFLUSH, nullptr,
       ATOMIC_COMMIT_UNWRITTEN, false},
      {"the unique name with a file mode", {nullptr, 0640, 0, nullptr}, RENAME, nullptr, ATOMIC_COMMIT_UNPUBLISHED, false},
  };
  const std::string data = "new state";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp);
    spit(target, "old state");
    if (c.planted && !std::strcmp(c.planted, "file")) spit(temp, std::string(100, 's'));
    if (c.planted && !std::strcmp(c.planted, "link")) {
      spit(path("victim"), "victim");
      fs::create_symlink(path("victim"), temp);
    }
    if (c.planted && !std::strcmp(c.planted, "folder")) fs::create_directory(temp);
    g_fault = c.fault;
    AtomicFile* f = atomic_file_open_options(target.c_str(), data.size(), &c.options);
    AtomicCommitStatus got = ATOMIC_COMMIT_UNWRITTEN;
    if (f) {
      if (c.options.temp_suffix) {
        EXPECT_EQ(std::string(f->temp_path), temp);
      }
      EXPECT_EQ(atomic_file_append(f, data.data(), data.size()), 1);
      got = atomic_file_commit_status(f);
    }
    g_fault = NONE;
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(slurp(target), got == ATOMIC_COMMIT_DONE ? data : "old state");
    EXPECT_EQ(fs::exists(fs::symlink_status(temp)), c.temp_stays);
    if (c.temp_stays && !c.planted) {
      EXPECT_EQ(slurp(temp), data);
    }
    if (c.planted && !std::strcmp(c.planted, "link")) {
      EXPECT_EQ(slurp(path("victim")), "victim");
    }
    fs::remove(path("victim"));
  }
  // Permissions of a new temporary file, less the umask, become the file's.
  fs::remove_all(temp);
  const mode_t old = umask(022);
  const AtomicFileOptions mode_0640 = {".tmp", 0640, 0, nullptr};
  EXPECT_EQ(atomic_file_write_options(target.c_str(), "x", 1, &mode_0640), 1);
  const AtomicFileOptions unique_0604 = {nullptr, 0604, 0, nullptr};
  EXPECT_EQ(atomic_file_write_options(path("u").c_str(), "x", 1, &unique_0604), 1);
  umask(old);
  EXPECT_EQ(mode_of(target), 0640u);
  EXPECT_EQ(mode_of(path("u")), 0604u);
}

// A file a callback wrote by name is synced and renamed, or removed.
TEST_F(AtomicFileTest, PublishingAFileWrittenByName) {
  const std::string target = path("profile.ini"), temp = target + ".tmp";
  for (Fault fault : {FSYNC, RENAME}) {
    SCOPED_TRACE(fault);
    spit(target, "old");
    spit(temp, "new");
    g_fault = fault;
    EXPECT_EQ(atomic_file_publish(temp.c_str(), target.c_str()), 0);
    g_fault = NONE;
    EXPECT_EQ(slurp(target), "old");
    EXPECT_FALSE(fs::exists(temp));
  }
  EXPECT_EQ(atomic_file_publish(temp.c_str(), target.c_str()), 0) << "nothing written";
  spit(temp, "new");
  EXPECT_EQ(atomic_file_publish(temp.c_str(), target.c_str()), 1);
  EXPECT_EQ(slurp(target), "new");
  EXPECT_EQ(others({"profile.ini"}), std::vector<std::string>{});
}

// The backup option keeps the target as it stood, or publishes nothing.
TEST_F(AtomicFileTest, ABackupIsKeptBeforeTheTargetIsReplaced) {
  const std::string target = path("save"), bak = target + ".bak";
  const AtomicFileOptions options = {nullptr, 0, 0, ".bak"};
  const struct {
    const char* name;
    const char* before;  // the target before; null: none
    Fault fault;
    AtomicCommitStatus want;
    const char* bak_after;  // null: no backup file
  } cases[] = {
      {"the old target becomes the backup", "old", NONE, ATOMIC_COMMIT_DONE, "old"},
      {"no target, no backup", nullptr, NONE, ATOMIC_COMMIT_DONE, "older"},
      {"a full disk at the backup publishes nothing", "old", BACKUP_FULL, ATOMIC_COMMIT_UNBACKED, "older"},
      {"a failed sync publishes nothing", "old", FSYNC, ATOMIC_COMMIT_UNWRITTEN, "older"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(target);
    spit(bak, "older");
    if (c.before) spit(target, c.before);
    g_fault = c.fault;
    g_backup_stream = nullptr;
    AtomicFile* f = atomic_file_open_options(target.c_str(), 3, &options);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(atomic_file_append(f, "new", 3), 1);
    errno = 0;
    EXPECT_EQ(atomic_file_commit_status(f), c.want);
    if (c.fault == BACKUP_FULL) {
      EXPECT_EQ(errno, ENOSPC);
    }
    g_fault = NONE;
    EXPECT_EQ(slurp(target), c.want == ATOMIC_COMMIT_DONE ? "new" : c.before ? c.before : "");
    EXPECT_EQ(slurp(bak), c.bak_after);
    EXPECT_EQ(others({"save", "save.bak"}), std::vector<std::string>{});
  }
}

// What is not a regular file is refused at once, never read.
TEST_F(AtomicFileTest, CopyingRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  fs::create_directory(path("folder"));
  spit(path("plain"), "bytes");
  const struct {
    const char* from;
    int err;
  } cases[] = {{"fifo", EINVAL}, {"zero", EINVAL}, {"folder", EISDIR}, {"missing", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const auto start = std::chrono::steady_clock::now();
    errno = 0;
    EXPECT_EQ(atomic_file_copy(path(c.from).c_str(), path("copy").c_str()), 0);
    EXPECT_EQ(errno, c.err);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(path("copy")));
  }
  EXPECT_EQ(atomic_file_copy(path("plain").c_str(), path("copy").c_str()), 1);
  EXPECT_EQ(slurp(path("copy")), "bytes");
}

}  // namespace
