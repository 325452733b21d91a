// A copy of a host executable in a folder of the test's own: the launcher
// takes its assets from beside the running binary (never from the working
// folder), so a test's pictures go into "<folder>/assets" beside the copy.
// The copy finds its libraries through the build's absolute run path.
#pragma once

#include <filesystem>
#include <string>

inline std::string host_copy_in(const std::string& exe, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const std::string copy = folder + "/" + fs::path(exe).filename().string();
  fs::copy_file(exe, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return copy;
}
