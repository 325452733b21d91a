// Netplay mod sets: the canonical text of the effective mod set, the check
// of a host's set against this installation and its adoption, the plan
// rows, cosmetic approvals and exemptions, and local-only options.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mods/archives.h"
#include "mods/mod_runtime.h"
#include "mods/netplay_sets.h"
#include "mods/provider.h"
#include "mods/resolve.h"
#include "mods/resources.h"
#include "mods/state_file.h"

namespace mods {

namespace {

// The local set must stay below this many bytes: 4095 is still compared, 4096 gives status 4.
constexpr size_t kMaxComparedSet = 4096;

// Changes ASCII letters only and ignores the locale, which is enough for the hexadecimal digests
// it is used on.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

// The key of network_local_options. Registration, the set text and adoption all build it here, so
// an option marked local is found again by the other two.
std::string option_key(const std::string& package, const std::string& feature, const std::string& option) {
  return package + "/" + feature + "/" + option;
}

// One line of a host's set: package@version/feature[ options].
struct SetLine {
  // `options` keeps the raw text after the first space, which option_tokens splits later.
  std::string package, version, feature, options;
};

std::vector<SetLine> parse_set(const std::string& text) {
  std::vector<SetLine> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Steps past the newline. At the last line this makes start larger than the size and ends the
    // loop; a final newline first yields one empty line, which is skipped.
    start = end + 1;
    if (line.empty() || line == "(none)") continue;
    const size_t at = line.find('@');
    if (at == std::string::npos) continue;
    const size_t slash = line.find('/', at + 1);
    if (slash == std::string::npos) continue;
    SetLine l;
    l.package = line.substr(0, at);
    l.version = line.substr(at + 1, slash - at - 1);
    const std::string rest = line.substr(slash + 1);
    const size_t space = rest.find(' ');
    // Without a space the count is npos, so the whole rest is the feature and options stay empty.
    l.feature = rest.substr(0, space);
    if (space != std::string::npos) l.options = rest.substr(space + 1);
    out.push_back(std::move(l));
  }
  return out;
}

// "id=value" tokens split at white space; tokens without "=" are skipped.
std::vector<std::pair<std::string, std::string>> option_tokens(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace((unsigned char)text[i])) i++;
    size_t j = i;
    while (j < text.size() && !std::isspace((unsigned char)text[j])) j++;
    const std::string token = text.substr(i, j - i);
    i = j;
    // Split at the first '=', so a value may itself hold one: "a=b=c" gives "a" and "b=c". White
    // space at the end yields an empty token, which is dropped here.
    const size_t eq = token.find('=');
    if (eq != std::string::npos) out.emplace_back(token.substr(0, eq), token.substr(eq + 1));
  }
  return out;
}

// The active version of every package of the preferences, in their order.
template <typename F>
void each_preferred(ModRuntimeState& s, F&& visit) {
  // Preferences for which active_version finds nothing are passed over, so a visitor can rely on a
  // version being there.
  for (auto& [id, pref] : s.preferences)
    if (const ModPackageVersion* v = active_version(s, id)) visit(id, pref, *v);
}

// Looks only at what is installed, not at what the preferences select. The pointer refers into
// s.packages and lasts no longer than that entry.
const ModPackageVersion* installed(const ModRuntimeState& s, const std::string& id, const std::string& version) {
  const auto pkg = s.packages.find(id);
  if (pkg == s.packages.end()) return nullptr;
  const auto v = pkg->second.find(version);
  return v == pkg->second.end() ? nullptr : &v->second;
}

// Sets the message and hands the status back, so that a refusal is a single return statement.
int32_t say(std::string& message, std::string text, int32_t status) {
  message = std::move(text);
  return status;
}

// The message can quote text from the host's set, so it is passed as an argument and not as the
// format. It is cut to fit and terminated; without a buffer only the status is given.
int32_t answer(int32_t status, const std::string& message, char* out, uint32_t size) {
  if (out && size) std::snprintf(out, size, "%s", message.c_str());
  return status;
}

// Returns the full length even when the text was cut: the buffer holds all of it when the result
// is below `size`.
uint32_t text_out(const std::string& text, char* out, uint32_t size) {
  if (out && size) std::snprintf(out, size, "%s", text.c_str());
  return (uint32_t)text.size();
}

}  // namespace

