#include "mods/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <set>

#include "host/base/text_util.h"
#include "host/base/utf8_text.h"
#include "modcore/archive/digest.h"
#include "modcore/archive/manifest_lexer.h"
#include "mods/manifest_syntax.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"
#include "runtime/file/user_file.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

enum class Section { none, shared, package, feature, values, resource };

constexpr uint64_t kMaxStateBytes = 16u << 20;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// A state file that could not be written: the file and the system's reason,
// for the caller's view and on the terminal, whichever the user watches.
bool refuse_write(std::string* error, const char* what, const fs::path& target, const char* why) {
  const std::string text = std::string(what) + " " + target.string() + ": " + why;
  std::fprintf(stderr, "mods: %s\n", text.c_str());
  return fail(error, text);
}

// Written through "state.toml.tmp", which stays behind when it cannot be
// renamed.
const AtomicFileOptions kStateWrite = {".tmp", 0644, ATOMIC_FILE_KEEP_UNPUBLISHED, nullptr};

// The reader's current place: section and the three current ids.
struct Cursor {
  Section section = Section::none;
  std::string shared_key, package, feature, resource;
  size_t line = 0;
  // Where an option value that is no value of its option is named, if
  // anywhere.
  std::vector<std::string>* notes = nullptr;
  // The lines that set each entry, the last one last (as flatten names the
  // entries), if wanted.
  std::map<std::vector<std::string>, std::vector<size_t>>* where = nullptr;
  void set(std::vector<std::string> entry) const {
    if (where) (*where)[std::move(entry)].push_back(line - 1);
  }
};

using Prefs = std::map<std::string, PackagePreference>;
using Shared = std::map<std::string, std::string>;

// Why a value is not taken: the form its key wants, or none.
const char* kNotString = "holds a value that is not a quoted string";
const char* kNotBoolean = "holds a value that is not true or false";

// `catalog` places a resource of an older file; the entries go to `prefs`
// and `shared`. Returns why the line is not taken, or null: a known key
// with a value of the wrong type, or an option value in no form read here;
// read as nothing, the choice would be lost at the next write. Unknown keys
// are passed over.
const char* apply(const ModRuntimeState& catalog, Prefs& prefs, Shared& shared, Cursor& c, std::string_view key,
                  std::string_view value) {
  std::string text;
  const bool quoted = modcore::lexer::read_quoted(value, text);
  auto is_text = [&](std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
      if (key == k) return true;
    return false;
  };
  switch (c.section) {
    case Section::none: return nullptr;
    case Section::shared:
      if (!is_text({"id", "path"})) return nullptr;
      if (!quoted) return kNotString;
      if (key == "id") c.shared_key = text;
      if (key == "path" && !c.shared_key.empty()) {
        shared[c.shared_key] = text;
        c.set({"S", c.shared_key});
      }
      return nullptr;
    case Section::package:
      if (!is_text({"id", "version"})) return nullptr;
      if (!quoted) return kNotString;
      if (key == "id") {
        c.package = text;
        prefs[c.package];
      } else if (!c.package.empty()) {
        prefs[c.package].selected_version = text;
        c.set({"P", c.package});
      }
      return nullptr;
    case Section::feature:
      if (key == "enabled") {
        bool on = false;
        if (!modcore::lexer::read_boolean(value, on)) return kNotBoolean;
        if (c.package.empty() || c.feature.empty()) return nullptr;
        FeaturePreference& f = prefs[c.package].features[c.feature];
        f.enabled = on;
        f.chosen = true;
        c.set({"F", c.package, c.feature});
        return nullptr;
      }
      if (!is_text({"package_id", "id"})) return nullptr;
      if (!quoted) return kNotString;
      if (key == "package_id") {
        c.package = text;
        prefs[c.package];
      } else {
        c.feature = text;
        if (!c.package.empty()) prefs[c.package].features[c.feature];
      }
      return nullptr;
    case Section::values: {
      // A bare number or true/false, as a hand edit writes it, is the
      // option's value as text.
      int64_t number = 0;
      bool flag = false;
      if (!quoted && !modcore::lexer::read_integer(value, number) && !modcore::lexer::read_boolean(value, flag))
        return "holds an option value that is not read";
      if (!quoted) text = std::string(value);
      if (c.package.empty() || c.feature.empty()) return nullptr;
      // A value its option does not take plays as the default.
      if (const ModPackageVersion* v = active_version(catalog, c.package))
        if (const ModOption* o = find_option(*v, c.feature, key)) {
          std::string why;
          if (!validate_option_value(*o, text, why)) {
            if (c.notes)
              c.notes->push_back("line " + std::to_string(c.line) + ": option \"" + std::string(key) + "\" of feature \"" +
                                 c.feature + "\" of package \"" + c.package + "\" = \"" + shown_manifest_text(text) +
                                 "\" is no value of it (" + why + "); its default \"" + o->default_value +
                                 "\" is used");
            return nullptr;
          }
        }
      prefs[c.package].features[c.feature].values[std::string(key)] = text;
      c.set({"O", c.package, c.feature, std::string(key)});
      return nullptr;
    }
    case Section::resource:
      if (!is_text({"package_id", "feature_id", "id", "path"})) return nullptr;
      if (!quoted) return kNotString;
      if (key == "package_id") {
        c.package = text;
        prefs[c.package];
      } else if (key == "feature_id") {
        c.feature = text;
        if (!c.package.empty()) prefs[c.package].features[c.feature];
      } else if (key == "id") {
        c.resource = text;
        if (c.package.empty()) return nullptr;
        if (c.feature.empty()) {
          // Older files: the feature of the active version that declares it.
          const ModPackageVersion* v = active_version(catalog, c.package);
          if (!v) return nullptr;
          for (const ModFeature& f : v->features)
            if (find_resource(*v, f.id, text)) {
              c.feature = f.id;
              break;
            }
          if (c.feature.empty()) return nullptr;
        }
        prefs[c.package].features[c.feature].resource_paths[c.resource];
      } else if (!c.package.empty() && !c.feature.empty() && !c.resource.empty()) {
        prefs[c.package].features[c.feature].resource_paths[c.resource] = text;
        c.set({"R", c.package, c.feature, c.resource});
      }
      return nullptr;
  }
  return nullptr;
}

