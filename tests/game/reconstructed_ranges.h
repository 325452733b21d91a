// The `reconstructed` ranges of every unit's metadata (GAME_META_FILES, a
// ';'-separated list of the .meta files): the guest bytes the listings
// rebuild from the game's own code, which the user's image is compared
// against.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace game_meta {

struct Range {
  uint8_t bank;
  uint16_t first, last;
};

inline std::vector<Range> reconstructed_ranges(const std::string& meta_files) {
  std::vector<Range> out;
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
      if (key == "reconstructed")
        out.push_back({(uint8_t)bank, (uint16_t)std::stoul(a, nullptr, 16), (uint16_t)std::stoul(b, nullptr, 16)});
    }
  }
  return out;
}

inline bool reconstructed(const std::vector<Range>& ranges, uint32_t a24) {
  for (const Range& r : ranges)
    if (r.bank == (uint8_t)(a24 >> 16) && r.first <= (uint16_t)a24 && (uint16_t)a24 <= r.last) return true;
  return false;
}

}  // namespace game_meta
