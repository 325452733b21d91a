/*
 * Turns a static BuiltinCatalog description into the provider table that the launcher's mods pages
 * call. Each entry answers both as one package and as its single feature, so package and feature
 * indexes are the same number. The table's context is the catalogue itself; functions about one
 * entry find it by index or by its pair of ids, then copy static text into the caller's record or
 * hand the entry's index to a catalogue callback. Nothing is cached here, so the catalogue, its
 * entries and their strings must outlive the table.
 */
#include "host/launcher/builtin_catalog.h"

#include <cstring>

#include "host/launcher/record_text.h"

using launcher_host::put_text;
using launcher_host::same_text;

namespace {

BuiltinCatalog* catalog_of(void* ctx) { return static_cast<BuiltinCatalog*>(ctx); }

// Both ids must match and the first match wins. A null id matches nothing, because same_text
// refuses nulls, so the caller gets -1.
int32_t find_entry(const BuiltinCatalog* c, const char* package_id, const char* feature_id) {
  for (int32_t i = 0; i < c->entry_count; i++)
    if (same_text(c->entries[i].package_id, package_id) && same_text(c->entries[i].feature_id, feature_id)) return i;
  return -1;
}

const BuiltinOption* find_option(const BuiltinCatalogEntry& e, const char* option_id) {
  for (int32_t i = 0; i < e.option_count; i++)
    if (same_text(e.options[i].id, option_id)) return &e.options[i];
  return nullptr;
}

bool enabled(const BuiltinCatalog* c, int32_t entry) { return c->is_enabled(c->user, entry) != 0; }

int32_t entry_count(void* ctx) { return catalog_of(ctx)->entry_count; }

int32_t package_get(void* ctx, int32_t index, RecompLauncherCModPackage* out) {
  const BuiltinCatalog* c = catalog_of(ctx);
  if (!out || index < 0 || index >= c->entry_count) return 0;
  const BuiltinCatalogEntry& e = c->entries[index];
  // The clear also leaves the package's option_count at zero: options are listed per feature only,
  // and the table has no package_option_get.
  std::memset(out, 0, sizeof *out);
  put_text(out->id, e.package_id);
  put_text(out->name, e.name);
  put_text(out->version, e.version);
  put_text(out->author, c->author);
  put_text(out->license, c->license);
  put_text(out->source_url, c->project_page);
  put_text(out->description, e.description);
  out->any_enabled = enabled(c, index) ? 1 : 0;
  return 1;
}

int32_t feature_get(void* ctx, int32_t index, RecompLauncherCModFeature* out) {
  const BuiltinCatalog* c = catalog_of(ctx);
  if (!out || index < 0 || index >= c->entry_count) return 0;
  const BuiltinCatalogEntry& e = c->entries[index];
  std::memset(out, 0, sizeof *out);
  put_text(out->feature_id, e.feature_id);
  put_text(out->package_id, e.package_id);
  put_text(out->package_name, e.name);
  put_text(out->package_version, e.version);
  put_text(out->feature_name, e.name);
  put_text(out->group, e.group ? e.group : "Presentation");
  put_text(out->author, c->author);
  put_text(out->description, e.description);
  put_text(out->source_url, c->project_page);
  out->enabled = enabled(c, index) ? 1 : 0;
  // A negative count would become a huge number in the unsigned field, so it is shown as 0.
  out->option_count = (uint32_t)(e.option_count > 0 ? e.option_count : 0);
  // Taken from the flag just stored, so the callback is asked once and the text cannot disagree
  // with it.
  put_text(out->status, out->enabled ? "Enabled" : "Disabled");
  return 1;
}

int32_t feature_option_get(void* ctx, const char* package_id, const char* feature_id, int32_t index,
                           RecompLauncherCModOption* out) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  if (!out || entry < 0) return 0;
  const BuiltinCatalogEntry& e = c->entries[entry];
  if (index < 0 || index >= e.option_count) return 0;
  const BuiltinOption& o = e.options[index];
  std::memset(out, 0, sizeof *out);
  // Options here are kind 1 with a list of choices; the HD mode 7 options are kind 2 with a min
  // and max.
  out->kind = 1;
  out->step = 1;
  put_text(out->id, o.id);
  put_text(out->label, o.label);
  put_text(out->description, o.description);
  put_text(out->default_value, o.default_value);
  out->choice_count = (uint32_t)(o.choice_count > 0 ? o.choice_count : 0);
  if (!c->get_option) return 0;
  // The callback writes the current value straight into the record. If it fails the whole call
  // fails, although the texts above are already filled in.
  return c->get_option(c->user, entry, o.id, out->value, sizeof out->value) ? 1 : 0;
}