// An option id as a key: bare when the reader takes it bare, else quoted.
std::string key_text(const std::string& key) {
  std::string bare;
  if (modcore::lexer::read_key(key, bare) && bare == key) return key;
  return modcore::toml_quote(key);
}

// With `only_chosen_versions`, a package with no version chosen gets no
// block (the blocks added to a hand-edited file).
std::string render(const Shared& shared, const Prefs& prefs, bool only_chosen_versions = false) {
  using modcore::toml_quote;
  std::string out = "format_version = 1\n";
  for (const auto& [key, path] : shared)
    out += "\n[[shared_resource]]\nid = " + toml_quote(key) + "\npath = " + toml_quote(path) + "\n";
  for (const auto& [id, pref] : prefs)
    if (!pref.selected_version.empty() || !only_chosen_versions)
      out += "\n[[package]]\nid = " + toml_quote(id) + "\nversion = " + toml_quote(pref.selected_version) + "\n";
  for (const auto& [id, pref] : prefs) {
    for (const auto& [fid, f] : pref.features) {
      out += "\n[[feature]]\npackage_id = " + toml_quote(id) + "\nid = " + toml_quote(fid) +
             "\nenabled = " + (f.enabled ? "true" : "false") + "\n";
      if (!f.values.empty()) {
        out += "\n[feature.values]\n";
        for (const auto& [option, value] : f.values) out += key_text(option) + " = " + toml_quote(value) + "\n";
      }
      for (const auto& [rid, path] : f.resource_paths) {
        if (path.empty()) continue;
        out += "\n[[resource]]\npackage_id = " + toml_quote(id) + "\nfeature_id = " + toml_quote(fid) +
               "\nid = " + toml_quote(rid) + "\npath = " + toml_quote(path) + "\n";
      }
    }
  }
  return out;
}

}  // namespace

