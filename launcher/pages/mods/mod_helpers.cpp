/*
 * Finds, sorts, searches and describes the features that a mod provider reports. The lookups walk
 * the provider by index on each call and keep nothing between calls, so a result is a copy that
 * later changes don't reach. Fixed-size text fields become strings through field() before they are
 * compared or joined. Sorting rests on mod_feature_order_less, and the picture preset asks
 * mod_option_accepts_value before it counts an option as settable.
 */
#include "launcher/pages/mods/mod_helpers.h"

#include <cctype>
#include <cstring>
#include <string>

#include "launcher/ui/text_helpers.h"
#include "mods/option_overrides.h"

namespace {

// The provider's texts are terminated within their fields; this keeps a
// faulty one from reading past the field all the same.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }
// The name must be an array member: on a pointer, sizeof would give the pointer's size and cut the
// text short.
#define FIELD(rec, name) field((rec).name, sizeof (rec).name)

// A null b equals nothing, not even an empty field.
bool same(const char* a, size_t size, const char* b) { return b && field(a, size) == b; }

}  // namespace

bool mod_builtin_psx_package(const char* id) {
  static const char* const kBuiltIn[] = {"psx.enhancement.crt-filter", "psx.enhancement.image-filtering",
                                         "psx.enhancement.internal-resolution", "psx.enhancement.pgxp",
                                         "psx.enhancement.enhanced-audio", "psx.feature.rewind",
                                         "psx.runtime.settings"};
  // The comparison runs through the terminator, so a longer id that merely starts with one of
  // these does not match.
  for (const char* b : kBuiltIn)
    if (id && std::strncmp(id, b, RECOMP_MOD_ID_SIZE) == 0) return true;
  return false;
}

bool mod_find_feature(const LauncherModel* m, const char* package_id, const char* feature_id,
                      RecompLauncherCModFeature* out) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // The provider's callbacks may be null, so a provider that lists no features simply finds
  // nothing.
  if (!p || !p->feature_count || !p->feature_get || !package_id || !feature_id) return false;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    // A record that can't be read is skipped, and the ones after it are still searched.
    if (!p->feature_get(p->context, i, &f)) continue;
    if (same(f.package_id, sizeof f.package_id, package_id) && same(f.feature_id, sizeof f.feature_id, feature_id)) {
      // Written only on a match: after false, the caller's record is as it was.
      if (out) *out = f;
      return true;
    }
  }
  return false;
}

bool mod_find_sibling_feature(const RecompLauncherCModProvider* p, const RecompLauncherCModFeature* feature,
                              const char* feature_id, RecompLauncherCModFeature* out) {
  if (!p || !feature || !p->feature_count || !p->feature_get || !feature_id) return false;
  // The walk doesn't leave out the given record, so asking for its own feature id can return that
  // record itself.
  const std::string package = FIELD(*feature, package_id);
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (!p->feature_get(p->context, i, &f)) continue;
    if (FIELD(f, package_id) == package && same(f.feature_id, sizeof f.feature_id, feature_id)) {
      if (out) *out = f;
      return true;
    }
  }
  return false;
}

bool mod_has_pgxp_feature(const LauncherModel* m) {
  return mod_find_feature(m, "psx.runtime.settings", "pgxp", nullptr);
}

bool mod_option_has_own_heading(const RecompLauncherCModFeature* f, const RecompLauncherCModOption* o) {
  if (!f || !o) return false;
  const std::string group = FIELD(*o, group);
  // With feature group "Video" and name "Widescreen", an option group "Borders" gets its own
  // heading; "Video", "Widescreen" or an empty group does not.
  return !group.empty() && group != FIELD(*f, group) && group != FIELD(*f, feature_name);
}

bool mod_resource_is_folder(const RecompLauncherCModResource* r) {
  if (!r) return false;
  const std::string kind = FIELD(*r, format);
  return kind == "directory" || kind == "folder";
}

