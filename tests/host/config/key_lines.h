// The key lines of a settings text, each with the whole text but that line:
// for the tests that drop one key of the file a first start writes.
#pragma once
#include <string>
#include <vector>

struct KeyLine {
  std::string key, without;
};

inline std::vector<KeyLine> key_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t nl = text.find('\n', pos);
    nl = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl;
  }
  std::vector<KeyLine> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t eq = l.find('=');
    if (l.empty() || l[0] == '#' || l[0] == '[' || eq == std::string::npos) continue;
    std::string key = l.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string without;
    for (size_t j = 0; j < lines.size(); ++j)
      if (j != i) without += lines[j];
    out.push_back({key, without});
  }
  return out;
}
