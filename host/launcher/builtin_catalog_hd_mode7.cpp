// "High-resolution Mode 7": the host's HD mode 7 switch, scale and edge
// smoothing as one package with one feature, appended after whatever the
// wrapped table lists. Changes go to the host's live settings at once and
// are saved with them.
#include <cstdio>
#include <cstring>

#include "host/config/host_config.h"
#include "host/launcher/builtin_catalog.h"
#include "host/launcher/record_text.h"

using launcher_host::put_text;
using launcher_host::same_text;

namespace {

// These two ids are what lists_hd_feature searches for and what the routing below compares, so the
// listed records and the routing must keep using the same pair.
constexpr const char* kPackage = "snes-hd-mode7";
constexpr const char* kFeature = "gpu-mode7";
constexpr const char* kName = "High-resolution Mode 7";
constexpr const char* kAuthor = "Quillon developers";
constexpr const char* kDescription =
    "Render rotating and perspective backgrounds with finer detail and optional edge smoothing. Window size and "
    "display filtering are separate. Sprites and text keep their original detail. Unsupported scenes or devices "
    "keep native rendering.";

// The wrapped table as it was when wrapped, and the wrapper: the same table
// with the slots below replaced. Both keep the inner context.
RecompLauncherCModProvider g_inner;
RecompLauncherCModProvider g_wrapper;

bool is_hd_package(const char* package_id) { return same_text(package_id, kPackage); }
// An empty or null feature id counts as the HD feature once the package matches, since the package
// has only this one. A different feature id under the same package goes on to the wrapped table.
bool is_hd_feature(const char* package_id, const char* feature_id) {
  return is_hd_package(package_id) && (!feature_id || !feature_id[0] || same_text(feature_id, kFeature));
}

// Asks the table for its features one by one and stops at the first that carries both ids. A table
// without the count or the get slot is taken as not listing the feature.
bool lists_hd_feature(const RecompLauncherCModProvider* p) {
  if (!p || !p->feature_count || !p->feature_get) return false;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; i++) {
    RecompLauncherCModFeature f;
    std::memset(&f, 0, sizeof f);
    if (p->feature_get(p->context, i, &f) && same_text(f.feature_id, kFeature) && same_text(f.package_id, kPackage))
      return true;
  }
  return false;
}

// The inner count doubles as the index of the HD entry. With 3 inner packages, indexes 0 to 2 are
// forwarded and 3 is HD mode 7. It is asked anew on each call, so the entry stays last if the
// inner list changes length.
int32_t inner_packages(void* ctx) { return g_inner.package_count ? g_inner.package_count(ctx) : 0; }
int32_t inner_features(void* ctx) { return g_inner.feature_count ? g_inner.feature_count(ctx) : 0; }

int32_t package_count(void* ctx) { return inner_packages(ctx) + 1; }
int32_t feature_count(void* ctx) { return inner_features(ctx) + 1; }

int32_t package_get(void* ctx, int32_t index, RecompLauncherCModPackage* out) {
  // Negative and too large indexes are forwarded as well, so the wrapped table has to refuse them
  // itself.
  if (index != inner_packages(ctx)) return g_inner.package_get ? g_inner.package_get(ctx, index, out) : 0;
  if (!out) return 0;
  std::memset(out, 0, sizeof *out);
  put_text(out->id, kPackage);
  put_text(out->version, "1");
  put_text(out->name, kName);
  put_text(out->author, kAuthor);
  put_text(out->description, kDescription);
  out->any_enabled = g_host_settings.mode7_enabled ? 1 : 0;
  // Must agree with hd_option, which answers for indexes 0 and 1.
  out->option_count = 2;
  return 1;
}

int32_t feature_get(void* ctx, int32_t index, RecompLauncherCModFeature* out) {
  if (index != inner_features(ctx)) return g_inner.feature_get ? g_inner.feature_get(ctx, index, out) : 0;
  if (!out) return 0;
  std::memset(out, 0, sizeof *out);
  put_text(out->feature_id, kFeature);
  put_text(out->package_id, kPackage);
  put_text(out->package_version, "1");
  put_text(out->package_name, kName);
  put_text(out->feature_name, kName);
  put_text(out->author, kAuthor);
  put_text(out->description, kDescription);
  put_text(out->group, "Presentation");
  put_text(out->status, g_host_settings.mode7_enabled ? "Enabled" : "Native resolution");
  out->enabled = g_host_settings.mode7_enabled ? 1 : 0;
  out->option_count = 2;
  return 1;
}

// One builder serves both the package and the feature lists, so the same two options appear under
// either. Values are read from the live settings at each call.
int32_t hd_option(int32_t index, RecompLauncherCModOption* out) {
  if (!out || index < 0 || index > 1) return 0;
  std::memset(out, 0, sizeof *out);
  out->kind = 2;
  out->min = 1;
  out->step = 1;
  if (index == 0) {
    put_text(out->id, "scale");
    put_text(out->label, "HD detail");
    put_text(out->description,
             "Samples the Mode 7 background at finer positions. This adds track detail; window size and display "
             "filtering are separate. Sprites and text keep their original detail. Device limits can reduce the "
             "effective setting.");
    std::snprintf(out->value, sizeof out->value, "%u", (unsigned)g_host_settings.mode7_scale);
    put_text(out->default_value, "8");
    // The same limit that small_decimal enforces. Raising only this one would offer values that
    // hd_set_option refuses.
    out->max = 64;
  } else {
    put_text(out->id, "supersample");
    put_text(out->label, "Edge smoothing");
    put_text(out->description,
             "1 is off. 2, 3 or 4 samples per axis average 4, 9 or 16 track samples per HD pixel. Higher values "
             "reduce jagged edges at greater rendering cost.");
    std::snprintf(out->value, sizeof out->value, "%u", (unsigned)g_host_settings.mode7_supersample);
    put_text(out->default_value, "1");
    // Matches the upper bound tested in hd_set_option.
    out->max = 4;
  }
  return 1;
}

