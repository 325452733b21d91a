// Lines of every unit's metadata (GAME_META_FILES, a ';'-separated list of
// the .meta files): the `reconstructed` ranges, the guest bytes the listings
// rebuild from the game's own code, which the user's image is compared
// against; and the `after_call` widths, those a routine returns at when they
// differ from the ones it was called at.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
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

// Routine (24-bit entry) -> the P bits $20 (M) and $10 (X) it returns at.
inline std::map<uint32_t, uint8_t> after_call_widths(const std::string& meta_files) {
  std::map<uint32_t, uint8_t> out;
  for_each_line(meta_files, [&](uint8_t bank, const std::string& key, const std::string& a, const std::string& b) {
    if (key != "after_call" || b.size() != 4) return;
    const size_t colon = a.find(':');
    const uint32_t at = colon == std::string::npos
                            ? (uint32_t)bank << 16 | (uint32_t)std::stoul(a, nullptr, 16)
                            : (uint32_t)std::stoul(a.substr(0, colon), nullptr, 16) << 16 |
                                  (uint32_t)std::stoul(a.substr(colon + 1), nullptr, 16);
    out[at] = (uint8_t)((b[1] == '1' ? 0x20 : 0) | (b[3] == '1' ? 0x10 : 0));
  });
  return out;
}

}  // namespace game_meta
