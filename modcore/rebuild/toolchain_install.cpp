// Installing a toolchain pack from a zip. The extraction tools run into a
// private directory beside the destination; the tree they leave is checked
// before it replaces the destination, because packs carry links and
// executables that the rebuild runs.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "modcore/archive/private_dir.h"
#include "modcore/rebuild/toolchain.h"

namespace modcore {

namespace fs = std::filesystem;

namespace {

const char kNoPack[] = "The zip did not contain a cmake-clang-v1 pack (no bin/cmake).";
const char kExtractFailed[] = "Failed to extract the toolchain zip (tar/unzip).";

bool run_ok(const char* const* argv) {
  int code = 1;
  return run_command(argv, &code) && code == 0;
}

void empty_dir(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    children.push_back(it->path());
  for (const fs::path& c : children) remove_tree_no_follow(c, ec);
}

bool resolves_inside(const fs::path& root, const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return false;
  const fs::path resolved = target.is_absolute() ? target : link.parent_path() / target;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path where = fs::weakly_canonical(resolved, ec);
  if (ec) return false;
  return where == base || is_strictly_inside(base, where);
}

// Files, directories and links that stay inside, walked without following
// any link.
bool tree_is_contained(const fs::path& root) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return false;
    switch (st.type()) {
      case fs::file_type::regular:
      case fs::file_type::directory:
        break;
      case fs::file_type::symlink:
        if (!resolves_inside(root, it->path())) return false;
        break;
      default:
        return false;
    }
  }
  return !ec;
}

bool extract(const std::string& zip, const fs::path& work) {
  const std::string dir = work.string();
  // Neither tool is given the options that keep absolute or ".." names.
  const char* tar[] = {"tar", "-x", "-f", zip.c_str(), "-C", dir.c_str(), nullptr};
  if (run_ok(tar)) return true;
  empty_dir(work);
  const char* unzip[] = {"unzip", "-q", zip.c_str(), "-d", dir.c_str(), nullptr};
  return run_ok(unzip);
}

}  // namespace

bool install_toolchain_zip(const char* zip_path, const char* destination, char* error, size_t capacity) {
  if (!zip_path || !path_is_file(zip_path)) {
    if (error && capacity > 0) std::snprintf(error, capacity, "Toolchain zip not found: %s", zip_path ? zip_path : "");
    return false;
  }
  if (!destination || !destination[0]) return false;
  std::error_code ec;
  // Absolute, so that no path can be taken for an option.
  const std::string zip = fs::absolute(zip_path, ec).string();
  if (ec) return false;
  fs::path dest = fs::absolute(destination, ec).lexically_normal();
  if (!ec && !dest.has_filename()) dest = dest.parent_path();  // a trailing separator
  if (ec || !dest.has_filename()) return false;
  const fs::path parent = dest.parent_path();
  make_dirs(parent.c_str());
  fs::path work;
  const std::string name = "." + dest.filename().string() + ".unpack-" + std::to_string(system_clock_ns());
  if (!path_is_dir(parent.c_str()) || !create_private_dir(parent, name, work)) {
    set_message(error, capacity, kExtractFailed);
    return false;
  }
  if (!extract(zip, work)) {
    remove_private_dir(parent, work);
    set_message(error, capacity, kExtractFailed);
    return false;
  }
  // The pack itself becomes the destination, also when the zip holds it
  // one level down, so that the search of the cache finds it there.
  // The search follows links, so the pack it names must itself be no link:
  // the rename would move the link, not a tree, into the cache.
  char pack[kToolchainPathMax];
  if (!find_toolchain_pack(work.c_str(), pack, sizeof pack) ||
      (fs::path(pack) != work && (is_link(pack) || !is_strictly_inside(work, pack))) || !tree_is_contained(pack)) {
    remove_private_dir(parent, work);
    set_message(error, capacity, kNoPack);
    return false;
  }
  if (fs::symlink_status(dest, ec).type() != fs::file_type::not_found) remove_tree_no_follow(dest, ec);
  fs::rename(pack, dest, ec);
  const bool ok = !ec;
  if (fs::exists(work, ec)) remove_private_dir(parent, work);
  return ok;
}

}  // namespace modcore
