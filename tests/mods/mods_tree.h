// A mods root in a temporary folder with manifests written by the test.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scratch_folders.h"

namespace mods_tree {

namespace fs = std::filesystem;

inline const std::string kGame = "vornhollow";
inline const std::string kSha = std::string(64, 'a');

struct Tree {
  fs::path root;
  Tree() {
    root = scratch_folders::make("/tmp/quillon_mods_tree_XXXXXX");
    if (root.empty()) std::abort();
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // packages/<id>/<version>/manifest.toml with a target for this title
  // unless `targeted` is false, then the body.
  fs::path package(const std::string& id, const std::string& version, const std::string& body, bool targeted = true,
                   const std::string& dir_id = "") {
    const fs::path dir = root / "packages" / (dir_id.empty() ? id : dir_id) / version;
    fs::create_directories(dir);
    std::ofstream out(dir / "manifest.toml", std::ios::binary);
    out << "format_version = 1\nid = \"" << id << "\"\nversion = \"" << version << "\"\nname = \"" << id << "\"\n";
    out << "[[target]]\ngame_id = \"" << (targeted ? kGame : std::string("other")) << "\"\nrom_sha256 = \"" << kSha
        << "\"\n";
    out << body;
    return dir;
  }
};

// One feature block.
inline std::string feature(const std::string& id, const std::string& extra = "") {
  return "[[feature]]\nid = \"" + id + "\"\nname = \"" + id + " name\"\n" + extra;
}

}  // namespace mods_tree
