/*
 * Fills a provider table with captureless lambdas that reach this object through the context
 * pointer, so the launcher reads and edits the features list as if it belonged to a real mod
 * package. The record getters clear the caller's record, fill it and return 1, or return 0 for an
 * index out of range or an id that isn't found. The setters change the stored feature in place, so
 * the next getter call shows the new state. Package id arguments are ignored, as there is just one
 * package.
 */
#include "tests/launcher/fakes/fake_mod_provider.h"

#include <cstdio>
#include <cstring>

namespace {

// Valid only for the context the constructor stores, a FakeModProvider pointer.
FakeModProvider* self(void* ctx) { return static_cast<FakeModProvider*>(ctx); }

template <size_t N>
void put(char (&out)[N], const std::string& text) {
  // N comes from the destination array, so each record field sets its own limit; longer text is
  // cut and still terminated.
  std::snprintf(out, N, "%s", text.c_str());
}

const FakeModOption* option_at(FakeModFeature* f, int32_t index) {
  // Accepts a null feature, so a failed find() can be passed straight in. With the two options of
  // "hd", indices 0 and 1 are valid, while -1 and 2 give null.
  return f && index >= 0 && (size_t)index < f->options.size() ? &f->options[(size_t)index] : nullptr;
}

}  // namespace

FakeModFeature* FakeModProvider::find(const char* id) {
  // The result points into the features vector, so adding or removing features can invalidate it.
  // A null id matches nothing.
  for (FakeModFeature& f : features)
    if (id && f.id == id) return &f;
  return nullptr;
}

