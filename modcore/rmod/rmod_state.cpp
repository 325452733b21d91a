// Opening a mods root and the state file (see rmod_state.h).
#include "modcore/rmod/rmod_state.h"


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "modcore/archive/digest.h"
#include "modcore/archive/manifest_lexer.h"
#include "modcore/archive/private_dir.h"
#include "modcore/rmod/rmod_catalog.h"
#include "modcore/rmod/rmod_envelope.h"
#include "modcore/rmod/rmod_resolve.h"
#include "modcore/rmod/rmod_select.h"
#include "modcore/rmod/rmod_values.h"
#include "runtime/file/atomic_file.h"

namespace modcore::rmod {

namespace {

namespace fs = std::filesystem;

// Binds a context to a mods root and moves its selections to and from a line-based text. Opening
// follows a fixed order: reset the context, set root and target, scan the catalogue, read the
// saved selections, resolve. The reader needs the catalogue in place because it searches the
// manifests for the owner of a resource that names no feature. It keeps its position in a section
// and three ids, while what it learns goes straight into the context's selections, which
// mod_state_text turns back into text.
enum class Section { none, package, feature, values, resource };

// One pass over the lines of a state file; the three current ids and the
// section carry from line to line.
class StateReader {
 public:
  explicit StateReader(ModCoreContext& c) : c_(c) {}

  void line(std::string_view raw) {
    const std::string_view text = lexer::trim(lexer::strip_comment(raw));
    if (text.empty()) return;
    // A new block forgets the ids of the one before, so a block with a missing or unreadable id
    // cannot write into its predecessor's entry.
    if (text == "[[package]]" || text == "[[feature]]" || text == "[[resource]]") {
      package_.clear();
      feature_.clear();
      resource_.clear();
      section_ = text == "[[package]]" ? Section::package
                 : text == "[[feature]]" ? Section::feature
                                         : Section::resource;
      return;
    }
    // The ids stay as they are, which ties the values to the feature named above. Without one,
    // feature() gives null and the lines are dropped.
    if (text == "[feature.values]") {
      section_ = Section::values;
      return;
    }
    // Only the first equals sign splits the line, so a quoted path may contain more of them.
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || section_ == Section::none) return;
    key(lexer::trim(text.substr(0, eq)), lexer::trim(text.substr(eq + 1)));
  }

 private:
  // Only a value that reads changes anything.
  static bool string_of(std::string_view value, std::string& out) {
    std::string v;
    if (!lexer::read_quoted(value, v)) return false;
    out = std::move(v);
    return true;
  }

  ModPackageSelection* package() {
    return package_.empty() ? nullptr : &c_.selections[package_];
  }
  ModFeatureSelection* feature() {
    // Both ids must be known before a feature entry is created, but their order does not matter.
    // An enabled line that comes before either of them is dropped.
    ModPackageSelection* p = package();
    return p && !feature_.empty() ? &feature_selection(*p, feature_) : nullptr;
  }

  void set_package(std::string_view value) {
    if (string_of(value, package_)) package();
  }
  void set_feature(std::string_view value) {
    if (string_of(value, feature_)) feature();
  }

  // The first feature of the package in effect, in manifest order, that
  // owns a resource of that id.
  void infer_feature() {
    // Uses the version read so far, so a package block has to come before the resource block for
    // its version to count. mod_state_text writes them in that order.
    const ModManifest* m = selected_manifest(c_, package_);
    if (!m) return;
    for (const ManifestFeature& f : m->features)
      for (const ManifestResource& r : m->resources)
        if (r.feature == f.id && r.id == resource_) {
          feature_ = f.id;
          return;
        }
  }

