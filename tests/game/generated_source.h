// Reading a unit's generated source, for tests of how the recompiler
// translated particular instructions.
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace gametest {

// The body of one generated function in the source at `path`, or "" when it
// is not there.
inline std::string function_body(const char* path, const std::string& name) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const size_t at = text.find("int32_t " + name + "(CpuState* c) {");
  if (at == std::string::npos) return "";
  const size_t end = text.find("\n}\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

inline size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace gametest