FakeModProvider::FakeModProvider() {
  FakeModFeature hd{"hd", "High detail", true, {}, {}};
  hd.options.push_back({"sharp", "Sharp edges", "true", 0, {}});
  hd.options.push_back({"preset", "Picture preset", "balanced", 1, {"soft", "balanced", "crisp"}});
  hd.resources.push_back({"pack", "Texture pack", "", true});
  FakeModFeature wide{"widescreen", "Widescreen", false, {}, {}};
  wide.options.push_back({"columns", "Columns", "8", 2, {}});
  // Copies both features; later changes have to go through the member, not these locals.
  features = {hd, wide};
  load_errors = {"broken.zip: not a mod archive"};

  RecompLauncherCModProvider& t = table;
  // The table holds this object's address, so a copied fake's table would still drive the
  // original. Keep the object in place while its table is in use.
  t.context = this;
  t.package_count = [](void*) -> int32_t { return 1; };
  t.package_get = [](void* ctx, int32_t index, RecompLauncherCModPackage* out) -> int32_t {
    if (index != 0) return 0;
    // Cleared first so that fields not set below read as zero instead of the caller's old
    // contents.
    std::memset(out, 0, sizeof *out);
    put(out->id, self(ctx)->package_id);
    put(out->name, "Fake package");
    return 1;
  };
  // The pointer goes into the error string and holds only until that string changes.
  t.last_error = [](void* ctx) -> const char* { return self(ctx)->error.c_str(); };
  t.feature_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->features.size(); };
  t.feature_get = [](void* ctx, int32_t index, RecompLauncherCModFeature* out) -> int32_t {
    FakeModProvider* p = self(ctx);
    if (index < 0 || (size_t)index >= p->features.size()) return 0;
    const FakeModFeature& f = p->features[(size_t)index];
    std::memset(out, 0, sizeof *out);
    put(out->feature_id, f.id);
    put(out->package_id, p->package_id);
    put(out->feature_name, f.name);
    out->enabled = f.enabled;
    out->vsync_off = f.vsync_off;
    out->option_count = (uint32_t)f.options.size();
    return 1;
  };
  t.feature_option_get = [](void* ctx, const char*, const char* feature, int32_t index,
                            RecompLauncherCModOption* out) -> int32_t {
    const FakeModOption* o = option_at(self(ctx)->find(feature), index);
    if (!o) return 0;
    std::memset(out, 0, sizeof *out);
    put(out->id, o->id);
    put(out->label, o->label);
    put(out->value, o->value);
    out->kind = o->kind;
    out->choice_count = (uint32_t)o->choices.size();
    // Integer options share one range, 1 to 16, which the initial "8" of "columns" fits; for other
    // kinds the limits stay zero.
    if (o->kind == 2) {
      out->min = 1;
      out->max = 16;
      out->step = 1;
    }
    return 1;
  };
  t.feature_choice_get = [](void* ctx, const char*, const char* feature, const char* option, int32_t index,
                            RecompLauncherCModChoice* out) -> int32_t {
    FakeModFeature* f = self(ctx)->find(feature);
    if (!f) return 0;
    // Index 1 of "preset" gives "balanced". "sharp" has no choices, so any index falls through to
    // 0.
    for (const FakeModOption& o : f->options)
      if (o.id == option && index >= 0 && (size_t)index < o.choices.size()) {
        std::memset(out, 0, sizeof *out);
        put(out->value, o.choices[(size_t)index]);
        put(out->label, o.choices[(size_t)index]);
        return 1;
      }
    return 0;
  };
  t.feature_enable = [](void* ctx, const char*, const char* feature, int32_t on) -> int32_t {
    FakeModFeature* f = self(ctx)->find(feature);
    if (!f) return 0;
    f->enabled = on != 0;
    // Logged on each successful call, even when the state doesn't change, as in "enable hd".
    self(ctx)->log.push_back(std::string(on ? "enable " : "disable ") + feature);
    return 1;
  };
  t.feature_set_option = [](void* ctx, const char*, const char* feature, const char* option,
                            const char* value) -> int32_t {
    FakeModFeature* f = self(ctx)->find(feature);
    if (!f) return 0;
    for (FakeModOption& o : f->options)
      if (o.id == option) {
        // Null is stored as empty text, and the value isn't checked against the option's kind or
        // choices. Setting "preset" to "crisp" logs "set hd.preset=crisp".
        o.value = value ? value : "";
        self(ctx)->log.push_back(std::string("set ") + feature + "." + option + "=" + o.value);
        return 1;
      }
    return 0;
  };
  t.feature_resource_count = [](void* ctx, const char*, const char* feature) -> int32_t {
    FakeModFeature* f = self(ctx)->find(feature);
    return f ? (int32_t)f->resources.size() : 0;
  };
  t.feature_resource_get = [](void* ctx, const char*, const char* feature, int32_t index,
                              RecompLauncherCModResource* out) -> int32_t {
    FakeModFeature* f = self(ctx)->find(feature);
    if (!f || index < 0 || (size_t)index >= f->resources.size()) return 0;
    const FakeModResource& r = f->resources[(size_t)index];
    std::memset(out, 0, sizeof *out);
    put(out->id, r.id);
    put(out->label, r.label);
    put(out->path, r.path);
    out->required = r.required;
    // Derived from the path alone: "pack" starts as not ready and becomes ready once a non-empty
    // path is set, with no look at the disk.
    out->ready = !r.path.empty();
    return 1;
  };
  t.feature_resource_set_path = [](void* ctx, const char*, const char* feature, const char* resource,
                                   const char* path) -> int32_t {
    FakeModFeature* f = self(ctx)->find(feature);
    if (!f) return 0;
    for (FakeModResource& r : f->resources)
      if (r.id == resource) {
        r.path = path ? path : "";
        return 1;
      }
    // Reached when the feature exists but the resource id doesn't; last_error then returns this
    // text until the field is overwritten.
    self(ctx)->error = "No such resource.";
    return 0;
  };
  t.load_error_count = [](void* ctx) -> int32_t { return (int32_t)self(ctx)->load_errors.size(); };
  t.load_error_get = [](void* ctx, int32_t index, RecompLauncherCModIssue* out) -> int32_t {
    FakeModProvider* p = self(ctx);
    if (index < 0 || (size_t)index >= p->load_errors.size()) return 0;
    std::memset(out, 0, sizeof *out);
    out->severity = 2;
    put(out->message, p->load_errors[(size_t)index]);
    return 1;
  };
}