// Walks the ';' list for entries naming exactly this id and version. An entry without '#' approves
// whatever the package contains; one with a digest approves only matching content, and a mismatch
// moves on to the next entry. With "a@1;b@2#<digest>", a@1 is approved by name and b@2 only if its
// digest agrees.
bool cosmetic_package_approved(ModRuntimeState& s, const ModPackageVersion& v) {
  if (s.cosmetic_allowlist.empty() || v.id.empty() || v.version.empty()) return false;
  const std::string wanted = v.id + "@" + v.version;
  size_t start = 0;
  const std::string list = s.cosmetic_allowlist;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = trim_whitespace(std::string_view(list).substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    const size_t hash = entry.find('#');
    // Without a '#' the count is npos and the whole entry is the name.
    const std::string name = trim_whitespace(std::string_view(entry).substr(0, hash));
    if (name != wanted) continue;
    if (hash == std::string::npos) return true;
    std::string digest;
    // The digest is computed only once an entry asks for it, so approval by name alone never needs
    // it.
    if (!package_digest(s, v.id, v.version, digest)) return false;  // ends the search
    if (lower(trim_whitespace(std::string_view(entry).substr(hash + 1))) == digest) return true;
  }
  return false;
}

bool feature_exempt_from_netplay(ModRuntimeState& s, const ModPackageVersion& v, const ModFeature& f) {
  // An engine-owned package is exempt outright; any other feature needs both an accepted
  // presentation claim and the approval of its package. Exempt features are left out of the set
  // text and the plan rows, and adoption does not switch them off.
  return v.engine_owned || (presentation_claim_accepted(s, v, f) && cosmetic_package_approved(s, v));
}

std::string effective_mod_set(ModRuntimeState& s) {
  std::string out;
  if (s.initialized) {
    each_preferred(s, [&](const std::string& id, const PackagePreference& pref, const ModPackageVersion& v) {
      for (const ModFeature& f : v.features) {
        if (!feature_enabled(s, v, f) || feature_exempt_from_netplay(s, v, f)) continue;
        std::vector<const ModOption*> options;
        // Options marked local to this machine are left out, so that players may set them
        // differently and still match.
        for (const ModOption& o : v.options)
          if (o.feature == f.id && !s.network_local_options.count(option_key(id, f.id, o.id))) options.push_back(&o);
        // Sorted by id so that the order in which a manifest declares its options does not affect
        // the text.
        std::sort(options.begin(), options.end(), [](const ModOption* a, const ModOption* b) { return a->id < b->id; });
        out += id + "@" + pref.selected_version + "/" + f.id;
        for (const ModOption* o : options) out += " " + o->id + "=" + feature_option_value(s, v, f, *o);
        out += "\n";
      }
    });
  }
  return out.empty() ? "(none)\n" : out;
}

// Compares the texts first, then looks for the first host line this installation cannot satisfy:
// package, version, feature, option, value, in that order. Status 3 covers a feature, option or
// value not available here as well as a mere difference in choices; only the message tells them
// apart.
int32_t check_mod_set(ModRuntimeState& s, const char* host_set, std::string& message) {
  message.clear();
  if (!host_set) return say(message, "no set supplied", 3);
  const std::string local = effective_mod_set(s);
  // Tested before the comparison, so a local set that is too large gives 4 even if the host's is
  // the same.
  if (local.size() >= kMaxComparedSet) return say(message, "local mod set too large to compare", 4);
  // The whole text counts, final newline included: an empty host set does not equal "(none)\n" and
  // ends at the last return.
  if (local == host_set) return 0;
  for (const SetLine& l : parse_set(host_set)) {
    const auto pkg = s.packages.find(l.package);
    // An id left with no versions counts as not installed.
    if (pkg == s.packages.end() || pkg->second.empty()) return say(message, "missing mod: " + l.package, 1);
    const ModPackageVersion* v = installed(s, l.package, l.version);
    if (!v) return say(message, l.package + " needs version " + l.version, 2);
    if (!find_feature(*v, l.feature)) return say(message, l.package + " has no feature " + l.feature, 3);
    for (const auto& [option, value] : option_tokens(l.options)) {
      const ModOption* o = find_option(*v, l.feature, option);
      if (!o) return say(message, l.package + " has no option " + option, 3);
      std::string error;
      if (!validate_option_value(*o, value, error)) return say(message, option + "=" + value + " not available here", 3);
    }
  }
  // Reached when each host line read could be satisfied here, so just the choices differ.
  return say(message, "your selection differs; match the host's", 3);
}