int32_t feature_choice_get(void* ctx, const char* package_id, const char* feature_id, const char* option_id,
                           int32_t index, RecompLauncherCModChoice* out) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  if (!out || entry < 0) return 0;
  const BuiltinOption* o = find_option(c->entries[entry], option_id);
  // An unknown option and an index outside its choices are refused before the record is touched.
  if (!o || index < 0 || index >= o->choice_count) return 0;
  std::memset(out, 0, sizeof *out);
  put_text(out->value, o->choices[index].value);
  put_text(out->label, o->choices[index].label);
  return 1;
}

int32_t feature_enable(void* ctx, const char* package_id, const char* feature_id, int32_t flag) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  if (entry < 0) return 0;
  // The callback sees 0 or 1, whatever nonzero flag the caller used.
  return c->set_enabled(c->user, entry, flag ? 1 : 0);
}

// Only one of the option's own choice values reaches the callback.
int32_t feature_set_option(void* ctx, const char* package_id, const char* feature_id, const char* option_id,
                           const char* value) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  if (entry < 0 || !c->set_option) return 0;
  const BuiltinOption* o = find_option(c->entries[entry], option_id);
  if (!o) return 0;
  // A value that matches no choice returns 0 without a callback, so an option with no choices
  // cannot be set at all.
  for (int32_t i = 0; i < o->choice_count; i++)
    if (same_text(o->choices[i].value, value)) return c->set_option(c->user, entry, o->id, value);
  return 0;
}

// The path argument is ignored. Without a commit callback there is nothing left to store, so this
// reports success.
int32_t commit(void* ctx, const char*) {
  const BuiltinCatalog* c = catalog_of(ctx);
  return c->commit ? c->commit(c->user) : 1;
}

const char* last_error(void* ctx) {
  const BuiltinCatalog* c = catalog_of(ctx);
  return c->last_error ? c->last_error(c->user) : "Unable to save the setting";
}

int32_t resource_count(void* ctx, const char* package_id, const char* feature_id) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  return entry >= 0 && c->resource_count ? c->resource_count(c->user, entry) : 0;
}

int32_t resource_get(void* ctx, const char* package_id, const char* feature_id, int32_t index,
                     RecompLauncherCModResource* out) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  // The index and the record go on unchecked and uncleared; both are the callback's task.
  return entry >= 0 && c->resource_get ? c->resource_get(c->user, entry, index, out) : 0;
}

int32_t resource_set_path(void* ctx, const char* package_id, const char* feature_id, const char* resource_id,
                          const char* path) {
  const BuiltinCatalog* c = catalog_of(ctx);
  const int32_t entry = find_entry(c, package_id, feature_id);
  return entry >= 0 && c->resource_set_path ? c->resource_set_path(c->user, entry, resource_id, path) : 0;
}

}  // namespace

extern "C" const RecompLauncherCModProvider* builtin_catalog_provider(BuiltinCatalog* catalog) {
  // These two callbacks are called without a null test, so they are required here. The other
  // callbacks are optional and tested where they are used.
  if (!catalog || !catalog->entries || catalog->entry_count < 1 || !catalog->is_enabled || !catalog->set_enabled)
    return nullptr;
  RecompLauncherCModProvider& t = catalog->provider;
  // Building again overwrites the same table inside the catalogue. Slots not assigned below stay
  // null.
  std::memset(&t, 0, sizeof t);
  t.context = catalog;
  t.package_count = entry_count;
  t.package_get = package_get;
  // The same function serves both counts, which keeps packages and features one to one.
  t.feature_count = entry_count;
  t.feature_get = feature_get;
  t.feature_option_get = feature_option_get;
  t.feature_choice_get = feature_choice_get;
  t.feature_enable = feature_enable;
  t.feature_set_option = feature_set_option;
  t.commit = commit;
  t.last_error = last_error;
  t.feature_resource_count = resource_count;
  t.feature_resource_get = resource_get;
  t.feature_resource_set_path = resource_set_path;
  t.archive_extension = ".snesmod";
  t.archive_label = "Quillon mod package (.snesmod)";
  return &t;
}
