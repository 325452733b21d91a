// Lines of every unit's metadata (GAME_META_FILES, a ';'-separated list of
// the .meta files), and the `reconstructed` ranges among them: the guest
// bytes the listings rebuild from the game's own code, which the user's
// image is compared against.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace game_meta {

// Calls fn(bank, key, first word, second word) for every line.
template <typename Fn>
void for_each_line(const std::string& meta_files, Fn fn) {
  std::stringstream metas(meta_files);
  std::string path;
  while (std::getline(metas, path, ';')) {
    std::ifstream in(path);
    std::string line;
    unsigned bank = 0;
    while (std::getline(in, line)) {
      line = line.substr(0, line.find('#'));
      std::istringstream w(line);
      std::string key, a, b;
      w >> key >> a >> b;
      if (key == "unit") bank = (unsigned)std::stoul(a, nullptr, 16);
      fn((uint8_t)bank, key, a, b);
    }
  }
}

struct Range {
  uint8_t bank;
  uint16_t first, last;
};

inline std::vector<Range> reconstructed_ranges(const std::string& meta_files) {
  std::vector<Range> out;
  for_each_line(meta_files, [&](uint8_t bank, const std::string& key, const std::string& a, const std::string& b) {
    if (key == "reconstructed") out.push_back({bank, (uint16_t)std::stoul(a, nullptr, 16), (uint16_t)std::stoul(b, nullptr, 16)});
  });
  return out;
}

inline bool reconstructed(const std::vector<Range>& ranges, uint32_t a24) {
  for (const Range& r : ranges)
    if (r.bank == (uint8_t)(a24 >> 16) && r.first <= (uint16_t)a24 && (uint16_t)a24 <= r.last) return true;
  return false;
}

}  // namespace game_meta
