#include "host/base/host_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/base/declined_folder_note.h"
#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "runtime/file/link_walk.h"
#include "runtime/file/user_file.h"
#include "runtime/file/user_folder.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

bool is_relative_dot(const char* d) {
  return std::strcmp(d, "./") == 0 || std::strcmp(d, ".\\") == 0 || std::strcmp(d, ".") == 0;
}

bool copy_fits(char* buf, size_t size, const char* s) {
  size_t n = std::strlen(s);
  if (n >= size) return false;
  std::memcpy(buf, s, n + 1);
  return true;
}

bool real_exe_path(char* buf, size_t size) {
  if (!buf || size == 0) return false;
  ssize_t n = readlink("/proc/self/exe", buf, size - 1);
  if (n <= 0) return false;
  buf[n] = 0;
  return true;
}

void dir_of(const char* path, bool ok, char* buf, size_t size) {
  if (!buf || size == 0) return;
  const char* last = nullptr;
  if (ok)
    for (const char* p = path; *p; ++p)
      if (is_sep(*p)) last = p;
  if (!last) {
    std::snprintf(buf, size, "%s", "./");
    return;
  }
  size_t n = (size_t)(last - path) + 1;
  if (n >= size) {
    std::snprintf(buf, size, "%s", "./");
    return;
  }
  std::memcpy(buf, path, n);
  buf[n] = 0;
}

constexpr const char* kNotWritable = "is not writable";

// This user's files in the working folder, the folders of saves and
// screenshots among them.
const char* const kUserFiles[] = {"config.ini",          "config.local.ini", "keybinds.ini", "rom.cfg",
                                  "disc.cfg",            "bios.cfg",         "launcher-window.ini",
                                  "last_run_report.json", "saves",           "screenshots"};

}  // namespace

