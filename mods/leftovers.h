// Installs and removals that cannot leave a half package in packages/: an
// install unpacks into a staging folder of the mods root, a removal first
// renames the version folder out into a removal folder of the mods root and
// deletes it there. Either cut short leaves only that folder, which the next
// start clears and names in one line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mods {

// An exclusive lock on a folder or file for as long as the object lives, so
// that a start in another process leaves alone what an install or a removal
// still under way is using; a killed process lets go of it with its life.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& path);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The first folder of the tree whose entries this process may not delete,
// with the reason; "" when every one may be.
std::string first_undeletable(const std::filesystem::path& tree);

enum class Removal { not_moved, removed, left_over };
// Renames `version_dir` (<root>/packages/<id>/<version>) in one step to
// <root>/.removing-<n>/<id>/<version> and deletes that removal folder.
// not_moved: nothing changed; left_over: out of packages/, but some of it
// stayed in the removal folder for the next start. `error` says why.
Removal remove_version_folder(const std::filesystem::path& root, const std::filesystem::path& version_dir,
                              const std::string& id, const std::string& version, std::string& error);

// Deletes a tree without following links, as much of it as it can; on
// failure `error` names the first entry that stayed and the reason.
bool delete_tree(const std::filesystem::path& tree, std::string& error);

// Clears what cut-short installs and removals left in the mods root (staging
// folders, incoming archives, removal folders), leaving those a live process
// still holds; one line for what it did, one for each it could not do.
std::vector<std::string> clear_leftovers(const std::filesystem::path& root);

// "12.5 MB", "800 KB", "15 bytes".
std::string size_text(uint64_t bytes);

}  // namespace mods
