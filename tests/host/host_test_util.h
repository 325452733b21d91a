// Test hygiene shared by the host tests: every test runs in a fresh temporary
// working directory, with APPIMAGE pointing into it so files kept beside the
// executable (rom.cfg, keybinds.ini, logs/) land there too.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/scratch_folders.h"

class HostTempDir : public ::testing::Test {
 public:
  void SetUp() override {
    // Also removed at exit: a threadsafe death test runs SetUp again in a
    // child that never reaches TearDown.
    dir_ = scratch_folders::make("/tmp/quillon_host_XXXXXX");
    ASSERT_FALSE(dir_.empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const char* app = getenv("APPIMAGE");
    had_app_ = app != nullptr;
    if (app) old_app_ = app;
    setenv("APPIMAGE", (dir_ + "/quillon.AppImage").c_str(), 1);
  }
  void TearDown() override {
    if (had_app_)
      setenv("APPIMAGE", old_app_.c_str(), 1);
    else
      unsetenv("APPIMAGE");
    if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_cwd_;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  static void write(const std::string& file, const std::string& text) {
    std::ofstream f(file, std::ios::binary);
    f << text;
  }
  static std::string read(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static bool exists(const std::string& file) { return std::filesystem::exists(file); }

  std::string dir_;

 private:
  std::string old_cwd_;
  std::string old_app_;
  bool had_app_ = false;
};
