// The reader of a package version's manifest.toml (see rmod_manifest.h).
#include "modcore/rmod/rmod_manifest.h"

#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "modcore/archive/manifest_lexer.h"

namespace modcore::rmod {

namespace {

namespace lx = modcore::lexer;

// Reads a manifest line by line into a ModManifest and then validates the result as a whole. The
// text parser splits the lines and hands each to Reader, which either switches section on a header
// or stores a key in the newest record of the current section. Values that depend on other
// records, such as an option's feature or its default, wait for the final checks, so those
// sections may come in either order. Plugins are the exception: they are attached to a feature
// while reading. The free functions at the end hold the identifier, hash and option rules that the
// checks use.
enum class Section { package, target, feature, option, option_choice, plugin, resource };

// Parsing state between lines. Reading starts in the package section and no header leads back to
// it, so package keys must stand before the first header. The manifest is filled in place, so a
// failed read leaves it partly filled.
struct Reader {
  Reader(ModManifest& manifest, std::string* error_text) : m(manifest), error(error_text) {}
  ModManifest& m;
  std::string* error;
  Section section = Section::package;
  // Points into m.targets, where adding another target may move the elements; header therefore
  // clears it and sets it again after each insertion.
  ManifestTarget* target = nullptr;
  std::string pending_feature, pending_id;

  bool fail(std::string message) {
    if (error) *error = std::move(message);
    return false;
  }

  // Attaches the plugin collected in the pending fields to its feature. It runs when the plugin
  // section ends, since "feature" and "id" may come in either order. The feature must already have
  // been read, with its id, above the plugin section. With nothing pending it succeeds without
  // change.
  bool flush_plugin() {
    if (pending_feature.empty() && pending_id.empty()) return true;
    ManifestFeature* f = nullptr;
    for (ManifestFeature& x : m.features)
      if (x.id == pending_feature) {
        f = &x;
        break;
      }
    if (!f || !is_valid_mod_id(pending_id)) return fail("plugin has an invalid feature or id");
    f->plugins.push_back(pending_id);
    pending_feature.clear();
    pending_id.clear();
    return true;
  }

  bool header(std::string_view name) {
    // The finished plugin must be stored before a following plugin section reuses the pending
    // fields.
    if (section == Section::plugin && !flush_plugin()) return false;
    target = nullptr;
    if (name == "target") {
      m.targets.emplace_back();
      target = &m.targets.back();
      section = Section::target;
    } else if (name == "feature") {
      m.features.emplace_back();
      section = Section::feature;
    } else if (name == "option") {
      m.options.emplace_back();
      section = Section::option;
    } else if (name == "option.choice") {
      // A choice belongs to the latest option, even if other sections stand between them; without
      // any option, back() would be undefined.
      if (m.options.empty()) return fail("option.choice appears before option");
      m.options.back().choices.emplace_back();
      section = Section::option_choice;
    } else if (name == "plugin") {
      section = Section::plugin;
    } else if (name == "resource" || name == "external_rom") {
      m.resources.emplace_back();
      section = Section::resource;
    } else {
      return fail("unsupported manifest section [[" + std::string(name) + "]]");
    }
    return true;
  }

  // Leaves out unchanged when the value is not a quoted string, which lets the "default" key try
  // other types afterwards.
  static bool str(std::string_view v, std::string& out) {
    std::string s;
    if (!lx::read_quoted(v, s)) return false;
    out = std::move(s);
    return true;
  }

