/*
 * Takes an installed version out of use before deleting it, and at a start clears what an
 * unfinished removal or install left. remove_version_folder makes a .removing- folder, locks it,
 * renames the version into it and deletes the whole. clear_leftovers finds such folders by their
 * name prefix and tries the same lock, so work going on in another process is passed over. Both
 * delete through delete_tree, which carries on past a failure and reports the first one.
 */
#include "mods/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "modcore/archive/private_dir.h"
#include "mods/manifest_syntax.h"

namespace mods {

namespace fs = std::filesystem;

// Leaves fd_ at -1 on any failure, so held() cannot tell a missing path from one that another
// process has locked. O_NOFOLLOW refuses a link as the last part of the path, and O_CLOEXEC keeps
// a program started meanwhile from inheriting the descriptor and with it the lock.
FolderLock::FolderLock(const fs::path& path) {
  // Non-blocking, so a FIFO of such a name cannot hold up a start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

// Closing the descriptor is what gives up the flock; there is no separate unlock.
FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// Tests a folder before its subfolders. Deleting an entry takes write and search permission on the
// folder that holds it, so only folders are tested; a missing path, a file or a link gives "". The
// folder that holds the tree itself is not looked at.
std::string first_undeletable(const fs::path& tree) {
  std::error_code ec;
  if (fs::symlink_status(tree, ec).type() != fs::file_type::directory) return {};
  if (::access(tree.c_str(), W_OK | X_OK) != 0) return path_to_string(tree) + ": " + std::strerror(errno);
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(tree, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code sec;
    if (it->symlink_status(sec).type() == fs::file_type::directory) folders.push_back(it->path());
  }
  if (ec) return path_to_string(tree) + ": " + ec.message();
  for (const fs::path& f : folders)
    if (std::string why = first_undeletable(f); !why.empty()) return why;
  return {};
}

bool delete_tree(const fs::path& tree, std::string& error) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(tree, ec);
  // Tested ahead of ec, because symlink_status may set ec for a missing path as well, and a tree
  // already gone counts as deleted.
  if (st.type() == fs::file_type::not_found) return true;
  // Writes only into an empty error, so the first fault survives the recursion; a string that
  // already holds text gets no new reason.
  auto fault = [&](const fs::path& where, const std::error_code& why) {
    if (error.empty()) error = path_to_string(where) + ": " + why.message();
    return false;
  };
  if (ec) return fault(tree, ec);
  // In the loop below the recursive call stands left of &&, so one failed child does not stop the
  // others from being tried.
  bool ok = true;
  if (st.type() == fs::file_type::directory) {
    // The paths are gathered first, so that nothing is deleted while the folder is still being
    // read.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(tree, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      children.push_back(it->path());
    if (ec) return fault(tree, ec);
    // Everything that can go goes, so that what stays is as small as it can be.
    for (const fs::path& c : children) ok = delete_tree(c, error) && ok;
  }
  if (!ok) return false;
  // remove gives false with ec clear when the entry has vanished meanwhile; io_error then supplies
  // a reason.
  if (!fs::remove(tree, ec) || ec) return fault(tree, ec ? ec : std::make_error_code(std::errc::io_error));
  return true;
}

namespace {

uint64_t tree_bytes(const fs::path& tree) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(tree, ec);
  if (ec) return 0;
  if (st.type() == fs::file_type::regular) {
    const uintmax_t n = fs::file_size(tree, ec);
    return ec ? 0 : (uint64_t)n;
  }
  if (st.type() != fs::file_type::directory) return 0;
  uint64_t total = 0;
  for (fs::directory_iterator it(tree, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    total += tree_bytes(it->path());
  return total;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "<id> <version>" of a removal folder, from the one entry at each level;
// "" when no version was moved in (cut before the rename: the package
// stayed where it was).
std::string removal_subject(const fs::path& removal) {
  std::error_code ec;
  // An entry foo/1.2 in the folder gives "foo 1.2"; an id folder with nothing in it falls through
  // to the final "".
  for (fs::directory_iterator id(removal, ec); !ec && id != fs::directory_iterator(); id.increment(ec)) {
    std::error_code vec;
    for (fs::directory_iterator v(id->path(), vec); !vec && v != fs::directory_iterator(); v.increment(vec))
      return id->path().filename().native() + " " + v->path().filename().native();
  }
  return {};
}

}  // namespace

Removal remove_version_folder(const fs::path& root, const fs::path& version_dir, const std::string& id,
                              const std::string& version, std::string& error) {
  fs::path removal;
  if (!modcore::create_private_dir(root, ".removing-" + std::to_string(modcore::system_clock_ns()), removal)) {
    error = "cannot make a removal folder in " + path_to_string(root) + ": " + std::strerror(errno);
    return Removal::not_moved;
  }
  // Lives until the return and so spans delete_tree too: while it is held, clear_leftovers in
  // another process passes this folder over.
  FolderLock lock(removal);
  std::error_code ec;
  fs::create_directory(removal / id, ec);
  if (!ec) fs::rename(version_dir, removal / id / version, ec);
  if (ec) {
    error = path_to_string(version_dir) + ": " + ec.message();
    // error already holds why the move failed; a fault in this clean-up goes unreported.
    std::string ignored;
    delete_tree(removal, ignored);
    return Removal::not_moved;
  }
  return delete_tree(removal, error) ? Removal::removed : Removal::left_over;
}

std::string size_text(uint64_t bytes) {
  char text[32];
  // Decimal units, cut down for KB and rounded for MB: 1999 gives "1 KB", 999999 gives "999 KB"
  // and 1000000 gives "1.0 MB".
  if (bytes >= 1000000)
    std::snprintf(text, sizeof text, "%.1f MB", (double)bytes / 1e6);
  else if (bytes >= 1000)
    std::snprintf(text, sizeof text, "%llu KB", (unsigned long long)(bytes / 1000));
  else
    std::snprintf(text, sizeof text, "%llu bytes", (unsigned long long)bytes);
  return text;
}

std::vector<std::string> clear_leftovers(const fs::path& root) {
  std::vector<std::string> lines;
  std::vector<fs::path> installs, removals;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().native();
    std::error_code sec;
    // The type of the entry itself, so a link bearing one of these names matches no case and
    // stays.
    const fs::file_type type = it->symlink_status(sec).type();
    if (type == fs::file_type::directory && starts_with(name, ".staging-"))
      installs.push_back(it->path());
    else if (type == fs::file_type::regular && starts_with(name, ".incoming-") && ends_with(name, ".snesmod"))
      installs.push_back(it->path());
    else if (type == fs::file_type::directory && starts_with(name, ".removing-"))
      removals.push_back(it->path());
  }
  int cleared = 0;
  uint64_t freed = 0;
  for (const fs::path& p : installs) {
    FolderLock lock(p);
    if (!lock.held()) continue;  // an install under way in another process
    const uint64_t bytes = tree_bytes(p);
    std::string why;
    if (delete_tree(p, why)) {
      cleared++;
      freed += bytes;
    } else {
      lines.push_back("cannot clear what a cut-short install left in " + path_to_string(p) + ": " + why);
    }
  }
  if (cleared > 0)
    lines.insert(lines.begin(), "cleared what " + std::to_string(cleared) +
                                    (cleared == 1 ? " cut-short install" : " cut-short installs") + " left (" +
                                    size_text(freed) + " given back)");
  for (const fs::path& p : removals) {
    FolderLock lock(p);
    if (!lock.held()) continue;  // a removal under way in another process
    // Read while the folder is whole, since delete_tree would take the names with it. When the
    // deletion fails, the size is measured anew and so covers just what stayed.
    const std::string subject = removal_subject(p);
    const uint64_t bytes = tree_bytes(p);
    std::string why;
    if (subject.empty()) {
      if (!delete_tree(p, why)) lines.push_back("cannot clear the empty removal folder " + path_to_string(p) + ": " + why);
      continue;  // nothing of a package was in it: nothing to tell
    }
    if (delete_tree(p, why))
      lines.push_back("finished removing " + subject + ", cut short before (" + size_text(bytes) + " given back)");
    else
      lines.push_back("cannot finish removing " + subject + ": " + why + "; " + size_text(tree_bytes(p)) +
                      " stay in " + path_to_string(p));
  }
  return lines;
}

}  // namespace mods
