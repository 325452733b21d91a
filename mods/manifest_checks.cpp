/*
 * Judges a manifest as a whole once its last line is read, when records can be matched with each
 * other whatever order they stood in. check_package_manifest takes the features early, since
 * options, resources, patches and variants must each name one, and the variants after the
 * resources and patches they may point to. The first failed check writes its message and ends the
 * pass. Empty fields of resources and variants are filled in along the way, so a pass that fails
 * later may still have changed the package.
 */
#include "mods/manifest_checks.h"

#include <algorithm>
#include <cstdio>

namespace mods {

namespace {

// Takes lower-case digits only: for 2 digits "0a" passes, while "0A" and "0a0" do not.
bool is_hex_of(std::string_view text, size_t digits) {
  return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool empty_or_sha256(const std::string& text) { return text.empty() || is_sha256_hex(text); }

// Whether an earlier record of `list` (before index i) has the same feature
// and id as record i.
template <typename T>
bool earlier_same(const std::vector<T>& list, size_t i) {
  // Ids need to differ only within a feature: "speed" may stand once under each of two features.
  // Records after i are left to their own turn.
  for (size_t j = 0; j < i; j++)
    if (list[j].feature == list[i].feature && list[j].id == list[i].id) return true;
  return false;
}

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Refuses an empty name, one with ".." anywhere (so "a..b" too), a leading slash of either kind
// and any colon. The empty test comes first because front() needs a character.
bool patch_file_ok(const std::string& file) {
  return !file.empty() && file.find("..") == std::string::npos && file.front() != '/' && file.front() != '\\' &&
         file.find(':') == std::string::npos;
}

}  // namespace

// The pointer leads into package.features, so it must not be kept across a change to that list.
const ModFeature* find_feature(const ModPackageVersion& package, std::string_view feature_id) {
  for (const ModFeature& f : package.features)
    if (f.id == feature_id) return &f;
  return nullptr;
}

const ModOption* find_option(const ModPackageVersion& package, std::string_view feature_id,
                             std::string_view option_id) {
  for (const ModOption& o : package.options)
    if (o.feature == feature_id && o.id == option_id) return &o;
  return nullptr;
}

const ModResource* find_resource(const ModPackageVersion& package, std::string_view feature_id,
                                 std::string_view resource_id) {
  for (const ModResource& r : package.resources)
    if (r.feature == feature_id && r.id == resource_id) return &r;
  return nullptr;
}

bool resource_is_directory(const ModResource& resource) {
  return resource.format == "directory" || resource.format == "folder";
}

bool validate_option_value(const ModOption& option, std::string_view value, std::string& error) {
  switch (option.type) {
    case ModOptionType::boolean:
      if (value == "true" || value == "false") return true;
      return fail(error, option.label + " must be true or false");
    case ModOptionType::choice:
      for (const ModChoice& c : option.choices)
        if (c.value == value) return true;
      return fail(error, option.label + " has an unknown choice");
    case ModOptionType::integer: {
      // With min -5, max 10 and step 5, the value 5 lies 10 above min and passes, while 7 lies 12
      // above, leaves 2 and fails. step > 0 is tested before the remainder, which would otherwise
      // divide by zero.
      int64_t v = 0;
      // The distance from min is taken unsigned: min <= v makes it exact
      // even across the whole signed range.
      if (parse_manifest_integer(value, v) && option.min <= v && v <= option.max && option.step > 0 &&
          ((uint64_t)v - (uint64_t)option.min) % (uint64_t)option.step == 0)
        return true;
      return fail(error, option.label + " is outside its allowed range");
    }
  }
  // Reached only when type holds none of the listed values.
  return fail(error, option.label + " is outside its allowed range");
}

bool check_package_manifest(ModPackageVersion& p, std::string& error) {
  // An id that is given but malformed gets a message of its own that shows it.
  if (!p.id.empty() && !is_valid_mod_id(p.id)) return fail(error, "manifest has an invalid package id: " + p.id);
  if (p.format_version != 1 || !is_valid_mod_id(p.id) || p.version.empty() || p.name.empty() ||
      p.targets.empty() || p.features.empty())
    return fail(error, "manifest is missing required package fields");

  for (const ModTarget& t : p.targets)
    if (t.game_id.empty() || !is_sha256_hex(t.rom_sha256)) return fail(error, "manifest has an invalid target");

  for (size_t i = 0; i < p.features.size(); i++) {
    // find_feature returns the first match, so a second feature with the same id gets the address
    // of the first and is refused as a duplicate.
    const ModFeature& f = p.features[i];
    if (!is_valid_mod_id(f.id) || f.name.empty() || find_feature(p, f.id) != &f)
      return fail(error, "manifest has an invalid or duplicate feature");
  }

  for (size_t i = 0; i < p.options.size(); i++) {
    const ModOption& o = p.options[i];
    if (!find_feature(p, o.feature) || !is_valid_mod_id(o.id) || o.label.empty() || earlier_same(p.options, i))
      return fail(error, "manifest has an invalid option");
    // A choice option that leaves out its default is tested with the preset "false" and fails
    // unless one of its choices has that value.
    if (!validate_option_value(o, o.default_value, error)) return false;
    if (o.type == ModOptionType::choice) {
      const bool valid = !o.choices.empty() && std::all_of(o.choices.begin(), o.choices.end(), [](const ModChoice& c) {
        return !c.value.empty() && !c.label.empty();
      });
      if (!valid) return fail(error, "choice option has no valid choices");
    }
  }

  for (const ModFeature& f : p.features) {
    for (const std::string& name : f.distinct_options) {
      // Looked up within f alone: a choice option of the same name in another feature does not
      // count.
      const ModOption* o = find_option(p, f.id, name);
      if (!o || o->type != ModOptionType::choice)
        return fail(error, "distinct_options must name choice options in the same feature: " + name);
    }
  }

  for (size_t i = 0; i < p.resources.size(); i++) {
    ModResource& r = p.resources[i];
    if (!(r.shared_key.empty() || is_valid_mod_id(r.shared_key)) || !empty_or_sha256(r.normalized_sha256))
      return fail(error, "manifest has an invalid shared resource key or sha256");
    if (!find_feature(p, r.feature) || !is_valid_mod_id(r.id) || r.label.empty() || earlier_same(p.resources, i))
      return fail(error, "manifest has an invalid resource");
    if (!r.normalized_sha1.empty() && !is_hex_of(r.normalized_sha1, 40))
      return fail(error, "manifest has an invalid resource sha1");
    if (!empty_or_sha256(r.sha256)) return fail(error, "manifest has an invalid resource sha256");
    // The n64 texts must go in ahead of the general ones, which fill whatever is still empty; the
    // other way round "*" would be there first. A directory resource gets neither.
    if (r.format == "n64") {
      if (r.file_patterns.empty()) r.file_patterns = "*.z64,*.v64,*.n64";
      if (r.file_description.empty()) r.file_description = "Nintendo 64 ROM";
    }
    if (!resource_is_directory(r)) {
      if (r.file_patterns.empty()) r.file_patterns = "*";
      if (r.file_description.empty()) r.file_description = "Owner resource";
    }
  }

  for (size_t i = 0; i < p.patches.size(); i++) {
    const ModPatch& x = p.patches[i];
    if (!patch_file_ok(x.file) || !find_feature(p, x.feature) || !is_valid_mod_id(x.id) ||
        earlier_same(p.patches, i))
      return fail(error, "manifest has an invalid patch");
    if (!empty_or_sha256(x.target_sha256)) return fail(error, "manifest has an invalid patch target_sha256");
  }

  for (size_t i = 0; i < p.variants.size(); i++) {
    ModVariant& v = p.variants[i];
    bool duplicate = false;
    // Variant ids must differ across the whole package, unlike option, resource and patch ids:
    // "hard" under two features is refused.
    for (size_t j = 0; j < i; j++) duplicate |= p.variants[j].id == v.id;
    if (!find_feature(p, v.feature) || !is_valid_mod_id(v.id) || v.module.empty() || duplicate)
      return fail(error, "manifest has an invalid or duplicate variant");
    // Both names fall back to the id, which has passed its check by now.
    if (v.display_name.empty()) v.display_name = v.id;
    if (v.save_namespace.empty()) v.save_namespace = v.id;
    if (!v.source_rom.empty() && !find_resource(p, v.feature, v.source_rom))
      return fail(error, "variant '" + v.id + "' names a source_rom that is not an external_rom of its feature");
    // The patch must belong to the variant's own feature; one with the same id elsewhere does not
    // count.
    if (!v.patch.empty()) {
      const bool declared = std::any_of(p.patches.begin(), p.patches.end(), [&](const ModPatch& x) {
        return x.feature == v.feature && x.id == v.patch;
      });
      if (!declared) return fail(error, "variant '" + v.id + "' names a patch that is not declared by its feature");
    }
  }

  // Patches are read but never applied: each feature that has one says so.
  for (const ModFeature& f : p.features) {
    // One message for a feature, however many patches it has, and none at all for a manifest that
    // failed above.
    const bool patched =
        std::any_of(p.patches.begin(), p.patches.end(), [&](const ModPatch& x) { return x.feature == f.id; });
    if (patched)
      std::fprintf(stderr,
                   "quillon: package '%s', feature '%s': its [[patch]] is not applied; this program does not patch "
                   "the game image, so the game runs without it (reimplement ROM-hack behavior as stock-ROM "
                   "mods).\n",
                   p.id.c_str(), f.id.c_str());
  }
  return true;
}

}  // namespace mods
