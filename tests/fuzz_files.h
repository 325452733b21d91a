// Shared pieces of the libFuzzer targets whose readers take files: a private
// scratch folder, whole-file writes, the seed folder of
// QUILLON_FUZZ_SEED_DIR, and inputs that carry several files at once
// (parts joined by kFuzzPartSeparator).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/scratch_folders.h"

namespace fuzz_files {

inline constexpr std::string_view kFuzzPartSeparator = "\n--8<--\n";

// A folder of its own, made once per process and removed at its exit: in
// memory (/dev/shm) where there is one, since every run writes its files
// again; else under /tmp.
inline const std::string& scratch_dir(const char* tag) {
  static std::string dir;
  if (dir.empty()) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    dir = scratch_folders::make(std::string(base) + "/quillon_" + tag + "_XXXXXX");
    if (dir.empty()) std::abort();
  }
  return dir;
}

inline void write_file(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

inline std::string read_file(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  std::fclose(f);
  return out;
}

// The first `count` parts of the input; missing ones are empty.
inline std::vector<std::string_view> split_parts(const uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const size_t at = rest.find(kFuzzPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kFuzzPartSeparator.size());
  }
  parts.push_back(rest);
  while (parts.size() < count) parts.emplace_back();
  return parts;
}

inline std::string join_parts(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += kFuzzPartSeparator;
    out += parts[i];
  }
  return out;
}

// With QUILLON_FUZZ_SEED_DIR set, writes each seed there as seed<N>; returns
// whether seeds were asked for.
inline bool write_seeds(const std::vector<std::string>& seeds) {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return false;
  for (size_t i = 0; i < seeds.size(); ++i) write_file(std::string(dir) + "/seed" + std::to_string(i), seeds[i]);
  return true;
}

}  // namespace fuzz_files
