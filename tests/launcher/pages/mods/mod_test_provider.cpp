/*
 * Backs a C-style table of function pointers with vectors that a test fills directly or through
 * the add_ helpers. The constructor points the table's context at the object, and each slot casts
 * that context back to reach the shared records. Getters copy one record out by index; changing
 * slots write a line to the log first, then may consult the refuse set, then edit records. A test
 * therefore sets up records, hands out the table, lets the view call it, and reads the log, the
 * error and the records afterwards.
 */
#include "tests/launcher/pages/mods/mod_test_provider.h"

#include <cstdio>
#include <cstring>

namespace {

// The slots are lambdas without captures, so they can convert to plain function pointers; the
// context argument is their one way to the provider.
ModTestProvider* self(void* ctx) { return static_cast<ModTestProvider*>(ctx); }

// Looks for an exact key: with "enable:music" in the set, that operation fails and error becomes
// "Refused: enable:music". An error already present is kept, so the first refusal, or a text the
// test set itself, stays until the test clears it.
bool refused(ModTestProvider* p, const std::string& what) {
  if (!p->refuse.count(what)) return false;
  if (p->error.empty()) p->error = "Refused: " + what;
  return true;
}

// Accepts a null feature so that callers can pass the result of find straight in.
RecompLauncherCModOption* option_of(ModTestFeature* f, const char* id) {
  if (!f || !id) return nullptr;
  for (RecompLauncherCModOption& o : f->options)
    if (std::strcmp(o.id, id) == 0) return &o;
  return nullptr;
}

}  // namespace

// Both ids have to match, and with duplicates the first added wins. The pointer leads into the
// features vector, so a later add_feature may invalidate it.
ModTestFeature* ModTestProvider::find(const char* package_id, const char* feature_id) {
  for (ModTestFeature& f : features)
    if (package_id && feature_id && std::strcmp(f.record.package_id, package_id) == 0 &&
        std::strcmp(f.record.feature_id, feature_id) == 0)
      return &f;
  return nullptr;
}

// The returned reference lasts until the next add_feature, which may reallocate the vector. The
// package need not exist in packages; its id doubles as the package name until a test overwrites
// it. Texts longer than their field are cut to fit.
ModTestFeature& ModTestProvider::add_feature(const char* package_id, const char* feature_id, const char* name,
                                             const char* group) {
  features.emplace_back();
  ModTestFeature& f = features.back();
  put_text(f.record.package_id, package_id);
  put_text(f.record.feature_id, feature_id);
  put_text(f.record.feature_name, name);
  put_text(f.record.group, group);
  put_text(f.record.package_name, package_id);
  return f;
}

RecompLauncherCModOption& ModTestProvider::add_option(ModTestFeature& f, const char* id, const char* label,
                                                      uint32_t kind, const char* value) {
  f.options.emplace_back();
  RecompLauncherCModOption& o = f.options.back();
  put_text(o.id, id);
  put_text(o.label, label);
  put_text(o.value, value);
  o.kind = kind;
  // The count travels inside the feature's record, unlike resources and issues, which have
  // counting slots. An option pushed into the vector directly would leave this number behind.
  f.record.option_count = (uint32_t)f.options.size();
  return o;
}

RecompLauncherCModResource& ModTestProvider::add_resource(ModTestFeature& f, const char* id, const char* label,
                                                          bool required) {
  f.resources.emplace_back();
  RecompLauncherCModResource& r = f.resources.back();
  put_text(r.id, id);
  put_text(r.label, label);
  r.required = required;
  return r;
}

ModTestPackage& ModTestProvider::add_package(const char* id, const char* name) {
  packages.emplace_back();
  ModTestPackage& p = packages.back();
  put_text(p.record.id, id);
  put_text(p.record.name, name);
  // Packages start out removable; a test that wants otherwise changes the record through the
  // returned reference.
  p.record.removable = 1;
  return p;
}

// Nulls just these three slots and leaves the rest filled. Call it before the view draws, since it
// edits the table the model points to.
void ModTestProvider::drop_feature_slots() {
  table.feature_count = nullptr;
  table.feature_get = nullptr;
  table.feature_enable = nullptr;
}