namespace {

// "line 3 holds a NUL byte", with a line's text shown cut and escaped.
std::string line_fault(size_t number, const std::string& what, std::string_view raw = {}) {
  std::string out = "not readable whole: line " + std::to_string(number) + " " + what;
  if (!raw.empty()) {
    const size_t cut = raw.size() <= 40 ? raw.size() : utf8_cut_length(raw.data(), 40);
    out += ": '" + shown_manifest_text(raw.substr(0, cut)) + (cut < raw.size() ? "...'" : "'");
  }
  return out;
}

// Why the text cannot be read whole (a NUL or a byte that is no UTF-8, a
// line that is no section or setting, an option value in no form read
// here), or empty. Comments, unknown sections and keys are passed over.
std::string parse_state(const ModRuntimeState& catalog, const std::string& text, Prefs& prefs, Shared& shared,
                        std::vector<std::string>* notes = nullptr,
                        std::map<std::vector<std::string>, std::vector<size_t>>* where = nullptr) {
  Cursor c;
  c.notes = notes;
  c.where = where;
  size_t number = 0;
  // Lines as the settings files split them: a leading byte-order mark
  // skipped, CR-only line ends taken.
  const size_t mark = utf8_bom_length(text.data(), text.size());
  for (const TextLine& l : split_text_lines(text.data() + mark, text.size() - mark)) {
    const std::string& raw = l.text;
    c.line = ++number;
    if (const char* why = unread_line_bytes(raw))
      return raw.find('\0') != std::string::npos ? line_fault(number, why) : line_fault(number, why, raw);
    const std::string_view line = modcore::lexer::trim(modcore::lexer::strip_comment(raw));
    if (line.empty()) continue;
    // A table: "[feature.values]", spaces around its name and dots allowed;
    // any other table holds nothing read here.
    if (line.size() >= 2 && line.front() == '[' && line[1] != '[' && line.back() == ']') {
      std::string name;
      for (char ch : line.substr(1, line.size() - 2))
        if (ch != ' ' && ch != '\t') name.push_back(ch);
      c.section = name == "feature.values" ? Section::values : Section::none;
      continue;
    }
    const modcore::lexer::Line parsed = modcore::lexer::classify_line(raw);
    if (parsed.kind == modcore::lexer::Line::header) {
      const std::string_view name = parsed.name;
      c.section = name == "shared_resource" ? Section::shared
                  : name == "package"       ? Section::package
                  : name == "feature"       ? Section::feature
                  : name == "resource"      ? Section::resource
                                            : Section::none;
      c.package.clear();
      c.feature.clear();
      c.resource.clear();
      c.shared_key.clear();  // a block without its own id stores nothing
      continue;
    }
    std::string key;
    if (parsed.kind != modcore::lexer::Line::key_value || !modcore::lexer::read_key(parsed.key, key))
      return line_fault(number, "is no setting", raw);
    if (const char* why = apply(catalog, prefs, shared, c, key, parsed.value)) return line_fault(number, why, raw);
  }
  return {};
}

// The state file's text now; none when there is no file or it cannot be
// read.
std::optional<std::string> text_on_disk(const ModRuntimeState& s, std::string* error) {
  const fs::path path = s.root / "state.toml";
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || st.type() == fs::file_type::not_found) return std::nullopt;
  // Opened without blocking and read only when it is a regular file: a FIFO
  // of that name must not hold up the start.
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_read(path.c_str(), kMaxStateBytes, &bytes, &size);
  if (status != REGULAR_FILE_OK) {
    const int err = errno;
    fail(error, "cannot read mod state " + path_to_string(path) + ": " + regular_file_status_text(status, err));
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(bytes), (size_t)size);
  std::free(bytes);
  // Read as nothing, it would be rewritten with nothing but this run's
  // choices: it is refused and never written by this process.
  if (const char* why = unread_encoding(text.data(), text.size())) {
    user_file_refuse(path.c_str(), why);
    return std::nullopt;
  }
  Prefs prefs;
  Shared shared;
  const std::string why = parse_state(s, text, prefs, shared);
  if (!why.empty()) {
    user_file_refuse(path.c_str(), why.c_str());
    return std::nullopt;
  }
  user_file_accept(path.c_str());
  return text;
}

// The preferences as one map of entries, so that two sets of them can be
// compared and merged entry by entry. A feature's entry is "1" or "0" when
// the user set it, "-1" or "-0" while it follows its default.
using Flat = std::map<std::vector<std::string>, std::string>;

