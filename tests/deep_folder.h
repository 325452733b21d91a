// A chain of folders under a base, made so that the last one's path is as
// long as asked: for the paths near the system's limit a user's deep
// folders give.
#pragma once

#include <sys/stat.h>

#include <string>

// The path of the deepest folder, exactly length bytes long; empty when a
// folder cannot be made (or length is not past the base).
inline std::string make_deep_folder(const std::string& base, size_t length) {
  std::string deep = base;
  if (length <= base.size() + 1) return std::string();
  while (deep.size() < length) {
    const size_t left = length - deep.size() - 1;  // after this slash
    // Names of at most 240 bytes, none of fewer than 2.
    deep += "/" + std::string(left <= 240 ? left : left - 240 < 2 ? 200 : 240, 'd');
    if (mkdir(deep.c_str(), 0755) != 0) return std::string();
  }
  return deep;
}
