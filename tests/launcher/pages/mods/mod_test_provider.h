// A mod provider over plain records for the mods view's tests: features,
// their options with choices, resources and issues, packages with
// versions, load errors, the start's notices and presets; every change is logged, and any
// operation can be told to refuse.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mods/contract/mod_provider.h"

struct ModTestFeature {
  RecompLauncherCModFeature record{};
  std::vector<RecompLauncherCModOption> options;
  std::map<std::string, std::vector<RecompLauncherCModChoice>> choices;  // by option id
  std::vector<RecompLauncherCModResource> resources;
  std::vector<RecompLauncherCModIssue> issues;
};

struct ModTestPackage {
  RecompLauncherCModPackage record{};
  std::vector<std::string> versions;
};

struct ModTestProvider {
  std::vector<ModTestFeature> features;
  std::vector<ModTestPackage> packages;
  std::vector<RecompLauncherCModIssue> load_errors;
  std::vector<RecompLauncherCModIssue> notices;
  std::vector<RecompLauncherCModPreset> presets;
  std::string error;
  std::vector<std::string> log;
  std::set<std::string> refuse;  // "enable:<feature id>", "set:<option id>", "commit", "install", "path:<resource>"
  RecompLauncherCModProvider table{};

  ModTestProvider();
  // A feature of the package with the id, name and group.
  ModTestFeature& add_feature(const char* package_id, const char* feature_id, const char* name,
                              const char* group = "");
  RecompLauncherCModOption& add_option(ModTestFeature& f, const char* id, const char* label, uint32_t kind,
                                       const char* value);
  RecompLauncherCModResource& add_resource(ModTestFeature& f, const char* id, const char* label, bool required);
  ModTestPackage& add_package(const char* id, const char* name);
  ModTestFeature* find(const char* package_id, const char* feature_id);
  void drop_feature_slots();  // a provider without feature operations
};

template <size_t N>
void put_text(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text ? text : "");
}
