// One mod package version as read from its "manifest.toml": the records, the
// reader with its checks and defaults, and the look-ups the rest of the mod
// runtime uses. Sequences keep the file's order; every look-up returns the
// first match.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mods/manifest_syntax.h"

namespace mods {

struct ModTarget {
  std::string game_id;
  std::string rom_sha256;
};

struct ModFeature {
  std::string id;
  std::string name;
  std::string author;
  std::string source_name;
  std::string source_url;
  std::string description;
  std::string group = "General";
  bool default_enabled = false;
  bool experimental = false;
  bool presentation_only = false;
  std::vector<std::string> plugins;
  std::vector<std::string> requires_;  // "requires" (a C++ keyword)
  std::vector<std::string> distinct_options;
};

enum class ModOptionType : uint32_t { boolean = 0, choice = 1, integer = 2 };

struct ModChoice {
  std::string value;
  std::string label;
};

struct ModOption {
  std::string feature;
  std::string id;
  std::string label;
  std::string description;
  std::string group;
  ModOptionType type = ModOptionType::boolean;
  std::string default_value = "false";
  int64_t min = 0;
  int64_t max = 1;
  int64_t step = 1;
  std::vector<ModChoice> choices;
};

struct ModResource {
  std::string feature;
  std::string id;
  std::string label;
  std::string description;
  std::string format;
  std::string identity;
  std::string normalized_sha1;
  std::string normalized_sha256;
  std::string shared_key;
  std::string file_patterns;
  std::string file_description;
  int64_t size = 0;
  bool required = true;
  std::string sha256;
};

struct ModVariant {
  std::string feature;
  std::string id;
  std::string display_name;
  std::string module;
  std::string save_namespace;
  std::string selector_group;
  int64_t selector_order = 0;
  bool has_selector_wram = false;
  uint32_t selector_wram_address = 0;
  uint8_t selector_wram_value = 0;
  std::string source_rom;
  std::string patch;
  std::vector<ModBootPoke> boot_pokes;
  uint32_t boot_entry = 0;
};

struct ModPatch {
  std::string feature;
  std::string id;
  std::string file;
  std::string target_sha256;
};

struct ModPackageVersion {
  bool engine_owned = false;
  uint32_t format_version = 0;
  std::string id;
  std::string version;
  std::string name;
  std::string author;
  std::string source_name;
  std::string source_url;
  std::string description;
  std::string license;
  std::filesystem::path root;
  std::vector<ModTarget> targets;
  std::vector<ModFeature> features;
  std::vector<ModOption> options;
  std::vector<ModResource> resources;
  std::vector<ModVariant> variants;
  std::vector<ModPatch> patches;
};

// Reads the manifest at `path` into a freshly constructed `package`. False
// with the message of the first fault in `error` (and nothing printed);
// `package` then holds what was read so far.
bool load_package_manifest(const std::filesystem::path& path, ModPackageVersion& package, std::string& error);
// The same from the file's text.
bool load_package_manifest_text(std::string_view text, ModPackageVersion& package, std::string& error);

const ModFeature* find_feature(const ModPackageVersion& package, std::string_view feature_id);
const ModOption* find_option(const ModPackageVersion& package, std::string_view feature_id,
                             std::string_view option_id);
const ModResource* find_resource(const ModPackageVersion& package, std::string_view feature_id,
                                 std::string_view resource_id);
// Whether `value` is a value of the option; else `error` gets the option's
// message (its label first).
bool validate_option_value(const ModOption& option, std::string_view value, std::string& error);
// "directory" or "folder".
bool resource_is_directory(const ModResource& resource);

}  // namespace mods