Flat flatten(const Shared& shared, const Prefs& prefs) {
  Flat out;
  for (const auto& [key, path] : shared) out[{"S", key}] = path;
  for (const auto& [id, pref] : prefs) {
    out[{"P", id}] = pref.selected_version;
    for (const auto& [fid, f] : pref.features) {
      out[{"F", id, fid}] = std::string(f.chosen ? "" : "-") + (f.enabled ? "1" : "0");
      for (const auto& [option, value] : f.values) out[{"O", id, fid, option}] = value;
      for (const auto& [rid, path] : f.resource_paths)
        if (!path.empty()) out[{"R", id, fid, rid}] = path;
    }
  }
  return out;
}

void unflatten(const Flat& flat, Shared& shared, Prefs& prefs) {
  for (const auto& [part, value] : flat) {
    if (part[0] == "S") shared[part[1]] = value;
    if (part[0] == "P") prefs[part[1]].selected_version = value;
    if (part[0] == "F") {
      FeaturePreference& f = prefs[part[1]].features[part[2]];
      f.chosen = value[0] != '-';
      f.enabled = value.back() == '1';
    }
    if (part[0] == "O") prefs[part[1]].features[part[2]].values[part[3]] = value;
    if (part[0] == "R") prefs[part[1]].features[part[2]].resource_paths[part[3]] = value;
  }
}

}  // namespace

const char* mod_state_refusal(const ModRuntimeState& s) {
  return user_file_refusal((s.root / "state.toml").c_str());
}

bool read_mod_state(ModRuntimeState& s, std::string* error) {
  s.state_text.reset();
  s.state_base.reset();
  std::string text;
  s.state_text = text_on_disk(s, &text);
  if (!text.empty()) return fail(error, text);
  if (const char* why = mod_state_refusal(s))
    s.start_notes.push_back(path_to_string(s.root / "state.toml") + " is " + why +
                            ": mod choices are not read from it or kept in it, and it is left as it is");
  std::vector<std::string> notes;
  if (s.state_text) parse_state(s, *s.state_text, s.preferences, s.shared_resource_paths, &notes);
  for (const std::string& note : notes) s.start_notes.push_back(path_to_string(s.root / "state.toml") + " " + note);
  s.state_base = flatten(s.shared_resource_paths, s.preferences);
  return true;
}