// Digits only, the running value never above 64; -1 when refused.
int32_t small_decimal(const char* text) {
  if (!text || !text[0]) return -1;
  int32_t v = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return -1;
    v = v * 10 + (*p - '0');
    // Testing after each digit also stops a long string of digits from overflowing: "100" runs 1,
    // 10, 100 and is refused there, while "64" runs 6, 64 and passes. Leading zeros are accepted,
    // so "08" gives 8.
    if (v > 64) return -1;
  }
  return v;
}

int32_t hd_enable(int32_t flag) {
  g_host_settings.mode7_enabled = flag != 0;
  // Raised even when the flag repeats the current state.
  g_settings_changed = true;
  return 1;
}

int32_t hd_set_option(const char* option_id, const char* value) {
  // Refused text becomes -1 and fails both range tests below, as does "0", so the call returns 0
  // with the settings untouched. The scale needs no upper test here because small_decimal already
  // stops at 64.
  const int32_t v = small_decimal(value);
  if (same_text(option_id, "scale") && v >= 1) {
    g_host_settings.mode7_scale = v;
  } else if (same_text(option_id, "supersample") && v >= 1 && v <= 4) {
    g_host_settings.mode7_supersample = v;
  } else {
    return 0;
  }
  g_settings_changed = true;
  return 1;
}

int32_t package_option_get(void* ctx, const char* package_id, int32_t index, RecompLauncherCModOption* out) {
  // Calls that name a package are routed by its id alone; the inner slot may be null, which
  // answers 0.
  if (is_hd_package(package_id)) return hd_option(index, out);
  return g_inner.package_option_get ? g_inner.package_option_get(ctx, package_id, index, out) : 0;
}

int32_t enable(void* ctx, const char* package_id, int32_t flag) {
  if (is_hd_package(package_id)) return hd_enable(flag);
  return g_inner.enable ? g_inner.enable(ctx, package_id, flag) : 0;
}

int32_t set_option(void* ctx, const char* package_id, const char* option_id, const char* value) {
  if (is_hd_package(package_id)) return hd_set_option(option_id, value);
  return g_inner.set_option ? g_inner.set_option(ctx, package_id, option_id, value) : 0;
}

// HD changes are already in the live settings and marked as changed, so only the wrapped table has
// anything to commit. Without such a slot this reports success.
int32_t commit(void* ctx, const char* image_path) { return g_inner.commit ? g_inner.commit(ctx, image_path) : 1; }

int32_t feature_option_get(void* ctx, const char* package_id, const char* feature_id, int32_t index,
                           RecompLauncherCModOption* out) {
  if (is_hd_feature(package_id, feature_id)) return hd_option(index, out);
  return g_inner.feature_option_get ? g_inner.feature_option_get(ctx, package_id, feature_id, index, out) : 0;
}

int32_t feature_enable(void* ctx, const char* package_id, const char* feature_id, int32_t flag) {
  if (is_hd_feature(package_id, feature_id)) return hd_enable(flag);
  return g_inner.feature_enable ? g_inner.feature_enable(ctx, package_id, feature_id, flag) : 0;
}

int32_t feature_set_option(void* ctx, const char* package_id, const char* feature_id, const char* option_id,
                           const char* value) {
  if (is_hd_feature(package_id, feature_id)) return hd_set_option(option_id, value);
  return g_inner.feature_set_option ? g_inner.feature_set_option(ctx, package_id, feature_id, option_id, value)
                                    : 0;
}

}  // namespace

extern "C" const RecompLauncherCModProvider* hd_mode7_wrap_provider(const RecompLauncherCModProvider* inner) {
  // This also covers being handed the wrapper itself: its own feature_get reports the pair, so it
  // is returned as it is. Copying it into g_inner instead would make the forwarding functions call
  // themselves without end.
  if (lists_hd_feature(inner)) return inner;
  // The table is copied by value, so the caller's struct may go away afterwards, but whatever its
  // context points to must stay alive. With no inner table all slots are null and HD mode 7 is the
  // only entry.
  if (inner) g_inner = *inner;
  else std::memset(&g_inner, 0, sizeof g_inner);
  // Starting from the copy lets the slots not replaced below, such as choices, resources and
  // last_error, reach the wrapped table directly with the same context.
  g_wrapper = g_inner;
  g_wrapper.package_count = package_count;
  g_wrapper.package_get = package_get;
  g_wrapper.package_option_get = package_option_get;
  g_wrapper.enable = enable;
  g_wrapper.set_option = set_option;
  g_wrapper.commit = commit;
  g_wrapper.feature_count = feature_count;
  g_wrapper.feature_get = feature_get;
  g_wrapper.feature_option_get = feature_option_get;
  g_wrapper.feature_enable = feature_enable;
  g_wrapper.feature_set_option = feature_set_option;
  return &g_wrapper;
}
