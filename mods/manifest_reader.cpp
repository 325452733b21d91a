// The line-by-line half of the manifest reader: sections, keys and values.
// The checks after the last line are in manifest_checks.cpp.
#include <cstdlib>

#include "host/base/text_util.h"
#include "host/base/utf8_text.h"
#include "mods/manifest.h"
#include "mods/manifest_checks.h"
#include "mods/manifest_syntax.h"
#include "mods/unicode_text.h"
#include "modcore/archive/manifest_lexer.h"
#include "runtime/file/regular_file.h"

namespace mods {

namespace {

// 16 * 1,048,576 = 16,777,216 bytes, handed to regular_file_read as the limit.
constexpr uint64_t kMaxManifestBytes = 16u << 20;

namespace lexer = modcore::lexer;

// The section the last header opened; it decides which keys field() takes and which record they go
// to.
enum class Section { top, target, feature, option, choice, plugin, resource, variant, patch };

// Takes the lines of one manifest in order through line(), then finish() once; the caller stops at
// the first false. Most headers append an empty record, and the keys after them fill it as back()
// of its list; a plugin block is collected in two strings instead and stored when it ends. The
// package and the error are held by reference and must outlive the reader.
class Reader {
 public:
  Reader(ModPackageVersion& package, std::string& error) : p_(package), error_(error) {}

  // False once a line has failed; `error_` then holds the message.
  bool line(std::string_view raw) {
    // Raised before anything can return, so blank lines count too and the first line is 1.
    number_++;
    // A byte that is no UTF-8 would garble the name drawn from it, a NUL cut
    // it short: the line is shown with the byte.
    if (const char* why = unread_line_bytes(raw)) {
      // A line of up to 60 bytes is shown whole; a longer one is cut and gets "..." after it.
      // utf8_cut_length picks the place, as byte 60 may fall inside a character.
      const size_t cut = raw.size() <= 60 ? raw.size() : utf8_cut_length(raw.data(), 60);
      return fail("manifest line " + std::to_string(number_) + " " + why + ": '" +
                  shown_manifest_text(raw.substr(0, cut)) + (cut < raw.size() ? "...'" : "'"));
    }
    const lexer::Line l = lexer::classify_line(raw);
    switch (l.kind) {
      case lexer::Line::blank: return true;
      case lexer::Line::invalid: return fail("invalid manifest line " + std::to_string(number_));
      case lexer::Line::header: return header(l.name);
      case lexer::Line::key_value: {
        std::string key;
        // A key that cannot be read, one the section does not know and a value of the wrong form
        // all end in the one message below; field() is not called when read_key fails.
        if (!lexer::read_key(l.key, key) || !field(key, l.value)) {
          // The value is shown when it hides a character that may be the fault.
          const std::string value = shown_manifest_text(l.value);
          return fail("invalid or unsupported manifest field '" + shown_manifest_text(l.key) + "'" +
                      (value != l.value ? " = '" + value + "'" : "") + " on line " + std::to_string(number_));
        }
        return true;
      }
    }
    return true;
  }

  // No header follows the last section, so a plugin block at the end is closed here. Its failure
  // skips the checks and keeps its own message.
  bool finish() { return end_plugin() && check_package_manifest(p_, error_); }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool header(std::string_view name) {
    // Comes before section_ changes, as end_plugin looks at section_ to see whether a plugin block
    // is being left.
    if (!end_plugin()) return false;
    if (name == "target") {
      p_.targets.emplace_back();
      section_ = Section::target;
    } else if (name == "feature") {
      p_.features.emplace_back();
      section_ = Section::feature;
    } else if (name == "option") {
      p_.options.emplace_back();
      section_ = Section::option;
    } else if (name == "option.choice") {
      // A choice joins the latest option even when other sections stand in between: after
      // [[option]], [[feature]], [[option.choice]] it still goes to that option.
      if (p_.options.empty()) return fail("option.choice appears before option");
      p_.options.back().choices.emplace_back();
      section_ = Section::choice;
    } else if (name == "plugin") {
      // No record is added: the two values wait in plugin_feature_ and plugin_id_ until
      // end_plugin.
      section_ = Section::plugin;
    } else if (name == "resource" || name == "external_rom") {
      // Both names fill the same list, and which of them was written is not kept.
      p_.resources.emplace_back();
      section_ = Section::resource;
    } else if (name == "variant") {
      p_.variants.emplace_back();
      section_ = Section::variant;
    } else if (name == "patch") {
      p_.patches.emplace_back();
      section_ = Section::patch;
    } else {
      return fail("unsupported manifest section [[" + shown_manifest_text(name) + "]]");
    }
    return true;
  }