  // One key line of the current section; false for an unknown key or a
  // value its reader or check refuses.
  bool key(std::string_view k, std::string_view v) {
    switch (section) {
      case Section::package: {
        if (k == "format_version") {
          int64_t n = 0;
          if (!lx::read_integer(v, n) || n != 1) return false;
          m.format_version = 1;
          return true;
        }
        // The two arrays are matched by index, so a new key needs its field at the same position
        // in both, and the loop bound must grow with them.
        std::string* fields[] = {&m.id, &m.version, &m.name, &m.author, &m.description, &m.license};
        const char* names[] = {"id", "version", "name", "author", "description", "license"};
        for (int i = 0; i < 6; i++)
          if (k == names[i]) return str(v, *fields[i]);
        std::string s;
        // These two keys are accepted but not stored; resolver must also have the one supported
        // value.
        if (k == "resolver") return str(v, s) && s == "declarative";
        if (k == "save_compatibility") return str(v, s);
        return false;
      }
      case Section::target:
        if (k == "game_id") return str(v, target->game_id);
        if (k == "rom_sha256") return str(v, target->rom_sha256);
        return false;
      case Section::feature: {
        ManifestFeature& f = m.features.back();
        if (k == "id") return str(v, f.id);
        if (k == "name") return str(v, f.name);
        if (k == "description") return str(v, f.description);
        if (k == "group") return str(v, f.group);
        std::string s;
        if (k == "requires") return str(v, s) && lx::read_requires(s, f.requires_);
        if (k == "channel") {
          if (!str(v, s) || (s != "stable" && s != "experimental" && s != "developer")) return false;
          f.channel = s;
          return true;
        }
        if (k == "default_enabled") return lx::read_boolean(v, f.default_enabled);
        return false;
      }
      case Section::option: {
        ManifestOption& o = m.options.back();
        std::string* fields[] = {&o.feature, &o.id, &o.label, &o.description, &o.group};
        const char* names[] = {"feature", "id", "label", "description", "group"};
        for (int i = 0; i < 5; i++)
          if (k == names[i]) return str(v, *fields[i]);
        if (k == "type") {
          std::string s;
          if (!str(v, s)) return false;
          if (s == "boolean")
            o.type = option_boolean;
          else if (s == "choice")
            o.type = option_choice;
          else if (s == "integer")
            o.type = option_integer;
          else
            return false;
          return true;
        }
        // Any of the three forms is kept as text, so "5" in quotes and a bare 5 both give 5. The
        // option's type may still follow on a later line, so whether the default fits is decided
        // in checks.
        if (k == "default") {
          std::string s;
          bool b = false;
          int64_t n = 0;
          if (str(v, s))
            o.default_value = s;
          else if (lx::read_boolean(v, b))
            o.default_value = b ? "true" : "false";
          else if (lx::read_integer(v, n))
            o.default_value = std::to_string(n);
          else
            return false;
          return true;
        }
        if (k == "min") return lx::read_integer(v, o.min);
        if (k == "max") return lx::read_integer(v, o.max);
        if (k == "step") return lx::read_integer(v, o.step);
        return false;
      }
      case Section::option_choice: {
        ManifestChoice& c = m.options.back().choices.back();
        if (k == "value") return str(v, c.value);
        if (k == "label") return str(v, c.label);
        return false;
      }
      case Section::plugin:
        if (k == "feature") return str(v, pending_feature);
        if (k == "id") return str(v, pending_id);
        return false;
      case Section::resource: {
        ManifestResource& r = m.resources.back();
        std::string* fields[] = {&r.feature, &r.id,     &r.label,         &r.description,
                                 &r.format,  &r.sha256, &r.file_patterns, &r.file_description};
        const char* names[] = {"feature", "id", "label", "description", "format", "sha256", "file_patterns",
                               "file_description"};
        for (int i = 0; i < 8; i++)
          if (k == names[i]) return str(v, *fields[i]);
        if (k == "size") {
          int64_t n = 0;
          // Zero and negative sizes are refused, so a stored size of 0 means that the key was
          // absent.
          if (!lx::read_integer(v, n) || n < 1) return false;
          r.size = n;
          return true;
        }
        if (k == "required") return lx::read_boolean(v, r.required);
        return false;
      }
    }
    return false;
  }

  bool line(std::string_view raw, int number) {
    const lx::Line l = lx::classify_line(raw);
    switch (l.kind) {
      case lx::Line::blank:
        return true;
      case lx::Line::header:
        return header(l.name);
      case lx::Line::invalid:
        return fail("invalid manifest line " + std::to_string(number));
      case lx::Line::key_value:
        if (!key(l.key, l.value))
          return fail("invalid or unsupported manifest field '" + std::string(l.key) + "' on line " +
                      std::to_string(number));
        return true;
    }
    return true;
  }

