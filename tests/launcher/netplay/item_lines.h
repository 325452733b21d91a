// The "item LABEL x0 y0 x1 y1" lines a launcher run prints, by label; a
// label may hold spaces, so the four numbers are read from the line's end.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/launcher/driver/driver_runs.h"

inline std::map<std::string, Rect> item_lines(const std::string& text) {
  std::map<std::string, Rect> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::vector<std::string> words;
    for (std::string w; f >> w;) words.push_back(w);
    if (words.size() < 6 || words[0] != "item") continue;
    std::string label = words[1];
    for (size_t i = 2; i + 4 < words.size(); ++i) label += " " + words[i];
    const size_t n = words.size();
    out[label] = Rect{std::stof(words[n - 4]), std::stof(words[n - 3]), std::stof(words[n - 2]), std::stof(words[n - 1])};
  }
  return out;
}
