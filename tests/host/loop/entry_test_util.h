// Running a host executable as a child in a test's temporary directory, and
// reading what headless capture wrote.
#pragma once

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/host_test_util.h"

struct ChildResult {
  int status = -1;  // exit status, 128 + signal, or -1 after a timeout
  std::string out;
  std::string err;
};

// The child's side of a run: dir as its working and executable folder (logs,
// rom.cfg), the dummy drivers, no capture or script port from the test's own
// environment, then env's additions and removals.
inline void child_prepare(const std::string& dir, const std::vector<std::pair<std::string, const char*>>& env) {
  if (chdir(dir.c_str()) != 0) _exit(120);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("APPIMAGE", (dir + "/quillon.AppImage").c_str(), 1);
  unsetenv("QUILLON_LUA_PORT");
  unsetenv("QUILLON_CAPTURE_OUT");
  unsetenv("QUILLON_CAPTURE_WAV");
  for (const auto& [k, v] : env) {
    if (v)
      setenv(k.c_str(), v, 1);
    else
      unsetenv(k.c_str());
  }
}

[[noreturn]] inline void child_exec(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back((char*)exe.c_str());
  for (const std::string& a : args) argv.push_back((char*)a.c_str());
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  _exit(122);
}

// The wait status of pid, which gets timeout_ms to end before it is killed.
inline int child_wait(pid_t pid, int timeout_ms) {
  int st = 0;
  for (int waited = 0; waitpid(pid, &st, WNOHANG) != pid; waited += 10) {
    if (waited >= timeout_ms) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
    usleep(10000);
  }
  return st;
}

// Runs exe with args in dir; env adds or (with a null value) removes
// variables. SDL's dummy video driver and a 60-second limit keep a fatal
// path from blocking on a message box.
inline ChildResult run_child(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
                             const std::vector<std::pair<std::string, const char*>>& env = {}) {
  const std::string out_path = dir + "/child.out", err_path = dir + "/child.err";
  pid_t pid = fork();
  if (pid == 0) {
    child_prepare(dir, env);
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
    child_exec(exe, args);
  }
  ChildResult r;
  int st = 0;
  for (int waited = 0;; waited += 10) {
    const pid_t w = waitpid(pid, &st, WNOHANG);
    if (w == pid) break;
    if (waited > 60000) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      r.out = HostTempDir::read(out_path);
      r.err = HostTempDir::read(err_path);
      return r;
    }
    usleep(10000);
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
  r.out = HostTempDir::read(out_path);
  r.err = HostTempDir::read(err_path);
  return r;
}

// Whether the process pid holds an advisory lock on folder (as
// /proc/locks lists it); the test itself never locks it, so that it cannot
// change what the copies find.
inline bool holds(pid_t pid, const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string((unsigned long long)st.st_ino);
  for (std::string line; std::getline(locks, line);) {
    if (line.find("FLOCK") == std::string::npos || line.find(" " + std::to_string(pid) + " ") == std::string::npos)
      continue;
    const size_t at = line.find(inode + " ");
    if (at != std::string::npos) return true;
  }
  return false;
}

// Whether done() came true within 30 seconds, asked every 10 ms.
inline bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    usleep(10000);
  }
  return false;
}

// The child pid has not ended (nor been reaped).
inline bool alive(pid_t pid) {
  int st = 0;
  return waitpid(pid, &st, WNOHANG) == 0;
}

inline uint32_t entry_be32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
         (uint32_t)(uint8_t)s[at + 3];
}
inline uint32_t entry_le32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 | (uint32_t)(uint8_t)s[at + 2] << 16 |
         (uint32_t)(uint8_t)s[at + 3] << 24;
}

// The RGB pixels (row filter bytes removed) of a PNG written by headless
// capture: stored deflate blocks in its IDAT chunks.
inline std::string entry_png_rgb(const std::string& png, uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  if (png.size() < 33) return {};
  *w = entry_be32(png, 16);
  *h = entry_be32(png, 20);
  size_t at = 8;
  std::string z;
  while (at + 8 <= png.size()) {
    const uint32_t len = entry_be32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) z += png.substr(at + 8, len);
    at += 12 + len;
  }
  std::string raw;
  size_t p = 2;
  while (p + 5 <= z.size()) {
    const uint8_t last = (uint8_t)z[p];
    const uint32_t n = (uint8_t)z[p + 1] | (uint32_t)(uint8_t)z[p + 2] << 8;
    raw += z.substr(p + 5, n);
    p += 5 + n;
    if (last & 1) break;
  }
  std::string rgb;
  const size_t row = (size_t)*w * 3 + 1;
  for (size_t y = 0; y < *h && (y + 1) * row <= raw.size(); ++y) rgb += raw.substr(y * row + 1, row - 1);
  return rgb;
}

// The settings every capture test uses: the plain SDL path, no aspect
// correction, and the keys whose settings-table and default-file values
// differ set explicitly.
inline const char* entry_test_config() {
  return "[Graphics]\n"
         "Mode7Enabled = 0\n"
         "IgnoreAspectRatio = 1\n"
         "DisplayAspect = 8:7\n"
         "NoSpriteLimits = 1\n"
         "NewRenderer = 1\n"
         "WindowScale = 2\n"
         "[Sound]\n"
         "EnableAudio = 0\n"
         "AudioFreq = 48000\n";
}