// Makes the host's set the local selection in three steps: switch off what counts for netplay,
// apply the host's lines, write the state file once. An equal set returns 0 at once and writes
// nothing.
int32_t adopt_mod_set(ModRuntimeState& s, const char* host_set, std::string& message) {
  message.clear();
  if (!host_set) return say(message, "no set supplied", 3);
  char checked[96];
  const int32_t status = snes_mod_runtime_check_set_c(host_set, checked, sizeof checked);
  if (status == 0) return 0;
  // A missing package, another version or an oversized local set ends here, before any preference
  // has changed.
  if (status != 3) return say(message, checked, status);
  // Clears the non-exempt features first, since one the host does not list would otherwise stay
  // enabled and keep the sets different. Exempt features stay as the user set them.
  each_preferred(s, [&](const std::string& id, const PackagePreference&, const ModPackageVersion& v) {
    for (const ModFeature& f : v.features)
      if (!feature_exempt_from_netplay(s, v, f)) provider_feature_enable(nullptr, id.c_str(), f.id.c_str(), 0);
  });
  for (const SetLine& l : parse_set(host_set)) {
    // The version is chosen before the feature and its options are set. The index operator also
    // creates a preference for a package that had none.
    if (installed(s, l.package, l.version)) s.preferences[l.package].selected_version = l.version;
    if (!provider_feature_enable(nullptr, l.package.c_str(), l.feature.c_str(), 1))
      return say(message, "could not enable " + l.package + "/" + l.feature, 3);
    for (const auto& [option, value] : option_tokens(l.options)) {
      // The host may list an option that is local here; the user's own value is kept, and the set
      // text leaves it out anyway.
      if (s.network_local_options.count(option_key(l.package, l.feature, option))) continue;
      if (!provider_feature_set_option(nullptr, l.package.c_str(), l.feature.c_str(), option.c_str(), value.c_str()))
        return say(message, "could not set " + option + "=" + value, 3);
    }
  }
  // Written only after all lines have been applied. The reason for a failed write goes to
  // last_error, with a general text in case that is empty.
  if (!write_mod_state(s, &s.last_error))
    return say(message, s.last_error.empty() ? "could not save the adopted settings" : s.last_error, 3);
  return 0;
}

}  // namespace mods

using namespace mods;

// Returns the full length, so a call without a buffer measures the text. The shortest text,
// "(none)\n", has 7 bytes, so 0 can only mean a failure.
extern "C" int32_t snes_mod_runtime_effective_set_c(char* out, int32_t size) {
  return guarded("snes_mod_runtime_effective_set_c", 0, [&] {
    const std::string text = effective_mod_set(mod_runtime_state());
    // The sign is tested before the cast, since a negative size would turn into a huge one.
    if (out && size > 0) std::snprintf(out, (size_t)size, "%s", text.c_str());
    return (int32_t)text.size();
  });
}

// When the sets are equal the message is empty, so text left in the buffer from an earlier call is
// cleared.
extern "C" int32_t snes_mod_runtime_check_set_c(const char* host_set, char* message, uint32_t size) {
  return guarded("snes_mod_runtime_check_set_c", 0, [&] {
    std::string text;
    const int32_t status = check_mod_set(mod_runtime_state(), host_set, text);
    return answer(status, text, message, size);
  });
}

extern "C" int32_t snes_mod_runtime_adopt_set_c(const char* host_set, char* message, uint32_t size) {
  return guarded("snes_mod_runtime_adopt_set_c", 0, [&] {
    std::string text;
    const int32_t status = adopt_mod_set(mod_runtime_state(), host_set, text);
    return answer(status, text, message, size);
  });
}

extern "C" int32_t snes_mod_runtime_plan_rows_c(SnesModPlanRow* rows, int32_t capacity) {
  return guarded("snes_mod_runtime_plan_rows_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!rows || capacity <= 0 || !s.initialized) return 0;
    int32_t n = 0;
    for (auto& [id, pref] : s.preferences) {
      // Tested before the row is taken, so rows[n] stays within the caller's array.
      if (n == capacity) break;
      const ModPackageVersion* v = active_version(s, id);
      if (!v) continue;
      std::string features;
      for (const ModFeature& f : v->features)
        if (feature_enabled(s, *v, f) && !feature_exempt_from_netplay(s, *v, f))
          features += (features.empty() ? "" : ",") + f.id;
      // Packages whose enabled features are all exempt, or that have none enabled, get no row.
      if (features.empty()) continue;
      SnesModPlanRow& row = rows[n];
      // Clears what the caller's memory held, so no old bytes follow the shorter texts.
      std::memset(&row, 0, sizeof row);
      if (!copy_text_field(row.package_id, sizeof row.package_id, id, true) ||
          !copy_text_field(row.version, sizeof row.version, pref.selected_version, true)) {
        // The id may already be in place when the version is refused. The row is cleared again and
        // n stays, so the next package takes the same slot.
        std::memset(&row, 0, sizeof row);
        continue;
      }
      // A package without a name is shown by its id.
      copy_text_field(row.name, sizeof row.name, v->name.empty() ? id : v->name, true);
      copy_text_field(row.features, sizeof row.features, features, false);
      n++;
    }
    return n;
  });
}

