// Scratch folders a test process makes and removes again when it exits, so a
// test run leaves nothing in /tmp. A forked child that calls exit() leaves its
// parent's folders alone.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace scratch_folders {

struct Made {
  std::mutex lock;
  std::vector<std::string> dirs;
  pid_t owner = getpid();
};

inline Made& made() {
  static Made* m = [] {
    Made* fresh = new Made;  // never destroyed: the exit hook reads it last
    std::atexit([] {
      Made& all = made();
      if (getpid() != all.owner) return;
      for (const std::string& dir : all.dirs) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    });
    return fresh;
  }();
  return *m;
}

// mkdtemp on a pattern ending in XXXXXX; the folder, or "" when none could be made.
inline std::string make(std::string pattern) {
  Made& all = made();
  if (!mkdtemp(pattern.data())) return "";
  std::lock_guard<std::mutex> hold(all.lock);
  all.dirs.push_back(pattern);
  return pattern;
}

}  // namespace scratch_folders
