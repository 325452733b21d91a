// Fake desktop dialog programs for the picker tests: "#!/bin/sh" scripts
// (shell builtins and absolute paths only) written into the test's own
// folder, which is the whole PATH, so no real zenity or kdialog is found.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/host/host_test_util.h"

class FakePickers : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    for (const char* name : {"PATH", "XDG_SESSION_DESKTOP", "XDG_CURRENT_DESKTOP", "QUORVEX_BUILTIN_FILE_PICKER",
                             "HOME", "RECOMP_DISC_HINT", "RECOMP_APPIMAGE_PATH"}) {
      const char* v = getenv(name);
      saved_.push_back({name, v ? v : "", v != nullptr});
    }
    bin_ = dir_ + "/bin";
    std::filesystem::create_directory(bin_);
    setenv("PATH", bin_.c_str(), 1);
    unsetenv("XDG_SESSION_DESKTOP");
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("QUORVEX_BUILTIN_FILE_PICKER");
    unsetenv("RECOMP_DISC_HINT");
    unsetenv("RECOMP_APPIMAGE_PATH");
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
    HostTempDir::TearDown();
  }

  // An executable fake: the body runs after "#!/bin/sh"; every run appends
  // "<name>" and its arguments, one per line, to runs.log.
  void fake(const std::string& name, const std::string& body) {
    const std::string file = bin_ + "/" + name;
    write(file, "#!/bin/sh\nprintf '%s\\n' '" + name + "' \"$@\" >> '" + dir_ + "/runs.log'\n" + body + "\n");
    chmod(file.c_str(), 0755);
  }
  // Prints a path and exits 0.
  static std::string prints(const std::string& path) { return "printf '%s\\n' '" + path + "'\nexit 0"; }
  static std::string fails_with_warning(const std::string& warning) {
    return "printf '%s\\n' '" + warning + "' >&2\nexit 255";
  }
  std::string runs() const { return read(dir_ + "/runs.log"); }

  std::string bin_;

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};
