#include "host/base/host_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/base/game_descriptor.h"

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
  int n = std::snprintf(buf, size, "%s/%s", cwd, path);
  if (n < 0 || (size_t)n >= size) {
    buf[0] = 0;
    return false;
  }
  return true;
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

bool anchor_to_exe_dir(void) {
  char dir[HOST_PATH_MAX];
  exe_dir(dir, sizeof dir);
  if (is_relative_dot(dir)) return false;
  // The probe is a file of our own: created exclusively under a name unique
  // to this process, never through a link, and never opened when something
  // else (a FIFO) has that name, so whatever is in the folder is untouched.
  char probe[HOST_PATH_MAX];
  int fd = -1;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    int n = std::snprintf(probe, sizeof probe, "%s.quillon_write_probe-%ld-%u", dir, (long)getpid(), attempt);
    if (n < 0 || (size_t)n >= sizeof probe) break;
    fd = open(probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    std::printf("[Launcher] Executable directory '%s' is not writable; config and saves stay in the current directory.\n", dir);
    return false;
  }
  close(fd);
  unlink(probe);
  if (chdir(dir) == 0) {
    std::printf("[Launcher] Config/saves anchored to '%s'.\n", dir);
    return true;
  }
  std::printf("[Launcher] Could not change directory to '%s'.\n", dir);
  return false;
}

void config_search_upward(void) {
  char dir[4064];
  if (!getcwd(dir, sizeof dir) || !dir[0]) return;
  for (int level = 0; level <= 2; ++level) {
    char probe[4064 + 16];
    std::snprintf(probe, sizeof probe, "%s/config.ini", dir);
    if (FILE* f = std::fopen(probe, "r")) {
      std::fclose(f);
      if (level > 0) {
        std::printf("Found config.ini in %s\n", dir);
        if (chdir(dir) != 0) {
          // Stay where we are; the settings then come from the defaults.
        }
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

const char* host_env_with_prefix(const char* name, const char* prefix) {
  if (!name) return nullptr;
  char var[96];
  int n = std::snprintf(var, sizeof var, "QUILLON_%s", name);
  if (n >= 0 && (size_t)n < sizeof var) {
    const char* v = std::getenv(var);
    if (v && v[0]) return v;
  }
  if (prefix && prefix[0]) {
    n = std::snprintf(var, sizeof var, "%s_%s", prefix, name);
    if (n >= 0 && (size_t)n < sizeof var) {
      const char* v = std::getenv(var);
      if (v && v[0]) return v;
    }
  }
  return nullptr;
}

const char* host_env(const char* name) {
  const GameDescriptor* d = host_descriptor();
  return host_env_with_prefix(name, d ? d->env_prefix : nullptr);
}

void make_dir(const char* path) {
  if (path) mkdir(path, 0755);
}

}  // extern "C"
