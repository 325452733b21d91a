/*
 * Makes, checks, publishes and deletes the directories an install works in, each below a root its
 * caller names. A package is staged in a directory named after the clock, package_destination
 * works out where it belongs, and publish_staging_dir moves it there with one rename;
 * remove_private_dir drops a staging tree. Creation, removal and destination all rest on
 * is_strictly_inside, and no state is kept between calls.
 */
#include "modcore/archive/private_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <vector>

namespace modcore {

namespace fs = std::filesystem;

bool write_all(int fd, const void* data, size_t size) {
  const uint8_t* at = (const uint8_t*)data;
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as failure, since retrying it could loop for ever.
    if (n <= 0) return false;
    at += n;
    size -= (size_t)n;
  }
  return true;
}

bool is_link(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::symlink;
}

bool is_strictly_inside(const fs::path& base, const fs::path& candidate) {
  std::error_code ec;
  const fs::path b = fs::canonical(base, ec);
  if (ec) return false;
  // The weak form resolves the part that exists and keeps the rest as text, so a directory can be
  // checked before it is made.
  const fs::path c = fs::weakly_canonical(candidate, ec);
  if (ec) return false;
  const fs::path rel = c.lexically_relative(b);
  // With base /m, /m/a/b gives "a/b" and passes; /m itself gives "." and /n gives "../n", and both
  // are refused.
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

bool create_private_dir(const fs::path& root, const std::string& name, fs::path& out) {
  const fs::path dir = root / name;
  if (!is_strictly_inside(root, dir)) return false;
  if (::mkdir(dir.c_str(), 0700) != 0) return false;
  out = dir;
  return true;
}

bool remove_tree_no_follow(const fs::path& path, std::error_code& ec) {
  ec.clear();
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec) return false;
  if (st.type() == fs::file_type::directory) {
    std::vector<fs::path> children;
    // The names are collected before anything is deleted, so the iteration never runs over a
    // directory that is changing.
    for (fs::directory_iterator it(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      children.push_back(it->path());
    if (ec) return false;
    for (const fs::path& c : children)
      if (!remove_tree_no_follow(c, ec)) return false;
  }
  return fs::remove(path, ec) && !ec;
}

void remove_private_dir(const fs::path& root, const fs::path& dir) {
  if (dir.empty() || is_link(dir) || !is_strictly_inside(root, dir)) return;
  std::error_code ec;
  remove_tree_no_follow(dir, ec);
}

uint64_t system_clock_ns() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool create_staging_dir(const fs::path& root, uint64_t clock_ns, fs::path& out) {
  return create_private_dir(root, ".staging-" + std::to_string(clock_ns), out);
}

bool package_destination(const fs::path& root, const std::string& id, const std::string& version, fs::path& out) {
  const fs::path packages = root / "packages";
  const fs::path destination = packages / id / version;
  // The containment test resolves links on both sides, so a linked "packages" would pass it; the
  // link tests have to be made separately.
  if (is_link(packages) || is_link(destination.parent_path()) || !is_strictly_inside(packages, destination))
    return false;
  out = destination;
  return true;
}

bool publish_staging_dir(const fs::path& staging, const fs::path& destination, std::error_code& ec) {
  fs::create_directories(destination.parent_path(), ec);
  // A non-empty directory already at the destination makes the rename fail, so an existing
  // version's files are not replaced.
  if (!ec) fs::rename(staging, destination, ec);
  return !ec;
}

}  // namespace modcore
