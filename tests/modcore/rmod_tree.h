// A mods root in a fresh temporary folder for the mod core's tests, with
// manifests written into packages/<id>/<version>/ and the target both the
// manifests and the context use.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rmod_test {

namespace fs = std::filesystem;

inline const std::string kGame = "game";
inline const std::string kRom(64, 'a');

// A package header with one target of the test image, then `body` (its
// features, options, resources and plugins).
inline std::string manifest(const std::string& id, const std::string& version, const std::string& body,
                            const std::string& game = kGame, const std::string& rom = kRom) {
  return "format_version = 1\nid = \"" + id + "\"\nversion = \"" + version + "\"\nname = \"Package " + id +
         "\"\n[[target]]\ngame_id = \"" + game + "\"\nrom_sha256 = \"" + rom + "\"\n" + body;
}

inline std::string feature(const std::string& id, bool on, const std::string& more = "") {
  return "[[feature]]\nid = \"" + id + "\"\nname = \"Feature " + id + "\"\ndefault_enabled = " +
         (on ? "true" : "false") + "\n" + more;
}

inline std::string plugin(const std::string& feature_id, const std::string& plugin_id) {
  return "[[plugin]]\nfeature = \"" + feature_id + "\"\nid = \"" + plugin_id + "\"\n";
}

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Tree {
  Tree() {
    char tmpl[] = "/tmp/quillon_rmodt_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    root = dir / "mods";
    fs::create_directories(root / "packages");
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path version_dir(const std::string& id, const std::string& version) const {
    return root / "packages" / id / version;
  }
  void install(const std::string& id, const std::string& version, const std::string& body) const {
    write_file(version_dir(id, version) / "manifest.toml", manifest(id, version, body));
  }
  fs::path dir, root;
};

}  // namespace rmod_test