bool mod_feature_order_less(const RecompLauncherCModFeature& a, const RecompLauncherCModFeature& b) {
  const std::string ga = FIELD(a, group), gb = FIELD(b, group);
  const bool aa = ga == "Advanced", ba = gb == "Advanced";
  // Exactly one is "Advanced" here. If it is a, ba is false and a is not less; if it is b, a goes
  // first.
  if (aa != ba) return ba;
  if (ga != gb) return ga < gb;
  const bool ad = FIELD(a, feature_id) == "debug-server", bd = FIELD(b, feature_id) == "debug-server";
  if (ad != bd) return bd;
  const int by_name = FIELD(a, feature_name).compare(FIELD(b, feature_name));
  if (by_name != 0) return by_name < 0;
  const int by_package = FIELD(a, package_id).compare(FIELD(b, package_id));
  if (by_package != 0) return by_package < 0;
  // The last key: records equal in all keys are not less either way, as a strict ordering
  // requires.
  return FIELD(a, feature_id) < FIELD(b, feature_id);
}

void mod_sort_features(std::vector<RecompLauncherCModFeature>& v) {
  // A bottom-up merge: equal records keep the order they were fetched in.
  std::vector<RecompLauncherCModFeature> tmp(v.size());
  // Runs of width records are already sorted, and each pass doubles them. Zero or one record never
  // enters the loop.
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      // Both ends are clamped to the size. With 5 records and width 2, the last pair has lo 4, mid
      // 5 and hi 5, so its single record is just copied.
      const size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      // The right run's record goes first only when it is strictly less; taking it on a tie would
      // break the stable order.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = mod_feature_order_less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    // Each pass has filled all of tmp, so the swap hands v the complete result and leaves the old
    // order as scratch space.
    v.swap(tmp);
  }
}

bool mod_feature_matches_search(const char* query, const RecompLauncherCModFeature* f) {
  if (!query || !query[0]) return true;
  if (!f) return false;
  // The spaces between fields keep a one-word query from matching across the end of one text and
  // the start of the next.
  std::string text = FIELD(*f, feature_name) + " " + FIELD(*f, feature_id) + " " + FIELD(*f, group) + " " +
                     FIELD(*f, description) + " " + FIELD(*f, package_name) + " " + FIELD(*f, package_id) + " " +
                     FIELD(*f, status);
  if (f->experimental == 1) text += " EXPERIMENTAL";
  if (f->experimental == 2) text += " DEVELOPER";
  return launcher_search_finds(text, query);
}

std::string mod_feature_origin_line(const RecompLauncherCModFeature& f) {
  std::string line = "From " + (f.package_name[0] ? FIELD(f, package_name) : FIELD(f, package_id));
  // The digit test leaves a version such as "vanilla" whole, and the cast keeps isdigit defined
  // for bytes above 127.
  std::string version = FIELD(f, package_version);
  // "v1.2" and "1.2" read the same after the word.
  if (version.size() > 1 && (version[0] == 'v' || version[0] == 'V') && std::isdigit((unsigned char)version[1]))
    version.erase(0, 1);
  if (!version.empty()) line += ", version " + version;
  return line;
}

bool mod_option_accepts_value(const LauncherModel* m, const RecompLauncherCModFeature* f,
                              const RecompLauncherCModOption* o, const char* value) {
  // Kind 1 is the choice option. A null option passes too, so callers check for one themselves.
  if (!o || o->kind != 1) return true;
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // Without a way to read the choices the value can't be confirmed, so it is refused.
  if (!p || !p->feature_choice_get || !f || !value) return false;
  for (uint32_t i = 0; i < o->choice_count; ++i) {
    RecompLauncherCModChoice c{};
    if (p->feature_choice_get(p->context, f->package_id, f->feature_id, o->id, (int32_t)i, &c) &&
        same(c.value, sizeof c.value, value))
      return true;
  }
  return false;
}