  // Runs once after the last line, when all records are present. It also fills in defaults for
  // file resources, so it changes the manifest as well as judging it.
  bool checks() {
    // The last plugin section has no header after it to trigger the flush.
    if (section == Section::plugin && !flush_plugin()) return false;
    // An id that is present but malformed gets its own message; a missing one falls through to the
    // general message below.
    if (!m.id.empty() && !is_valid_mod_id(m.id)) return fail("manifest has an invalid package id: " + m.id);
    // The version obeys the same rule as the id, so "1.0.0" passes while "1.0+a" does not, because
    // '+' is not an allowed character.
    if (m.format_version != 1 || !is_valid_mod_id(m.id) || !is_valid_mod_id(m.version) || m.name.empty() ||
        m.targets.empty() || m.features.empty())
      return fail("manifest is missing required package fields");
    for (const ManifestTarget& t : m.targets)
      if (t.game_id.empty() || !is_sha256_hex(t.rom_sha256)) return fail("manifest has an invalid target");
    std::set<std::string> feature_ids;
    for (const ManifestFeature& f : m.features)
      if (!is_valid_mod_id(f.id) || f.name.empty() || !feature_ids.insert(f.id).second)
        return fail("manifest has an invalid or duplicate feature");
    // Uniqueness is per feature: two features may both have an option "speed", but one feature may
    // not have it twice.
    std::set<std::pair<std::string, std::string>> option_ids;
    for (const ManifestOption& o : m.options) {
      if (!find_manifest_feature(m, o.feature) || !is_valid_mod_id(o.id) || o.label.empty() ||
          !option_ids.insert({o.feature, o.id}).second)
        return fail("manifest has an invalid option");
      std::string message;
      // An option without a "default" key still holds "false", so a choice option passes only if
      // one of its choices has that value.
      if (!check_option_value(o, o.default_value, &message)) return fail(message);
      if (o.type == option_choice) {
        bool ok = !o.choices.empty();
        for (const ManifestChoice& c : o.choices) ok = ok && !c.value.empty() && !c.label.empty();
        if (!ok) return fail("choice option has no valid choices");
      }
    }
    std::set<std::pair<std::string, std::string>> resource_ids;
    for (ManifestResource& r : m.resources) {
      if (!find_manifest_feature(m, r.feature) || !is_valid_mod_id(r.id) || r.label.empty() ||
          !resource_ids.insert({r.feature, r.id}).second)
        return fail("manifest has an invalid resource");
      if (!r.sha256.empty() && !is_sha256_hex(r.sha256)) return fail("manifest has an invalid resource sha256");
      // An empty format is allowed and is treated as a file by the branch below.
      if (!r.format.empty() && r.format != "file" && r.format != "directory" && r.format != "folder")
        return fail("resource format must be file or directory");
      if (is_directory_resource(r)) {
        if (!r.sha256.empty()) return fail("directory resources cannot declare a file hash");
      } else {
        if (r.file_patterns.empty()) r.file_patterns = "*";
        if (r.file_description.empty()) r.file_description = "Owner resource";
      }
    }
    return true;
  }
};

}  // namespace

// Lines are numbered from 1 for the messages. A final newline does not create an extra line:
// "a\nb\n" gives two lines, and "a\nb" also gives two. Empty text skips the loop and fails in
// checks for its missing fields.
bool parse_mod_manifest_text(std::string_view text, ModManifest& manifest, std::string* error) {
  Reader r(manifest, error);
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    const std::string_view raw = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    if (!r.line(raw, ++number)) return false;
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return r.checks();
}

bool parse_mod_manifest(const std::filesystem::path& path, ModManifest& manifest, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open manifest: " + path.string();
    return false;
  }
  // The whole file is copied into a string first, because the parser works on views into it.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_mod_manifest_text(text, manifest, error);
}

// Ids and versions become directory names, so separators and capitals are refused, as is a dot at
// either end, which rules out "..".
bool is_valid_mod_id(std::string_view t) {
  if (t.empty() || t.size() > 96) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')) return false;
  if (t.front() == '.' || t.back() == '.') return false;
  // Windows reserves device names even with an extension, so only the part before the first dot is
  // compared: "con.v1" and "com1.2" are refused, while "com10" and "console" pass.
  const std::string_view stem = t.substr(0, t.find('.'));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return false;
  if (stem.size() == 4 && (stem.substr(0, 3) == "com" || stem.substr(0, 3) == "lpt") && stem[3] >= '1' &&
      stem[3] <= '9')
    return false;
  return true;
}

// Only lowercase digits are accepted, so a hash written in capitals is refused.
bool is_sha256_hex(std::string_view t) {
  if (t.size() != 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Tests a value in its text form against the option's type. A failure message starts with the
// option's label, and error may be null.
bool check_option_value(const ManifestOption& o, std::string_view value, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = o.label + what;
    return false;
  };
  if (o.type == option_boolean) {
    if (value != "true" && value != "false") return fail(" must be true or false");
    return true;
  }
  if (o.type == option_choice) {
    for (const ManifestChoice& c : o.choices)
      if (c.value == value) return true;
    return fail(" has an unknown choice");
  }
  int64_t n = 0;
  // The step is counted from min, not from zero: with min 2, max 10 and step 3, the values 2, 5
  // and 8 pass, while 10 fails because 8 % 3 is 2. The step is tested before the remainder to
  // avoid dividing by zero, and 128 bits keep n - min from overflowing when the two lie far apart.
  if (!lx::read_integer(value, n) || n < o.min || n > o.max || o.step <= 0 ||
      ((__int128)n - (__int128)o.min) % o.step != 0)
    return fail(" is outside its allowed range");
  return true;
}

// The pointer refers to an element of m.features and is valid only while that vector is not
// changed. It is null when no feature has the id.
const ManifestFeature* find_manifest_feature(const ModManifest& m, std::string_view id) {
  for (const ManifestFeature& f : m.features)
    if (f.id == id) return &f;
  return nullptr;
}

// Both spellings are accepted in manifests, so callers should ask here instead of comparing the
// format themselves.
bool is_directory_resource(const ManifestResource& r) { return r.format == "directory" || r.format == "folder"; }

}  // namespace modcore::rmod
