// A zero-filled model on the heap (the record is large) and the ROM fixture.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "runtime/checksum/checksum.h"

// Uses std::free because new_model below gets its record from std::calloc, and memory from calloc
// must not go to delete.
struct ModelFree {
  void operator()(LauncherModel* m) const { std::free(m); }
};
using ModelPtr = std::unique_ptr<LauncherModel, ModelFree>;

inline ModelPtr new_model() { return ModelPtr((LauncherModel*)std::calloc(1, sizeof(LauncherModel))); }

// A path that cannot be opened gives an empty vector: the iterator then starts out equal to the
// end iterator.
inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary);
  f.write((const char*)data.data(), (std::streamsize)data.size());
}

inline std::vector<uint8_t> tiny_rom() { return read_bytes(TINY_LOROM_PATH); }

// Puts 512 zero bytes in front, so byte 0 of the ROM ends up at offset 512 of the result.
inline std::vector<uint8_t> with_copier_header(const std::vector<uint8_t>& rom) {
  std::vector<uint8_t> out(512, 0);
  out.insert(out.end(), rom.begin(), rom.end());
  return out;
}

/* The fixture's digests, which the tests expect the model to take over. */
struct RomDigests {
  uint8_t sha256[32];
  uint32_t crc32;
};

// Both digests cover the whole buffer. Pass the bare ROM, since the 512 bytes added by
// with_copier_header would change both values.
inline RomDigests digests_of(const std::vector<uint8_t>& rom) {
  RomDigests d;
  sha256_digest(rom.data(), rom.size(), d.sha256);
  d.crc32 = crc32_buffer(rom.data(), rom.size());
  return d;
}
