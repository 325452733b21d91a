// The manifest.toml of a generic mod core package version: the records the
// reader fills, the reader (from a file or from text), and the checks that
// the rest of the core shares (identifier and SHA-256 rules, option values).
// The line syntax is the shared manifest lexer's; sections, keys, checks and
// messages are this core's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace modcore::rmod {

struct ManifestTarget {
  std::string game_id;
  std::string rom_sha256;
};

struct ManifestFeature {
  std::string id;
  std::string name;
  std::string description;
  std::string group = "General";
  bool default_enabled = false;
  std::string channel = "stable";
  std::vector<std::string> plugins;
  std::vector<std::string> requires_;  // "package/feature"
};

enum OptionType : int32_t { option_boolean = 0, option_choice = 1, option_integer = 2 };

struct ManifestChoice {
  std::string value;
  std::string label;
};

struct ManifestOption {
  std::string feature;
  std::string id;
  std::string label;
  std::string description;
  std::string group;
  OptionType type = option_boolean;
  std::string default_value = "false";
  int64_t min = 0;
  int64_t max = 1;
  int64_t step = 1;
  std::vector<ManifestChoice> choices;
};

struct ManifestResource {
  std::string feature;
  std::string id;
  std::string label;
  std::string description;
  std::string format;
  std::string sha256;
  std::string file_patterns;
  std::string file_description;
  int64_t size = 0;
  bool required = true;
};

struct ModManifest {
  int32_t format_version = 0;
  std::string id;
  std::string version;
  std::string name;
  std::string author;
  std::string description;
  std::string license;
  std::filesystem::path directory;  // set by the catalogue scan
  std::vector<ManifestTarget> targets;
  std::vector<ManifestFeature> features;
  std::vector<ManifestOption> options;
  std::vector<ManifestResource> resources;
};

// Reads manifest.toml into an empty manifest; on failure `error` (when
// given) gets the first failure's message.
bool parse_mod_manifest(const std::filesystem::path& path, ModManifest& manifest, std::string* error);
// The same over the file's text.
bool parse_mod_manifest_text(std::string_view text, ModManifest& manifest, std::string* error);

bool is_valid_mod_id(std::string_view text);
bool is_sha256_hex(std::string_view text);
bool check_option_value(const ManifestOption& option, std::string_view value, std::string* error);
const ManifestFeature* find_manifest_feature(const ModManifest& manifest, std::string_view id);
bool is_directory_resource(const ManifestResource& resource);

}  // namespace modcore::rmod
