// A mod provider with one package whose features carry options, choices,
// resources and a picture preset, and a list of load errors; every change
// the launcher asks for is recorded.
#pragma once

#include <string>
#include <vector>

#include "mods/contract/mod_provider.h"

struct FakeModOption {
  std::string id, label, value;
  uint32_t kind = 0;  // 0 boolean, 1 choice, 2 integer
  std::vector<std::string> choices;
};

struct FakeModResource {
  std::string id, label, path;
  bool required = false;
};

struct FakeModFeature {
  std::string id, name;
  bool enabled = false;
  std::vector<FakeModOption> options;
  std::vector<FakeModResource> resources;
  bool vsync_off = false;  // the feature keeps vsync off while enabled
};

struct FakeModProvider {
  std::string package_id = "fake.pkg";
  std::vector<FakeModFeature> features;
  std::vector<std::string> load_errors;
  std::string error;
  std::vector<std::string> log;
  RecompLauncherCModProvider table{};

  // Two features: "hd" with a boolean and a picture preset of three
  // choices and a required resource, and "widescreen" with an integer.
  FakeModProvider();
  FakeModFeature* find(const char* id);
};