extern "C" {

bool exe_path(char* buf, size_t size, bool allow_appimage) {
  if (!buf || size == 0) return false;
  if (allow_appimage) {
    const char* app = std::getenv("APPIMAGE");
    if (app && app[0]) return copy_fits(buf, size, app);
  }
  return real_exe_path(buf, size);
}

bool exe_path_checked(char* buf, size_t size) {
  if (!buf || size == 0) return false;
  std::memset(buf, 0, size);
  return exe_path(buf, size, true);
}

void exe_dir(char* buf, size_t size) {
  char path[HOST_PATH_MAX];
  bool ok = exe_path(path, sizeof path, true);
  dir_of(path, ok, buf, size);
}

bool absolute_path(const char* path, char* buf, size_t size) {
  if (!path || !path[0] || !buf || size == 0) return false;
  if (path[0] == '/') return copy_fits(buf, size, path);
  char cwd[HOST_PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return false;
  return path_join(cwd, path, buf, size);
}

bool exe_name(char* buf, size_t size) {
  char path[HOST_PATH_MAX];
  if (!buf || size == 0 || !exe_path(path, sizeof path, true)) return false;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (is_sep(*p)) name = p + 1;
  size_t n = std::strlen(name);
  if (n > 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'e' && (name[n - 2] | 0x20) == 'x' &&
      (name[n - 1] | 0x20) == 'e')
    n -= 4;
  if (n >= size) return false;
  std::memcpy(buf, name, n);
  buf[n] = 0;
  return true;
}

static bool join_dir(const char* dir, const char* name, char* buf, size_t size) {
  if (!name || !buf || size == 0 || is_relative_dot(dir)) return false;
  int n = std::snprintf(buf, size, "%s%s", dir, name);
  return n >= 0 && (size_t)n < size;
}

bool path_in_exe_dir(const char* name, char* buf, size_t size) {
  char dir[HOST_PATH_MAX];
  exe_dir(dir, sizeof dir);
  return join_dir(dir, name, buf, size);
}

bool path_in_real_exe_dir(const char* name, char* buf, size_t size) {
  char path[HOST_PATH_MAX], dir[HOST_PATH_MAX];
  bool ok = real_exe_path(path, sizeof path);
  dir_of(path, ok, dir, sizeof dir);
  return join_dir(dir, name, buf, size);
}

void normal_path(const char* path, char* buf, size_t size) {
  if (!buf || size == 0) return;
  buf[0] = 0;
  if (!path) return;
  const std::string normal = path[0] ? std::filesystem::path(path).lexically_normal().string() : std::string();
  if (!copy_fits(buf, size, normal.c_str())) copy_fits(buf, size, path);
}

void launcher_assets_base(char* buf, size_t size) {
  if (!buf || size == 0) return;
  if (!path_in_real_exe_dir("", buf, size)) std::snprintf(buf, size, "%s", ".");
}

// The probe's answer: 0 when a file could be made, else the error.
static int probe_folder(const char* dir) {
  if (!dir || !dir[0]) return ENOENT;
  const char* sep = is_sep(dir[std::strlen(dir) - 1]) ? "" : "/";
  // The probe is a file of our own: created exclusively under a name unique
  // to this process, never through a link, and never opened when something
  // else (a FIFO) has that name, so whatever is in the folder is untouched.
  char probe[HOST_PATH_MAX];
  int fd = -1;
  int err = 0;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    int n = std::snprintf(probe, sizeof probe, "%s%s.quillon_write_probe-%ld-%u", dir, sep, (long)getpid(), attempt);
    if (n < 0 || (size_t)n >= sizeof probe) {
      err = ENAMETOOLONG;
      break;
    }
    fd = open(probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    err = errno;
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return err;
  close(fd);
  unlink(probe);
  return 0;
}

// A disk without room for a new file (no free block or inode, a quota
// reached) refuses the probe only after this user was let make one there.
static bool no_room(int err) { return err == ENOSPC || err == EDQUOT; }

bool folder_writable(const char* dir) {
  const int err = probe_folder(dir);
  if (err == 0 || no_room(err)) return true;
  errno = err;
  return false;
}

bool folder_full(const char* dir) {
  const int err = probe_folder(dir);
  errno = err;
  if (err) return no_room(err);
  // An empty probe still fits where a save does not (a spare directory
  // entry, a free inode): the free space this user may fill is what counts.
  struct statvfs fs;
  if (statvfs(dir, &fs) == 0 && fs.f_frsize &&
      (unsigned long long)fs.f_bavail * fs.f_frsize <
          (HOST_BATTERY_SAVE_ROOM + fs.f_frsize - 1) / fs.f_frsize * fs.f_frsize) {
    errno = ENOSPC;
    return true;
  }
  errno = 0;
  return false;
}

const char* working_folder_unfit(const char* dir) {
  if (!dir || !dir[0]) return kNotWritable;
  struct stat st;
  if (stat(dir, &st) != 0) return kNotWritable;
  // As version-control tools refuse a repository another user owns: in a
  // folder shared with others, one user would read and replace another's
  // settings, saves and remembered image. Such a folder is declined before
  // any probe file is made in it; access() writes nothing, and only says
  // which of the two reasons the line gives.
  const char* shared = nullptr;
  if (st.st_uid != geteuid())
    shared = "belongs to another user";
  else if (st.st_mode & S_IWOTH)
    shared = "is writable by every user";
  // Root's folders are root's group's: a group of root alone is no other user.
  else if ((st.st_mode & S_IWGRP) && group_has_other_user(st.st_gid))
    shared = "is writable by a group that holds other users";
  if (shared) return access(dir, W_OK) != 0 ? kNotWritable : shared;
  if (!folder_writable(dir)) return kNotWritable;
  // A file of another user there (a group-writable folder, a run as root)
  // is neither read nor replaced: the folder is not this user's to use.
  static thread_local char holds[96];
  for (const char* name : kUserFiles) {
    char path[HOST_PATH_MAX];
    if (!path_join(dir, name, path, sizeof path)) continue;
    if (lstat(path, &st) == 0 && st.st_uid != geteuid()) {
      std::snprintf(holds, sizeof holds, "holds %s of another user", name);
      return holds;
    }
  }
  return nullptr;
}

// A full folder stays the working folder; the line says what that means.
static void say_if_full(const char* dir) {
  if (folder_full(dir))
    std::printf("[Launcher] '%s' is full (%s): its files are read, and a write that finds no room keeps the "
                "file it would replace.\n",
                dir, std::strerror(errno));
}

const char* working_folder_declined(const char* dir) {
  struct stat st;
  if (!dir || stat(dir, &st) != 0) return nullptr;
  if (st.st_uid != geteuid()) return "belongs to another user";
  const char* unfit = working_folder_unfit(dir);
  return unfit && std::strcmp(unfit, kNotWritable) != 0 ? unfit : nullptr;
}

bool folder_own_user_files(const char* dir, char* names, size_t size) {
  if (names && size) names[0] = 0;
  bool any = false;
  for (const char* name : kUserFiles) {
    char path[HOST_PATH_MAX];
    struct stat st;
    if (!path_join(dir, name, path, sizeof path) || lstat(path, &st) != 0 || st.st_uid != geteuid()) continue;
    if (names && size) {
      const size_t used = std::strlen(names);
      std::snprintf(names + used, size - used, "%s%s", any ? ", " : "", name);
    }
    any = true;
  }
  return any;
}

bool anchor_to_exe_dir(void) {
  char dir[HOST_PATH_MAX];
  exe_dir(dir, sizeof dir);
  if (is_relative_dot(dir)) return false;
  // Where the files go instead is the next step's line.
  if (const char* unfit = working_folder_unfit(dir)) {
    std::printf("[Launcher] Executable directory '%s' %s.\n", dir, unfit);
    // Without its separator, as the current folder is named.
    char plain[HOST_PATH_MAX];
    std::snprintf(plain, sizeof plain, "%s", dir);
    const size_t n = std::strlen(plain);
    if (n > 1 && is_sep(plain[n - 1])) plain[n - 1] = 0;
    declined_folder_offer(plain, unfit);
    return false;
  }
  if (chdir(dir) == 0) {
    std::printf("[Launcher] Config/saves anchored to '%s'.\n", dir);
    say_if_full(dir);
    return true;
  }
  std::printf("[Launcher] Could not change directory to '%s'.\n", dir);
  return false;
}

static bool user_data_dir_or_refusal(char* buf, size_t size, UserFolderRefusal* refused) {
  if (!buf || size == 0) return false;
  return user_folder_path("XDG_DATA_HOME", ".local/share", "quillon", buf, size, refused);
}

bool user_data_dir(char* buf, size_t size) { return user_data_dir_or_refusal(buf, size, nullptr); }

// Set when the upward search moved into the folder of a config.ini above.
static bool g_config_found_above = false;

static char g_user_folder_problem[3 * HOST_PATH_MAX];

const char* user_folder_problem(void) { return g_user_folder_problem; }

bool make_folder_chain(const char* path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    errno = ec.value();
    return false;
  }
  return true;
}

// With no folder to keep this user's files, the process works in a folder
// of its own that is removed at once: every file looked for there is
// missing (the settings are the defaults, nothing is remembered) and every
// file written there fails, so nothing is read from or written to the
// folder that was declined. False when no such folder could be made.
static bool g_nothing_kept = false;

bool user_files_kept(void) { return !g_nothing_kept; }

static bool enter_removed_folder(void) {
  const char* tmp = env_absolute_path("TMPDIR");
  for (const char* base : {tmp, "/tmp", "/dev/shm", "/var/tmp"}) {
    if (!base) continue;
    char dir[HOST_PATH_MAX];
    if (!path_join(base, "quillon-nothing-kept-XXXXXX", dir, sizeof dir) || !mkdtemp(dir)) continue;
    const bool entered = chdir(dir) == 0;
    rmdir(dir);
    if (entered) return true;
  }
  return false;
}

static bool settle_or_keep_nothing(const char* second_choice);

bool settle_in_writable_folder(const char* second_choice) {
  g_nothing_kept = false;
  if (settle_or_keep_nothing(second_choice)) {
    char cwd[HOST_PATH_MAX];
    declined_folder_note_settle(getcwd(cwd, sizeof cwd) ? cwd : nullptr);
    return true;
  }
  declined_folder_note_settle(nullptr);
  g_nothing_kept = true;
  if (!enter_removed_folder()) host_log("user files: the declined folder stays the working folder");
  return false;
}

// The settings file's folder, reached as its writes reach it: a link on
// the way that a write would not follow (root's run through a user's link
// into a folder of root's) is refused with one line saying which it is.
static bool enter_second_choice(const char* path) {
  const UserFileStatus links = user_file_links(path);
  if (links != USER_FILE_OK) {
    std::printf("[Launcher] The settings file's folder '%s' is not used: %s.\n", path,
                user_file_status_text(links, 0));
    return false;
  }
  // Entered by what was walked, so a link swapped in since is not taken.
  LinkWalk walk;
  if (link_walk(path, &walk) != LINK_WALK_OK || !walk.exists) {
    link_walk_close(&walk);
    return false;
  }
  const int fd = openat(walk.folder, walk.name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  link_walk_close(&walk);
  if (fd < 0) return false;
  char at[64];
  std::snprintf(at, sizeof at, "/proc/self/fd/%d", fd);
  struct stat st;
  const char* name = stat(at, &st) == 0 ? at : path;
  const bool entered = !working_folder_unfit(name) && fchdir(fd) == 0;
  close(fd);
  return entered;
}

static bool settle_or_keep_nothing(const char* second_choice) {
  g_user_folder_problem[0] = 0;
  char cwd[HOST_PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, "%s", ".");
  const char* unfit = working_folder_unfit(cwd);
  if (!unfit) {
    // The folder of a config.ini found above is not the one the program
    // was started in.
    if (g_config_found_above)
      std::printf("[Launcher] Config and saves stay in '%s', where config.ini was found.\n", cwd);
    else
      std::printf("[Launcher] Config and saves stay in the current directory '%s'.\n", cwd);
    say_if_full(cwd);
    return true;
  }
  // Only a folder that cannot be written has a system reason to give.
  char cwd_why[192];
  if (std::strcmp(unfit, kNotWritable) == 0)
    std::snprintf(cwd_why, sizeof cwd_why, "%s (%s)", unfit, std::strerror(errno));
  else
    std::snprintf(cwd_why, sizeof cwd_why, "%s", unfit);
  // unfit is a buffer the next look at a folder may reuse.
  char why[96];
  std::snprintf(why, sizeof why, "%s", unfit);
  unfit = why;
  declined_folder_offer(cwd, unfit);
  if (second_choice && second_choice[0] && enter_second_choice(second_choice)) {
    std::printf("[Launcher] The current directory '%s' %s; config and saves go to '%s'.\n", cwd, unfit,
                second_choice);
    say_if_full(second_choice);
    return true;
  }
  char data[HOST_PATH_MAX];
  UserFolderRefusal refused;
  if (!user_data_dir_or_refusal(data, sizeof data, &refused)) {
    if (refused.folder[0])
      std::snprintf(g_user_folder_problem, sizeof g_user_folder_problem,
                    "Settings, saves and screenshots cannot be kept: the current directory '%.3000s' %s, and the "
                    "per-user data folder '%.3000s' would be made in '%.3000s', %s.",
                    cwd, cwd_why, refused.folder, refused.blocker,
                    refused.err == ENOTDIR ? "which is not a folder" : "a folder of another user");
    else
      std::snprintf(g_user_folder_problem, sizeof g_user_folder_problem,
                    "Settings, saves and screenshots cannot be kept: the current directory '%s' %s, and neither "
                    "XDG_DATA_HOME nor HOME names a per-user data folder.",
                    cwd, cwd_why);
    return false;
  }
  const mode_t old = umask(077);
  const bool made = make_folder_chain(data);
  umask(old);
  const int made_err = errno;
  const char* data_unfit = made ? working_folder_unfit(data) : nullptr;
  const int unfit_err = errno;
  if (!made || data_unfit || chdir(data) != 0) {
    char data_why[192];
    if (!made)
      std::snprintf(data_why, sizeof data_why, "could not be made (%s)", std::strerror(made_err));
    else if (data_unfit && std::strcmp(data_unfit, kNotWritable) == 0)
      std::snprintf(data_why, sizeof data_why, "%s (%s)", data_unfit, std::strerror(unfit_err));
    else if (data_unfit)
      std::snprintf(data_why, sizeof data_why, "%s", data_unfit);
    else
      std::snprintf(data_why, sizeof data_why, "cannot be entered (%s)", std::strerror(errno));
    std::snprintf(g_user_folder_problem, sizeof g_user_folder_problem,
                  "Settings, saves and screenshots cannot be kept: the current directory '%s' %s, and the "
                  "per-user data folder '%s' %s.",
                  cwd, cwd_why, data, data_why);
    return false;
  }
  std::printf("[Launcher] The current directory '%s' %s; config and saves go to '%s'.\n", cwd, unfit, data);
  say_if_full(data);
  return true;
}

bool user_file_path(const char* name, char* buf, size_t size) {
  if (!name || !name[0] || !buf || size == 0) return false;
  buf[0] = 0;
  if (g_nothing_kept) return false;
  char dir[HOST_PATH_MAX];
  exe_dir(dir, sizeof dir);
  if (!is_relative_dot(dir) && !working_folder_unfit(dir)) return join_dir(dir, name, buf, size);
  return absolute_path(name, buf, size);
}

void resolved_path(const char* path, char* buf, size_t size) {
  if (!buf || size == 0) return;
  buf[0] = 0;
  if (!path || !path[0]) return;
  if (char* real = realpath(path, nullptr)) {
    const bool fit = copy_fits(buf, size, real);
    std::free(real);
    if (fit) return;
  }
  char absolute[2 * HOST_PATH_MAX];
  if (!absolute_path(path, absolute, sizeof absolute)) {
    normal_path(path, buf, size);
    return;
  }
  normal_path(absolute, buf, size);
  // An absolute form too long for the buffer: the path as given, folded,
  // rather than nothing at all.
  if (!buf[0]) normal_path(path, buf, size);
}

void config_search_upward(void) {
  g_config_found_above = false;
  char dir[4064];
  if (!getcwd(dir, sizeof dir) || !dir[0]) return;
  for (int level = 0; level <= 2; ++level) {
    char probe[4064 + 16];
    std::snprintf(probe, sizeof probe, "%s/config.ini", dir);
    // access(), not an open: a FIFO named config.ini would block the start;
    // the settings reader names a file that is no regular file.
    const bool found = !(level > 0 && working_folder_unfit(dir)) && access(probe, R_OK) == 0;
    if (found) {
      if (level > 0) {
        std::printf("Found config.ini in %s\n", dir);
        // Otherwise we stay where we are; the settings then come from the
        // defaults.
        g_config_found_above = chdir(dir) == 0;
      }
      return;
    }
    char* cut = nullptr;
    for (char* p = dir + std::strlen(dir); p > dir + 1;) {
      --p;
      if (is_sep(*p)) {
        cut = p;
        break;
      }
    }
    if (!cut) return;
    *cut = 0;
  }
}

bool host_env_name_with_prefix(const char* name, const char* prefix, char* out, size_t size) {
  if (!name || !out || !size) return false;
  const char* heads[2] = {"QUILLON", prefix && prefix[0] ? prefix : nullptr};
  for (const char* head : heads) {
    if (!head) continue;
    const int n = std::snprintf(out, size, "%s_%s", head, name);
    if (n < 0 || (size_t)n >= size) continue;
    const char* v = std::getenv(out);
    if (v && v[0]) return true;
  }
  out[0] = 0;
  return false;
}

const char* host_env_with_prefix(const char* name, const char* prefix) {
  char var[96];
  return host_env_name_with_prefix(name, prefix, var, sizeof var) ? std::getenv(var) : nullptr;
}

bool host_env_name(const char* name, char* out, size_t size) {
  const GameDescriptor* d = host_descriptor();
  return host_env_name_with_prefix(name, d ? d->env_prefix : nullptr, out, size);
}

const char* host_env(const char* name) {
  const GameDescriptor* d = host_descriptor();
  return host_env_with_prefix(name, d ? d->env_prefix : nullptr);
}

void make_dir(const char* path) {
  if (path) mkdir(path, 0755);
}

}  // extern "C"