extern "C" int32_t snes_mod_runtime_unapproved_cosmetics_c(char* out, uint32_t size) {
  return guarded("snes_mod_runtime_unapproved_cosmetics_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    std::string text;
    if (s.initialized) {
      // Lists enabled features with an accepted presentation claim whose package the allowlist
      // does not approve, one "id@version/feature" per line. Approving the package would exempt
      // them.
      each_preferred(s, [&](const std::string& id, const PackagePreference& pref, const ModPackageVersion& v) {
        for (const ModFeature& f : v.features)
          if (feature_enabled(s, v, f) && presentation_claim_accepted(s, v, f) && !cosmetic_package_approved(s, v))
            text += id + "@" + pref.selected_version + "/" + f.id + "\n";
      });
    }
    return (int32_t)text_out(text, out, size);
  });
}

extern "C" int32_t snes_mod_runtime_exempted_packages_c(char* out, uint32_t size) {
  return guarded("snes_mod_runtime_exempted_packages_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    std::string text;
    if (s.initialized) {
      each_preferred(s, [&](const std::string&, const PackagePreference&, const ModPackageVersion& v) {
        // One enabled exempt feature is enough to list the package, and once it is found the rest
        // are not examined.
        bool exempt = false;
        for (const ModFeature& f : v.features)
          exempt = exempt || (feature_enabled(s, v, f) && feature_exempt_from_netplay(s, v, f));
        if (!exempt) return;
        std::string digest;
        // Without a digest the line still appears and ends in "#". Otherwise it has the form of an
        // allowlist entry pinned to its content.
        if (!package_digest(s, v.id, v.version, digest)) digest.clear();
        text += v.id + "@" + v.version + "#" + digest + "\n";
      });
    }
    return (int32_t)text_out(text, out, size);
  });
}

// Replaces the whole list; null counts as empty and approves nothing by cosmetic claim. The list
// is parsed anew at each approval query, so the next set text already follows it. Setting the same
// value again prints nothing.
extern "C" void snes_mod_runtime_set_cosmetic_allow_c(const char* text) {
  guarded_void("snes_mod_runtime_set_cosmetic_allow_c", [&] {
    const std::string value = text ? text : "";
    ModRuntimeState& s = mod_runtime_state();
    if (value == s.cosmetic_allowlist) return;
    s.cosmetic_allowlist = value;
    std::fprintf(stderr, "mods: cosmetic allowlist = %s\n", value.empty() ? "(nothing exempt)" : value.c_str());
  });
}

extern "C" int32_t snes_mod_runtime_have_package_c(const char* package_id, const char* version, char* name,
                                                   uint32_t size) {
  return guarded("snes_mod_runtime_have_package_c", 0, [&] {
    if (name && size) name[0] = '\0';
    const ModRuntimeState& s = mod_runtime_state();
    if (!package_id) return -1;
    const auto pkg = s.packages.find(package_id);
    if (pkg == s.packages.end() || pkg->second.empty()) return -1;
    const ModPackageVersion& lowest = pkg->second.begin()->second;
    // The name comes from the first version in the container's order, whichever version was asked
    // for, so it is filled in even when the answer is 0. For a package not installed it stays
    // empty.
    if (name && size) std::snprintf(name, size, "%s", (lowest.name.empty() ? lowest.id : lowest.name).c_str());
    if (!version || !version[0]) return 1;
    return pkg->second.count(version) ? 1 : 0;
  });
}

extern "C" int32_t snes_mod_runtime_network_local_option_c(const char* package_id, const char* feature_id,
                                                           const char* option_id) {
  return guarded("snes_mod_runtime_network_local_option_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !feature_id || !option_id) return 0;
    const ModPackageVersion* v = active_version(s, package_id);
    if (!v || !find_option(*v, feature_id, option_id)) return 0;
    // The key holds no version, so the mark outlasts a change of the active version, and marking
    // an option twice changes nothing.
    s.network_local_options.insert(option_key(package_id, feature_id, option_id));
    return 1;
  });
}
