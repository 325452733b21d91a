// The shader fuzz targets' folder: a fresh temporary folder per process
// (removed at exit), with files written into it by name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& shader_fuzz_dir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/quillon_shader_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    static std::string kept = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(kept, ec);
    });
    return kept;
  }();
  return dir;
}

inline std::string shader_fuzz_write(const std::string& name, const void* data, size_t size) {
  const std::string file = shader_fuzz_dir() + "/" + name;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return file;
}

inline std::string shader_fuzz_write(const std::string& name, const std::string& text) {
  return shader_fuzz_write(name, text.data(), text.size());
}

// With QUILLON_FUZZ_SEED_DIR set, a seed of that name goes there.
inline void shader_fuzz_seed(const char* name, const std::string& text) {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// Where the parser's messages go while fuzzing, so the fuzzer's own output
// stays readable (libFuzzer keeps its own copy of stderr).
inline FILE* shader_fuzz_quiet() {
  static FILE* null_out = std::fopen("/dev/null", "w");
  return null_out;
}
