// The files of the title's fuzz targets: each input is written to a file in
// a folder of the process, and seeds (a selector byte, which may be zero,
// then text) go where QUILLON_FUZZ_SEED_DIR says.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "tests/scratch_folders.h"

inline void title_fuzz_spit(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

// A path named name in a fresh folder "/tmp/<prefix>_XXXXXX".
inline std::string title_fuzz_path(const std::string& prefix, const char* name) {
  const std::string dir = scratch_folders::make("/tmp/" + prefix + "_XXXXXX");
  if (dir.empty()) std::abort();
  return dir + "/" + name;
}

// Seed i goes to "seed<i>"; its first byte counts even when it is zero.
inline void title_fuzz_seeds(std::initializer_list<const char*> seeds) {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  int i = 0;
  for (const char* s : seeds) {
    const size_t n = 1 + std::strlen(s + 1);
    title_fuzz_spit(std::string(dir) + "/seed" + std::to_string(i++), reinterpret_cast<const uint8_t*>(s), n);
  }
}