  // A plugin block binds to the first feature declared above it.
  bool end_plugin() {
    // A block with both values empty is passed over without a message; one with either of them set
    // is checked.
    if (section_ != Section::plugin || (plugin_feature_.empty() && plugin_id_.empty())) return true;
    // A plugin placed above its feature finds nothing and fails, since features are added as their
    // headers are read.
    ModFeature* feature = nullptr;
    for (ModFeature& f : p_.features) {
      if (f.id == plugin_feature_) {
        feature = &f;
        break;
      }
    }
    if (!feature || !is_valid_mod_id(plugin_id_)) return fail("plugin has an invalid feature or id");
    feature->plugins.push_back(plugin_id_);
    // Emptied for the next block, which would otherwise inherit whichever value it leaves out.
    plugin_feature_.clear();
    plugin_id_.clear();
    return true;
  }

  // False for a key the section does not list or a value of the wrong form.
  bool field(std::string_view key, std::string_view value) {
    // back() is never asked of an empty list here: every section but top and plugin is entered
    // through a header that has just appended a record.
    switch (section_) {
      case Section::top: return top_field(key, value);
      case Section::target: {
        ModTarget& t = p_.targets.back();
        if (key == "game_id") return read_string_field(value, t.game_id);
        if (key == "rom_sha256") return read_string_field(value, t.rom_sha256);
        return false;
      }
      case Section::feature: return feature_field(p_.features.back(), key, value);
      case Section::option: return option_field(p_.options.back(), key, value);
      case Section::choice: {
        // Still the choice its header added, because a new option would have ended this section.
        ModChoice& c = p_.options.back().choices.back();
        if (key == "value") return read_string_field(value, c.value);
        if (key == "label") return read_string_field(value, c.label);
        return false;
      }
      case Section::plugin:
        if (key == "feature") return read_string_field(value, plugin_feature_);
        if (key == "id") return read_string_field(value, plugin_id_);
        return false;
      case Section::resource: return resource_field(p_.resources.back(), key, value);
      case Section::variant: return variant_field(p_.variants.back(), key, value);
      case Section::patch: {
        ModPatch& x = p_.patches.back();
        if (key == "feature") return read_string_field(value, x.feature);
        if (key == "id") return read_string_field(value, x.id);
        if (key == "file") return read_string_field(value, x.file);
        if (key == "target_sha256") return read_string_field(value, x.target_sha256);
        return false;
      }
    }
    return false;
  }

  bool top_field(std::string_view key, std::string_view value) {
    if (key == "format_version") {
      // 1 is the only version taken, so format_version stays 0 when the manifest leaves the key
      // out, and the final checks refuse that.
      int64_t v = 0;
      if (!parse_manifest_integer(value, v) || v != 1) return false;
      p_.format_version = 1;
      return true;
    }
    // Maps the key to the member it fills; nullptr sends it on to the keys that need a reading of
    // their own.
    std::string* text = key == "id"            ? &p_.id
                        : key == "version"     ? &p_.version
                        : key == "name"        ? &p_.name
                        : key == "author"      ? &p_.author
                        : key == "source_name" ? &p_.source_name
                        : key == "source_url"  ? &p_.source_url
                        : key == "description" ? &p_.description
                        : key == "license"     ? &p_.license
                                               : nullptr;
    if (text) return read_string_field(value, *text);
    // resolver and save_compatibility are checked but not stored: the first must be "declarative",
    // the second may be any quoted string.
    std::string word;
    if (key == "resolver") return parse_quoted_string(value, word) && word == "declarative";
    if (key == "save_compatibility") return parse_quoted_string(value, word);
    return false;
  }