namespace {

// What the file records: the preferences, or during a temporary
// configuration the saved ones with the files picked meanwhile.
std::map<std::string, PackagePreference> snapshot_of(const ModRuntimeState& s) {
  if (!s.temporary_active) return s.preferences;
  std::map<std::string, PackagePreference> snapshot = s.saved_preferences;
  for (const auto& [id, pref] : s.preferences)
    for (const auto& [fid, f] : pref.features) snapshot[id].features[fid].resource_paths = f.resource_paths;
  return snapshot;
}

// Whether the preferences hold anything a later start would not work out
// by itself: a feature set by the user, an option value, a chosen file, or
// a version other than the one in force without a choice.
bool holds_a_choice(const ModRuntimeState& s, const std::map<std::string, PackagePreference>& prefs) {
  for (const auto& [key, path] : s.shared_resource_paths)
    if (!path.empty()) return true;
  for (const auto& [id, pref] : prefs) {
    if (!pref.selected_version.empty()) {
      const auto pkg = s.packages.find(id);
      if (pkg == s.packages.end() || pkg->second.empty() || pkg->second.rbegin()->first != pref.selected_version)
        return true;
    }
    for (const auto& [fid, f] : pref.features) {
      if (f.chosen || !f.values.empty()) return true;
      for (const auto& [rid, path] : f.resource_paths)
        if (!path.empty()) return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The text to write: the file as it is now, with what this process changed
// since it last read or wrote it laid over it, entry by entry; so another
// window's choices made meanwhile stay.
Flat merged_entries(const ModRuntimeState& s, const std::optional<std::string>& disk) {
  const Prefs mine_prefs = snapshot_of(s);
  const Flat mine = flatten(s.shared_resource_paths, mine_prefs);
  const Flat& base = *s.state_base;
  Flat merged;
  if (disk) {
    Prefs prefs;
    Shared shared;
    parse_state(s, *disk, prefs, shared);
    merged = flatten(shared, prefs);
  }
  std::set<std::vector<std::string>> keys;
  for (const auto& [k, v] : mine) keys.insert(k);
  for (const auto& [k, v] : base) keys.insert(k);
  for (const std::vector<std::string>& k : keys) {
    const auto m = mine.find(k), b = base.find(k);
    const bool in_mine = m != mine.end(), in_base = b != base.end();
    if (in_mine == in_base && (!in_mine || m->second == b->second)) continue;  // not changed here
    if (!in_mine)
      merged.erase(k);
    else if (m->second[0] != '-' || !merged.count(k))  // a default never undoes a choice
      merged[k] = m->second;
  }
  return merged;
}

// The version in force without a choice: no choice at all.
bool in_force(const ModRuntimeState& s, const std::vector<std::string>& k, const std::string& v) {
  if (k[0] != "P" || v.empty()) return k[0] == "P";
  const auto pkg = s.packages.find(k[1]);
  return pkg != s.packages.end() && !pkg->second.empty() && pkg->second.rbegin()->first == v;
}

bool same_entry(const ModRuntimeState& s, const std::vector<std::string>& k, const std::string& a,
                const std::string& b) {
  return a == b || (in_force(s, k, a) && in_force(s, k, b));
}

// What a later start works out by itself needs no line: a feature at its
// default, the version in force without a choice.
bool needs_no_line(const ModRuntimeState& s, const std::vector<std::string>& k, const std::string& v) {
  return (k[0] == "F" && v[0] == '-') || in_force(s, k, v);
}

// Whether the entries `now` hold are those of `wanted`, as a later start
// reads them; with `as_played`, a feature written at its default counts as
// that default (a block added for a feature's values sets it).
bool same_entries(const ModRuntimeState& s, const Flat& now, const Flat& wanted, bool as_played = false) {
  for (const auto& [k, v] : now)
    if (!wanted.count(k) && !needs_no_line(s, k, v)) return false;
  for (const auto& [k, v] : wanted) {
    const auto d = now.find(k);
    if (d == now.end() ? !needs_no_line(s, k, v)
                       : !same_entry(s, k, d->second, v) && !(as_played && k[0] == "F" && d->second.back() == v.back()))
      return false;
  }
  return true;
}

// The file's own text with the changed entries written into the lines that
// set them and a removed entry's lines taken out (their comments kept), so
// comments, unknown settings and the layout stay; entries of no line yet
// are added at the end. Null when the text made so would not read back as
// `merged`; the whole file is then written anew.
std::optional<std::string> edited_text(const ModRuntimeState& s, const std::string& disk, const Flat& merged) {
  Prefs prefs;
  Shared shared;
  std::map<std::vector<std::string>, std::vector<size_t>> where;
  if (!parse_state(s, disk, prefs, shared, nullptr, &where).empty()) return std::nullopt;
  const Flat on_disk = flatten(shared, prefs);
  const size_t mark = utf8_bom_length(disk.data(), disk.size());
  std::vector<TextLine> lines = split_text_lines(disk.data() + mark, disk.size() - mark);
  std::vector<bool> dropped(lines.size(), false);
  // A comment the line carried stays in its place.
  auto comment_of = [](const std::string& raw) {
    const size_t kept = modcore::lexer::strip_comment(raw).size();
    return kept < raw.size() ? raw.substr(kept) : std::string();
  };
  for (const auto& [k, v] : on_disk) {
    if (merged.count(k) || !where.count(k)) continue;
    for (size_t at : where.at(k)) {
      std::string& raw = lines[at].text;
      const std::string comment = comment_of(raw);
      const size_t lead = raw.find_first_not_of(" \t");
      if (comment.empty())
        dropped[at] = true;
      else
        raw = raw.substr(0, lead == std::string::npos ? 0 : lead) + comment.substr(comment.find('#'));
    }
  }
  Flat added;
  for (const auto& [k, v] : merged) {
    const auto d = on_disk.find(k);
    if (d != on_disk.end() ? same_entry(s, k, d->second, v) : needs_no_line(s, k, v)) continue;
    const auto at = where.find(k);
    if (at == where.end()) {
      added[k] = v;
      // A feature's values and files come with its own setting.
      if (k[0] == "O" || k[0] == "R") {
        const auto f = merged.find({"F", k[1], k[2]});
        if (f != merged.end()) added[f->first] = f->second;
      }
      continue;
    }
    std::string& raw = lines[at->second.back()].text;
    const modcore::lexer::Line l = modcore::lexer::classify_line(raw);
    const std::string comment = comment_of(raw);
    const std::string value = k[0] == "F" ? (v.back() == '1' ? "true" : "false") : modcore::toml_quote(v);
    raw = raw.substr(0, (size_t)(l.key.data() - raw.data())) + std::string(l.key) + " = " + value +
          (comment.empty() ? "" : " " + comment);
  }
  std::string out(disk.data(), mark);
  for (size_t i = 0; i < lines.size(); i++)
    if (!dropped[i]) out += lines[i].text + lines[i].end;
  if (!added.empty()) {
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\n";
    Prefs added_prefs;
    Shared added_shared;
    unflatten(added, added_shared, added_prefs);
    const std::string more = render(added_shared, added_prefs, true);
    out += more.substr(more.find('\n') + 1);  // without a second format_version
  }
  Prefs read_prefs;
  Shared read_shared;
  if (!parse_state(s, out, read_prefs, read_shared).empty()) return std::nullopt;
  if (!same_entries(s, flatten(read_shared, read_prefs), merged, true)) return std::nullopt;
  return out;
}

std::string text_to_write(const ModRuntimeState& s, const std::optional<std::string>& disk) {
  if (!s.state_base) return render(s.shared_resource_paths, snapshot_of(s));
  const Flat merged = merged_entries(s, disk);
  if (disk)
    if (std::optional<std::string> text = edited_text(s, *disk, merged)) return *text;
  Prefs prefs;
  Shared shared;
  unflatten(merged, shared, prefs);
  return render(shared, prefs);
}

}  // namespace

bool mod_state_unchanged(const ModRuntimeState& s) {
  const std::optional<std::string> disk = text_on_disk(s, nullptr);
  if (disk && s.state_base) {
    // The choices the file holds, however it is written: a hand-edited
    // file is rewritten only for a choice that changed.
    Prefs prefs;
    Shared shared;
    parse_state(s, *disk, prefs, shared);
    return same_entries(s, flatten(shared, prefs), merged_entries(s, disk));
  }
  if (disk) return *disk == text_to_write(s, disk);
  return !holds_a_choice(s, snapshot_of(s));
}

bool write_mod_state(ModRuntimeState& s, std::string* error) {
  if (const char* why = mod_state_refusal(s))
    return fail(error, "mod choices cannot be kept in " + path_to_string(s.root / "state.toml") + ", which is " + why);
  std::error_code ec;
  fs::create_directories(s.root, ec);
  const fs::path target = s.root / "state.toml";
  // A file gone or unreadable now: the changes go over the text this
  // process last read or wrote.
  const std::optional<std::string> disk = text_on_disk(s, nullptr);
  if (const char* why = mod_state_refusal(s))  // spoilt since it was read
    return fail(error, "mod choices cannot be kept in " + path_to_string(target) + ", which is " + why);
  const std::string text = text_to_write(s, disk ? disk : s.state_text);
  // By the rules of every file the user names: a link written through to
  // its file, never a device, a FIFO or a folder; the old file stays on a
  // failure.
  const UserFileStatus status = user_file_write_options(target.c_str(), text.data(), text.size(), &kStateWrite);
  if (status != USER_FILE_OK) {
    const int err = errno ? errno : EIO;
    // A disk that fills up or fails takes the file's bytes no further.
    const bool cut = status == USER_FILE_SYSTEM_ERROR && (err == ENOSPC || err == EDQUOT || err == EIO || err == EFBIG);
    return refuse_write(error, cut ? "cannot finish writing mod state" : "cannot write mod state", target,
                        user_file_status_text(status, err));
  }
  s.state_text = text;
  // What this process holds now counts as written: entries another window
  // set meanwhile are not this one's changes.
  s.state_base = flatten(s.shared_resource_paths, snapshot_of(s));
  return true;
}

}  // namespace mods