  void key(std::string_view key, std::string_view value) {
    bool flag = false;
    std::string text;
    switch (section_) {
      case Section::none:
        return;
      case Section::package:
        if (key == "id") {
          set_package(value);
        } else if (key == "version") {
          if (ModPackageSelection* p = package(); p && string_of(value, text)) p->version = std::move(text);
        }
        return;
      case Section::feature:
        if (key == "package_id") {
          set_package(value);
        } else if (key == "id") {
          set_feature(value);
        } else if (key == "enabled") {
          ModFeatureSelection* f = feature();
          if (f && lexer::read_boolean(value, flag)) {
            f->enabled = flag;
            // A flag read from the file counts as the user's choice, so the manifest's default no
            // longer applies to this feature.
            f->explicit_ = true;
          }
        }
        return;
      case Section::values:
        if (ModFeatureSelection* f = feature(); f && string_of(value, text)) f->values[std::string(key)] = text;
        return;
      case Section::resource:
        if (key == "package_id") {
          set_package(value);
        } else if (key == "feature_id") {
          set_feature(value);
        } else if (key == "id") {
          if (!string_of(value, resource_) || package_.empty() || resource_.empty()) return;
          // Inference happens on the id line, so package_id has to come before it. A feature_id
          // read earlier wins.
          if (feature_.empty()) infer_feature();
          // Keeps a path already stored under this id and otherwise adds an empty one, which
          // mod_state_text does not write.
          if (ModFeatureSelection* f = feature()) f->resources.try_emplace(resource_);
        } else if (key == "path") {
          ModFeatureSelection* f = feature();
          if (f && !resource_.empty() && string_of(value, text)) f->resources[resource_] = std::move(text);
        }
        return;
    }
  }

  ModCoreContext& c_;
  Section section_ = Section::none;
  std::string package_, feature_, resource_;
};

// The whole file, up to a read error, which ends it like the end of file.
bool read_file_text(const fs::path& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
  std::fclose(f);
  return true;
}

bool fail(ModCoreContext& c, std::string& error, std::string text) {
  c.last_error = std::move(text);
  error = c.last_error;
  return false;
}

}  // namespace