  static bool feature_field(ModFeature& f, std::string_view key, std::string_view value) {
    std::string* text = key == "id"            ? &f.id
                        : key == "name"        ? &f.name
                        : key == "author"      ? &f.author
                        : key == "source_name" ? &f.source_name
                        : key == "source_url"  ? &f.source_url
                        : key == "description" ? &f.description
                        : key == "group"       ? &f.group
                                               : nullptr;
    if (text) return read_string_field(value, *text);
    bool* flag = key == "default_enabled"     ? &f.default_enabled
                 : key == "experimental"      ? &f.experimental
                 : key == "presentation_only" ? &f.presentation_only
                                              : nullptr;
    if (flag) return parse_manifest_bool(value, *flag);
    // Both list keys hold one quoted string that is split in a second step. The result is gathered
    // in items and moved over only when both steps succeed, so a bad value leaves the feature's
    // list as it was.
    std::string list;
    std::vector<std::string> items;
    if (key == "requires") {
      if (!parse_quoted_string(value, list) || !parse_requires_list(list, items)) return false;
      f.requires_ = std::move(items);
      return true;
    }
    if (key == "distinct_options") {
      if (!parse_quoted_string(value, list) || !parse_distinct_options(list, items)) return false;
      f.distinct_options = std::move(items);
      return true;
    }
    return false;
  }

  static bool option_field(ModOption& o, std::string_view key, std::string_view value) {
    std::string* text = key == "feature"       ? &o.feature
                        : key == "id"          ? &o.id
                        : key == "label"       ? &o.label
                        : key == "description" ? &o.description
                        : key == "group"       ? &o.group
                                               : nullptr;
    if (text) return read_string_field(value, *text);
    // Nothing compares the three here, since the keys may come in any order; validate_option_value
    // weighs them together when it tests the default.
    int64_t* number = key == "min" ? &o.min : key == "max" ? &o.max : key == "step" ? &o.step : nullptr;
    if (number) return parse_manifest_integer(value, *number);
    if (key == "type") {
      std::string word;
      if (!parse_quoted_string(value, word)) return false;
      if (word == "boolean") o.type = ModOptionType::boolean;
      else if (word == "choice") o.type = ModOptionType::choice;
      else if (word == "integer") o.type = ModOptionType::integer;
      else return false;
      return true;
    }
    // The form is not compared with type, which may come on a later line; check_package_manifest
    // does that. A bare true is stored as the text "true".
    if (key == "default") {
      // A quoted string, else a boolean, else an integer (kept as its
      // plain decimal text, so 007 becomes "7").
      bool flag = false;
      int64_t n = 0;
      if (read_string_field(value, o.default_value)) return true;
      if (parse_manifest_bool(value, flag)) {
        o.default_value = flag ? "true" : "false";
        return true;
      }
      if (parse_manifest_integer(value, n)) {
        o.default_value = std::to_string(n);
        return true;
      }
      return false;
    }
    return false;
  }

  static bool resource_field(ModResource& r, std::string_view key, std::string_view value) {
    std::string* text = key == "feature"             ? &r.feature
                        : key == "id"                ? &r.id
                        : key == "label"             ? &r.label
                        : key == "description"       ? &r.description
                        : key == "format"            ? &r.format
                        : key == "identity"          ? &r.identity
                        : key == "normalized_sha1"   ? &r.normalized_sha1
                        : key == "normalized_sha256" ? &r.normalized_sha256
                        : key == "sha256"            ? &r.sha256
                        : key == "shared_key"        ? &r.shared_key
                        : key == "file_patterns"     ? &r.file_patterns
                        : key == "file_description"  ? &r.file_description
                                                     : nullptr;
    if (text) return read_string_field(value, *text);
    if (key == "size") {
      // Zero and below are refused, so a size of 0 in the record means that none was given.
      int64_t n = 0;
      if (!parse_manifest_integer(value, n) || n <= 0) return false;
      r.size = n;
      return true;
    }
    if (key == "required") return parse_manifest_bool(value, r.required);
    return false;
  }

