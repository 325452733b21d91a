// A sealed environment for the local rebuild's tests: a fresh temporary
// folder, PATH holding only a folder of fake tools the test writes, and
// every variable the rebuild reads pointing into the folder or unset. No
// real curl, cmake or python can run.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "modcore/rebuild/rebuild_state.h"

extern char** environ;

namespace rebuild_test {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The progress reports of a step, in order (a null text as "").
struct Progress {
  std::vector<std::pair<std::string, float>> reports;
  static void record(void* user, const char* text, float fraction) {
    static_cast<Progress*>(user)->reports.emplace_back(text ? text : "", fraction);
  }
};

class RebuildEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillon_rebuild_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = fs::canonical(tmpl);
    fs::permissions(dir, fs::perms(0755));
    bin = dir / "fakebin";
    fs::create_directories(bin);
    fs::create_directories(dir / "home");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setenv("PATH", bin.c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    for (const char* v : {"XDG_DATA_HOME", "CMAKE", "PYTHON", "APPIMAGE", "QUILLON_PROJECT_ROOT", "QUILLON_BUILD_DIR",
                          "QUILLON_FORCE_SETUP"}) unsetenv(v);
    std::vector<std::string> morvane;
    for (char** e = environ; *e; e++)
      if (std::strncmp(*e, "MORVANE_", 8) == 0) morvane.emplace_back(*e, std::strcspn(*e, "="));
    for (const std::string& v : morvane) unsetenv(v.c_str());
    // The executable's directory is the test folder's "exe" (through the
    // variable the host's executable path honours).
    set_exe_dir(dir / "exe");
    modcore::close_rebuild_log();
    modcore::reset_rebuild_state(nullptr);
  }
  void TearDown() override {
    modcore::close_rebuild_log();
    if (!old_cwd.empty()) chdir(old_cwd.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void set_exe_dir(const fs::path& exe_dir) {
    fs::create_directories(exe_dir);
    setenv("APPIMAGE", (exe_dir / "program").c_str(), 1);
  }

  // A fake tool in the PATH folder; it calls what it needs by absolute path.
  void fake(const std::string& name, const std::string& body) {
    write_file(bin / name, "#!/bin/sh\n" + body + "\n", 0755);
  }
  void fake_compiler_and_tools() {
    for (const char* t : {"cmake", "ninja", "python3", "cc"}) fake(t, "exit 0");
  }

  fs::path dir, bin;
  std::string old_cwd;
};

}  // namespace rebuild_test