void read_mod_state_text(ModCoreContext& c, std::string_view text) {
  StateReader reader(c);
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    // With no line feed left, `lf` is npos and substr takes the rest, so a last line without a
    // line feed is still read.
    reader.line(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

std::string mod_state_text(const ModCoreContext& c) {
  std::string out = "format_version = 1\n";
  for (const auto& [id, p] : c.selections)
    out += "\n[[package]]\nid = " + toml_quote(id) + "\nversion = " + toml_quote(p.version) + "\n";
  for (const auto& [id, p] : c.selections)
    for (const auto& [fid, f] : p.features) {
      out += "\n[[feature]]\npackage_id = " + toml_quote(id) + "\nid = " + toml_quote(fid) +
             "\nenabled = " + (f.enabled ? "true" : "false") + "\n";
      // The values table names no feature, so it has to follow its own feature block directly; the
      // reader ties the two by position. Resource blocks can come after it because they repeat
      // both ids.
      if (!f.values.empty()) {
        out += "\n[feature.values]\n";
        for (const auto& [key, value] : f.values) out += key + " = " + toml_quote(value) + "\n";
      }
      for (const auto& [rid, path] : f.resources)
        if (!path.empty())
          out += "\n[[resource]]\npackage_id = " + toml_quote(id) + "\nfeature_id = " + toml_quote(fid) +
                 "\nid = " + toml_quote(rid) + "\npath = " + toml_quote(path) + "\n";
    }
  return out;
}

bool write_mod_state(ModCoreContext& c, std::string& error) {
  std::error_code ec;
  fs::create_directories(c.mods_root, ec);  // a failure shows in the steps below
  const fs::path state = c.mods_root / "state.toml";
  const fs::path temporary = c.mods_root / "state.toml.tmp";
  if (is_link(temporary) || is_link(state)) return fail(c, error, "Mod state paths cannot be links");
  // The writer does not follow a link planted at the temporary name after
  // the check; the temporary file stays behind when it cannot be renamed.
  const AtomicFileOptions options = {".tmp", 0666, ATOMIC_FILE_KEEP_UNPUBLISHED, nullptr};
  const std::string text = mod_state_text(c);
  AtomicFile* f = atomic_file_open_options(state.c_str(), text.size(), &options);
  if (!f) return fail(c, error, "cannot write mod state");
  if (!atomic_file_append(f, text.data(), text.size())) {
    atomic_file_discard(f);
    return fail(c, error, "cannot finish writing mod state");
  }
  // No branch uses `f` after the commit; only a failed append takes the discard above.
  switch (atomic_file_commit_status(f)) {
    case ATOMIC_COMMIT_DONE: return true;
    case ATOMIC_COMMIT_UNPUBLISHED:
      return fail(c, error, std::string("cannot publish mod state: ") + std::strerror(errno));
    default: return fail(c, error, "cannot finish writing mod state");
  }
}

bool write_mod_state(std::string& error) { return write_mod_state(require_current_context(), error); }

bool open_mod_catalog(ModCoreContext& c, const fs::path& root, const std::string& game_id,
                      const std::string& rom_sha256, std::string& error) {
  // The activation run walks the active plan; replacing it under a running
  // plugin would pull the list from under that walk.
  if (c.current_activation) throw std::runtime_error("a mods root cannot be opened while a plugin is being activated");
  // Even when a reset callback raises an error the context is reset first,
  // so a failed open never leaves it opened.
  std::exception_ptr raised;
  try {
    deactivate(c);
  } catch (...) {
    raised = std::current_exception();
  }
  // Assigning a fresh ModCoreContext replaces every field, so the plugins and reset callbacks are
  // moved out first and put back, or their registrations would be lost.
  std::map<std::string, ModPlugin> plugins = std::move(c.plugins);
  std::vector<Callback> resets = std::move(c.reset_callbacks);
  c = ModCoreContext{};
  c.plugins = std::move(plugins);
  c.reset_callbacks = std::move(resets);
  if (raised) std::rethrow_exception(raised);
  c.mods_root = root;
  c.target_game_id = game_id;
  c.target_rom_sha256 = rom_sha256;
  if (game_id.empty() || !is_sha256_hex(rom_sha256)) return fail(c, error, "Invalid mod target identity");
  // Has to run before the state is read and the plan resolved, since both look manifests up in the
  // catalogue.
  if (!scan_mod_catalog(c, c.last_error)) return error = c.last_error, false;
  const fs::path state = root / "state.toml";
  std::error_code ec;
  const fs::file_status st = fs::status(state, ec);
  // The type is tested before `ec` because a missing file may set `ec` as well. A missing
  // state.toml is normal and leaves the selections to the defaults; one that exists but cannot be
  // inspected throws.
  if (st.type() != fs::file_type::not_found) {
    if (ec) throw fs::filesystem_error("cannot inspect mod state", state, ec);
    std::string text;
    if (!read_file_text(state, text)) return fail(c, error, "cannot read mod state");
    read_mod_state_text(c, text);
  }
  // Issues in the plan do not fail the open; they stay in `resolved_plan` for the caller to look
  // at.
  c.resolved_plan = resolve_mod_plan(c);
  // Set only after the last step that can fail, so an exit between the reset and here leaves it
  // false.
  c.opened = true;
  c.last_error.clear();
  return true;
}

bool open_mod_catalog(const fs::path& root, const std::string& game_id, const std::string& rom_sha256,
                      std::string& error) {
  return open_mod_catalog(require_current_context(), root, game_id, rom_sha256, error);
}

}  // namespace modcore::rmod

using namespace modcore::rmod;

extern "C" int32_t modcore_open(RmodContext* context, const char* mods_root, const char* game_id,
                                const char* rom_sha256) {
  return envelope(context_of(context), 0, [&](ModCoreContext& c) -> int32_t {
    std::string error;
    // Null ids become empty strings, which are refused as an invalid target, but only after the
    // context has been reset. A null root means the relative folder "mods".
    return open_mod_catalog(c, mods_root ? mods_root : "mods", game_id ? game_id : "", rom_sha256 ? rom_sha256 : "",
                            error)
               ? 1
               : 0;
  });
}