  static bool variant_field(ModVariant& v, std::string_view key, std::string_view value) {
    std::string* text = key == "feature"          ? &v.feature
                        : key == "id"             ? &v.id
                        : key == "display_name"   ? &v.display_name
                        : key == "module"         ? &v.module
                        : key == "save_namespace" ? &v.save_namespace
                        : key == "selector_group" ? &v.selector_group
                        : key == "source_rom"     ? &v.source_rom
                        : key == "patch"          ? &v.patch
                                                  : nullptr;
    if (text) return read_string_field(value, *text);
    if (key == "selector_order") return parse_manifest_integer(value, v.selector_order);
    std::string inner;
    // Address and value come from one quoted string. has_selector_wram is set only after both were
    // read, and tells an address of 0 from none given.
    if (key == "selector_wram") {
      if (!parse_quoted_string(value, inner) ||
          !parse_wram_assignment(inner, v.selector_wram_address, v.selector_wram_value))
        return false;
      v.has_selector_wram = true;
      return true;
    }
    if (key == "boot_pokes") {
      // Parsed aside and moved in whole, so a bad entry does not leave half a list.
      std::vector<ModBootPoke> pokes;
      if (!parse_quoted_string(value, inner) || !parse_boot_pokes(inner, pokes)) return false;
      v.boot_pokes = std::move(pokes);
      return true;
    }
    if (key == "boot_entry") {
      // Must fit in 24 bits: 0xFFFFFF is the last value taken, 0x1000000 the first refused. The
      // local keeps a refused value out of the record.
      uint32_t entry = 0;
      if (!parse_manifest_u32(value, entry) || entry >= 0x1000000) return false;
      v.boot_entry = entry;
      return true;
    }
    return false;
  }

  ModPackageVersion& p_;
  std::string& error_;
  // No header leads back to top, so the package's own fields must come before the first header.
  Section section_ = Section::top;
  uint64_t number_ = 0;
  std::string plugin_feature_, plugin_id_;
};

// The texts the launcher draws and searches, in Unicode's composed form:
// a name written decomposed is drawn and found as the composed one. Ids,
// paths and digests stay byte for byte.
void compose_shown_texts(ModPackageVersion& p) {
  auto compose = [](std::initializer_list<std::string*> texts) {
    for (std::string* t : texts) *t = composed_text(*t);
  };
  compose({&p.name, &p.author, &p.source_name, &p.description});
  for (ModFeature& f : p.features) compose({&f.name, &f.author, &f.source_name, &f.description, &f.group});
  for (ModOption& o : p.options) {
    compose({&o.label, &o.description, &o.group});
    // The choice's value is left alone, because default_value is matched with it byte for byte.
    for (ModChoice& c : o.choices) compose({&c.label});
  }
  for (ModResource& r : p.resources) compose({&r.label, &r.description, &r.file_description});
  // display_name may be a copy of the id put in by the checks; the id itself is not composed.
  for (ModVariant& v : p.variants) compose({&v.display_name});
}

}  // namespace

bool load_package_manifest_text(std::string_view text, ModPackageVersion& package, std::string& error) {
  // Read as bytes, UTF-16 would be refused for a field the line cannot show.
  if (const char* why = unread_encoding(text.data(), text.size())) {
    error = std::string("manifest is ") + why;
    return false;
  }
  // Lines as the settings files split them: a leading byte-order mark is no
  // part of the first key, and CR-only line ends end lines.
  const size_t mark = utf8_bom_length(text.data(), text.size());
  // Records are appended, so whatever a package already held would mix with the new ones.
  Reader reader(package, error);
  for (const TextLine& l : split_text_lines(text.data() + mark, text.size() - mark))
    if (!reader.line(l.text)) return false;
  if (!reader.finish()) return false;
  // Done last, so the checks and their messages work on the text as written, and a refused
  // manifest is left uncomposed.
  compose_shown_texts(package);
  return true;
}

bool load_package_manifest(const std::filesystem::path& path, ModPackageVersion& package, std::string& error) {
  // Opened without blocking and read only when it is a regular file, so a
  // FIFO or device of that name never holds up a scan.
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  // Any result but REGULAR_FILE_OK gives this one message, so a missing file and one that is no
  // regular file read alike.
  if (regular_file_read(path.c_str(), kMaxManifestBytes, &bytes, &size) != REGULAR_FILE_OK) {
    error = "cannot open manifest: " + path_to_string(path);
    return false;
  }
  // Copied into a string so that the buffer can be freed here, ahead of the several returns of the
  // parsing.
  const std::string text(reinterpret_cast<const char*>(bytes), (size_t)size);
  std::free(bytes);
  return load_package_manifest_text(text, package, error);
}

}  // namespace mods
