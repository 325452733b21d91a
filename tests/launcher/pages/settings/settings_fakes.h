// Fakes of the settings pages' tests: a provider of PlayStation-like
// features (package, feature, options with bounds), a soundtrack provider,
// a host system table, and the built-in browser's shown request answered
// by the test.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/model/content_records.h"
#include "mods/contract/mod_provider.h"

// Stands in for the mod provider, the soundtrack provider and the user of the built-in browser, so
// tests can drive the settings pages without real content. Each fake fills a C table of function
// pointers and stores its own address in it; the callbacks get that address back and read the
// fake's vectors. A test fills the vectors, hands the table to the model, draws, and then reads
// which writes or selections arrived. Options belong to features, and features are found by index
// or by package and id.
struct SettingsFakeOption {
  std::string id, value;
  int64_t min = 0, max = 0, step = 0;
  std::string label = {}, group = {};
};
struct SettingsFakeFeature {
  std::string package, id, group;
  bool enabled = true;
  std::vector<SettingsFakeOption> options;
};

// The table holds the address of this object. A copy would carry a table that still points to the
// original, so keep the fake in place and alive as long as a model uses its table.
struct SettingsFakeProvider {
  std::vector<SettingsFakeFeature> features;
  std::vector<std::string> writes;  // "package/feature/key=value"
  bool refuse = false;
  RecompLauncherCModProvider table{};
  SettingsFakeProvider() {
    table.context = this;
    // Lambdas without captures convert to plain function pointers, which is why state has to come
    // through c.
    table.feature_count = [](void* c) { return (int32_t) self(c)->features.size(); };
    table.feature_get = [](void* c, int32_t i, RecompLauncherCModFeature* out) -> int32_t {
      auto& fs = self(c)->features;
      // The negative check comes first because the cast would turn -1 into a huge index. A refused
      // index returns 0 and leaves out untouched.
      if (i < 0 || (size_t)i >= fs.size()) return 0;
      std::snprintf(out->package_id, sizeof out->package_id, "%s", fs[i].package.c_str());
      std::snprintf(out->feature_id, sizeof out->feature_id, "%s", fs[i].id.c_str());
      std::snprintf(out->feature_name, sizeof out->feature_name, "%s", fs[i].id.c_str());
      std::snprintf(out->group, sizeof out->group, "%s", fs[i].group.c_str());
      out->enabled = fs[i].enabled;
      out->option_count = (uint32_t)fs[i].options.size();
      return 1;
    };
    // Package, feature and index must all fit; otherwise the loop runs out and 0 is returned.
    table.feature_option_get = [](void* c, const char* package, const char* feature, int32_t i,
                                  RecompLauncherCModOption* out) -> int32_t {
      for (auto& f : self(c)->features)
        if (f.package == package && f.id == feature && i >= 0 && (size_t)i < f.options.size()) {
          const SettingsFakeOption& o = f.options[i];
          std::snprintf(out->id, sizeof out->id, "%s", o.id.c_str());
          std::snprintf(out->value, sizeof out->value, "%s", o.value.c_str());
          std::snprintf(out->label, sizeof out->label, "%s", o.label.c_str());
          std::snprintf(out->group, sizeof out->group, "%s", o.group.c_str());
          out->kind = 2;
          out->min = o.min;
          out->max = o.max;
          out->step = o.step;
          return 1;
        }
      return 0;
    };
    table.feature_set_option = [](void* c, const char* package, const char* feature, const char* key,
                                  const char* value) -> int32_t {
      // Logged before refuse is looked at, so a refused attempt shows up too. The option's own
      // value is not changed: later reads still return the old one.
      self(c)->writes.push_back(std::string(package) + "/" + feature + "/" + key + "=" + value);
      return self(c)->refuse ? 0 : 1;
    };
    table.feature_enable = [](void*, const char*, const char*, int32_t) -> int32_t { return 1; };
    table.last_error = [](void*) -> const char* { return "refused by the fake"; };
  }
  static SettingsFakeProvider* self(void* c) { return static_cast<SettingsFakeProvider*>(c); }
};

struct SettingsFakeSoundtracks {
  std::vector<LauncherSoundtrackPack> packs;
  std::string current;
  std::vector<std::string> selected;
  LauncherSoundtrackProvider table{};
  SettingsFakeSoundtracks() {
    table.user = this;
    table.count = [](void* u) { return (int32_t) self(u)->packs.size(); };
    table.get = [](void* u, int32_t i, LauncherSoundtrackPack* out) -> int32_t {
      auto& p = self(u)->packs;
      if (i < 0 || (size_t)i >= p.size()) return 0;
      *out = p[i];
      return 1;
    };
    // Points into the fake's string, so it holds only until current is next changed.
    table.current = [](void* u) { return self(u)->current.c_str(); };
    // A std::string must not be built from null, and the marker keeps a null id apart from an
    // empty one.
    table.select = [](void* u, const char* id) { self(u)->selected.push_back(id ? id : "(null)"); };
  }
  void add(const char* id, const char* name) {
    LauncherSoundtrackPack p{};
    std::snprintf(p.id, sizeof p.id, "%s", id);
    std::snprintf(p.name, sizeof p.name, "%s", name);
    packs.push_back(p);
  }
  static SettingsFakeSoundtracks* self(void* u) { return static_cast<SettingsFakeSoundtracks*>(u); }
};

// The built-in browser's shown request answered with the path (null:
// cancelled), as its confirm and cancel buttons do.
inline void answer_browser(const char* path) {
  BuiltinBrowserState& s = builtin_browser_state();
  // The callback is moved out and the state cleared before the call, so a callback that opens the
  // next request does not have it wiped afterwards.
  auto completion = std::move(s.completion);
  s = BuiltinBrowserState{};
  if (completion) completion(path);
}