ModTestProvider::ModTestProvider() {
  RecompLauncherCModProvider& t = table;
  // The table holds this object's address, so a copied or moved provider would still work on the
  // original's records.
  t.context = this;
  t.package_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->packages.size(); };
  t.package_get = [](void* ctx, int32_t i, RecompLauncherCModPackage* out) -> int32_t {
    ModTestProvider* p = self(ctx);
    // The sign is tested before the cast to size_t. Out of range returns 0 and leaves *out
    // untouched, as in the other indexed getters.
    if (i < 0 || (size_t)i >= p->packages.size()) return 0;
    *out = p->packages[(size_t)i].record;
    return 1;
  };
  // An unknown id and a package without versions both give 0.
  t.version_count = [](void* ctx, const char* id) -> int32_t {
    for (const ModTestPackage& p : self(ctx)->packages)
      if (std::strcmp(p.record.id, id) == 0) return (int32_t)p.versions.size();
    return 0;
  };
  t.version_get = [](void* ctx, const char* id, int32_t i, RecompLauncherCModVersion* out) -> int32_t {
    for (const ModTestPackage& p : self(ctx)->packages)
      if (std::strcmp(p.record.id, id) == 0 && i >= 0 && (size_t)i < p.versions.size()) {
        put_text(out->version, p.versions[(size_t)i].c_str());
        // Selection is derived by text: with record.version "1.0" and versions "0.9" and "1.0",
        // index 0 gets 0 and index 1 gets 1. If no entry equals record.version, none is selected.
        out->selected = std::strcmp(p.record.version, out->version) == 0;
        return 1;
      }
    return 0;
  };
  t.install = [](void* ctx, const char* path) -> int32_t {
    ModTestProvider* p = self(ctx);
    // Logged before the refusal check, so refused attempts appear in the log too. Success adds no
    // package; a test that needs one adds it itself.
    p->log.push_back(std::string("install ") + path);
    return !refused(p, "install");
  };
  t.remove = [](void* ctx, const char* id, const char* version) -> int32_t {
    ModTestProvider* p = self(ctx);
    p->log.push_back(std::string("remove ") + id + "@" + version);
    if (refused(p, "remove")) return 0;
    // The version reaches just the log: the whole package goes, whichever version was named. An id
    // that is not found still counts as success, and the package's features stay.
    for (size_t i = 0; i < p->packages.size(); ++i)
      if (std::strcmp(p->packages[i].record.id, id) == 0) {
        p->packages.erase(p->packages.begin() + (long)i);
        break;
      }
    return 1;
  };
  // The "package-" prefix keeps these lines apart from the feature slots' "enable" and "disable".
  // This slot and the next two log and succeed without changing a record.
  t.enable = [](void* ctx, const char* id, int32_t on) -> int32_t {
    self(ctx)->log.push_back(std::string(on ? "package-enable " : "package-disable ") + id);
    return 1;
  };
  t.select = [](void* ctx, const char* id, const char* version) -> int32_t {
    self(ctx)->log.push_back(std::string("select ") + id + "@" + version);
    return 1;
  };
  t.set_option = [](void* ctx, const char* id, const char* option, const char* value) -> int32_t {
    self(ctx)->log.push_back(std::string("package-set ") + id + "." + option + "=" + value);
    return 1;
  };
  t.commit = [](void* ctx, const char*) -> int32_t {
    ModTestProvider* p = self(ctx);
    p->log.push_back("commit");
    return !refused(p, "commit");
  };
  // The pointer belongs to the error string and holds until that string next changes.
  t.last_error = [](void* ctx) -> const char* { return self(ctx)->error.c_str(); };
  t.feature_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->features.size(); };
  t.feature_get = [](void* ctx, int32_t i, RecompLauncherCModFeature* out) -> int32_t {
    ModTestProvider* p = self(ctx);
    if (i < 0 || (size_t)i >= p->features.size()) return 0;
    *out = p->features[(size_t)i].record;
    return 1;
  };
  t.feature_option_get = [](void* ctx, const char* package, const char* feature, int32_t i,
                            RecompLauncherCModOption* out) -> int32_t {
    ModTestFeature* f = self(ctx)->find(package, feature);
    if (!f || i < 0 || (size_t)i >= f->options.size()) return 0;
    *out = f->options[(size_t)i];
    return 1;
  };
  t.feature_choice_get = [](void* ctx, const char* package, const char* feature, const char* option, int32_t i,
                            RecompLauncherCModChoice* out) -> int32_t {
    ModTestFeature* f = self(ctx)->find(package, feature);
    // Checked with count first because operator[] below would insert an empty list for an unknown
    // option.
    if (!f || !f->choices.count(option)) return 0;
    const auto& c = f->choices[option];
    if (i < 0 || (size_t)i >= c.size()) return 0;
    *out = c[(size_t)i];
    return 1;
  };
  t.feature_enable = [](void* ctx, const char* package, const char* feature, int32_t on) -> int32_t {
    ModTestProvider* p = self(ctx);
    p->log.push_back(std::string(on ? "enable " : "disable ") + feature);
    ModTestFeature* f = p->find(package, feature);
    // An unknown feature fails without setting an error, while a refusal sets one. The "enable:"
    // key blocks switching off as well as on.
    if (!f || refused(p, std::string("enable:") + feature)) return 0;
    f->record.enabled = on != 0;
    return 1;
  };
  t.feature_set_option = [](void* ctx, const char* package, const char* feature, const char* option,
                            const char* value) -> int32_t {
    ModTestProvider* p = self(ctx);
    p->log.push_back(std::string("set ") + feature + "." + option + "=" + value);
    RecompLauncherCModOption* o = option_of(p->find(package, feature), option);
    // The refuse key names the option alone, so it applies to that option id in whichever feature
    // has it. The value is stored as given, without a comparison with the choices.
    if (!o || refused(p, std::string("set:") + option)) return 0;
    put_text(o->value, value);
    return 1;
  };
  t.feature_issue_count = [](void* ctx, const char* package, const char* feature) -> uint32_t {
    ModTestFeature* f = self(ctx)->find(package, feature);
    return f ? (uint32_t)f->issues.size() : 0;
  };
  t.feature_issue_get = [](void* ctx, const char* package, const char* feature, int32_t i,
                           RecompLauncherCModIssue* out) -> int32_t {
    ModTestFeature* f = self(ctx)->find(package, feature);
    if (!f || i < 0 || (size_t)i >= f->issues.size()) return 0;
    *out = f->issues[(size_t)i];
    return 1;
  };
  t.feature_resource_count = [](void* ctx, const char* package, const char* feature) -> int32_t {
    ModTestFeature* f = self(ctx)->find(package, feature);
    return f ? (int32_t)f->resources.size() : 0;
  };
  t.feature_resource_get = [](void* ctx, const char* package, const char* feature, int32_t i,
                              RecompLauncherCModResource* out) -> int32_t {
    ModTestFeature* f = self(ctx)->find(package, feature);
    if (!f || i < 0 || (size_t)i >= f->resources.size()) return 0;
    *out = f->resources[(size_t)i];
    return 1;
  };
  t.feature_resource_set_path = [](void* ctx, const char* package, const char* feature, const char* resource,
                                   const char* path) -> int32_t {
    ModTestProvider* p = self(ctx);
    p->log.push_back(std::string("path ") + feature + "." + resource + "=" + path);
    ModTestFeature* f = p->find(package, feature);
    if (!f || refused(p, std::string("path:") + resource)) return 0;
    for (RecompLauncherCModResource& r : f->resources)
      if (std::strcmp(r.id, resource) == 0) {
        put_text(r.path, path);
        // An empty path makes the resource not ready again, so clearing a path undoes setting it.
        r.ready = path[0] != 0;
        return 1;
      }
    return 0;
  };
  t.load_error_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->load_errors.size(); };
  t.load_error_get = [](void* ctx, int32_t i, RecompLauncherCModIssue* out) -> int32_t {
    ModTestProvider* p = self(ctx);
    if (i < 0 || (size_t)i >= p->load_errors.size()) return 0;
    *out = p->load_errors[(size_t)i];
    return 1;
  };
  t.notice_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->notices.size(); };
  t.notice_get = [](void* ctx, int32_t i, RecompLauncherCModIssue* out) -> int32_t {
    ModTestProvider* p = self(ctx);
    if (i < 0 || (size_t)i >= p->notices.size()) return 0;
    *out = p->notices[(size_t)i];
    return 1;
  };
  // String literals live as long as the program, so the table can hold these pointers without
  // owning them.
  t.archive_extension = ".tarmod";
  t.archive_label = "Mod package";
  t.preset_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->presets.size(); };
  t.preset_get = [](void* ctx, int32_t i, RecompLauncherCModPreset* out) -> int32_t {
    ModTestProvider* p = self(ctx);
    if (i < 0 || (size_t)i >= p->presets.size()) return 0;
    *out = p->presets[(size_t)i];
    return 1;
  };
  // Applying a preset leaves option values as they are; tests see it in the log.
  t.preset_apply = [](void* ctx, const char* id, void*) -> int32_t {
    self(ctx)->log.push_back(std::string("preset ") + id);
    return 1;
  };
  // Shares one error string with last_error, so either slot reports the latest stored text.
  t.preset_last_error = [](void* ctx) -> const char* { return self(ctx)->error.c_str(); };
}
