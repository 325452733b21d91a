// A scratch directory per test and whole-file reads for the writer tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Gives a test its own folder, which is deleted with its contents when the object goes out of
// scope, and reads and writes whole files byte for byte.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    std::string tmpl = std::string(::testing::TempDir()) + "writer_XXXXXX";
    path = mkdtemp(tmpl.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }
