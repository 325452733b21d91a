/*
 * Keeps a process-wide linked list of option overrides, keyed by provider address, package,
 * feature and option id, and answers the listing questions of the mod pages by walking a
 * provider's own slots. Set, get and forget share that list: keys are checked first, then one
 * look-up finds the link to change. The visibility functions keep no state; they fetch feature
 * records from the provider on each call and apply the hidden rules to them.
 */
#include "mods/option_overrides.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxEntries = 128;
constexpr size_t kKey = 96;

struct Entry {
  // Compared by address and not dereferenced through the entry, so entries stay until
  // mod_option_overrides_forget is called for that address.
  const RecompLauncherCModProvider* provider;
  char package_id[kKey];
  char feature_id[kKey];
  char option_id[kKey];
  ModOptionOverride value;
  Entry* next;
};

Entry* g_first = nullptr;

size_t entry_count() {
  size_t n = 0;
  for (Entry* e = g_first; e; e = e->next) n++;
  return n;
}

bool keys_valid(const RecompLauncherCModProvider* provider, const char* package_id, const char* feature_id,
                const char* option_id) {
  return provider && mod_option_key_valid(package_id, false) && mod_option_key_valid(option_id, false) &&
         mod_option_key_valid(feature_id ? feature_id : "", true);
}

// Returns the pointer that leads to the entry, not the entry, so a caller can unlink the head and
// a middle entry in the same way. A null feature id matches an entry stored with an empty one.
Entry** find(const RecompLauncherCModProvider* provider, const char* package_id, const char* feature_id,
             const char* option_id) {
  const char* feature = feature_id ? feature_id : "";
  for (Entry** link = &g_first; *link; link = &(*link)->next) {
    const Entry* e = *link;
    if (e->provider == provider && !std::strcmp(e->package_id, package_id) && !std::strcmp(e->feature_id, feature) &&
        !std::strcmp(e->option_id, option_id))
      return link;
  }
  return nullptr;
}

bool terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

}  // namespace

extern "C" bool mod_option_key_valid(const char* text, bool allow_empty) {
  // The longest key has 95 characters, which leaves room for the terminator in the 96-byte fields
  // that strcpy fills later.
  return text && std::strlen(text) < kKey && (text[0] || allow_empty);
}

extern "C" int32_t mod_option_override_set(const RecompLauncherCModProvider* provider, const char* package_id,
                                           const char* feature_id, const char* option_id,
                                           const ModOptionOverride* value) {
  if (!keys_valid(provider, package_id, feature_id, option_id)) return 0;
  Entry** link = find(provider, package_id, feature_id, option_id);
  if (!value) {
    if (link) {
      Entry* gone = *link;
      *link = gone->next;
      std::free(gone);
    }
    return 1;
  }
  // The whole record is checked before the store changes, so a refused one leaves an existing
  // entry as it was. Patterns past pattern_count are neither checked nor copied.
  if (value->pattern_count > 8 || !terminated(value->filter_label, sizeof value->filter_label)) return 0;
  for (uint32_t i = 0; i < value->pattern_count; i++)
    if (!value->patterns[i][0] || !terminated(value->patterns[i], sizeof value->patterns[i])) return 0;
  Entry* e = link ? *link : nullptr;
  if (!e) {
    if (entry_count() >= kMaxEntries) return 0;
    e = (Entry*)std::calloc(1, sizeof(Entry));
    if (!e) return 0;
    e->provider = provider;
    std::strcpy(e->package_id, package_id);
    std::strcpy(e->feature_id, feature_id ? feature_id : "");
    std::strcpy(e->option_id, option_id);
    Entry** tail = &g_first;
    while (*tail) tail = &(*tail)->next;
    *tail = e;
  }
  // Clearing first matters on replacement: going from 3 patterns to 1 must not leave the old
  // second and third behind.
  std::memset(&e->value, 0, sizeof e->value);
  std::memcpy(e->value.filter_label, value->filter_label, sizeof e->value.filter_label);
  e->value.pattern_count = value->pattern_count;
  for (uint32_t i = 0; i < value->pattern_count; i++)
    std::memcpy(e->value.patterns[i], value->patterns[i], sizeof e->value.patterns[i]);
  return 1;
}

extern "C" int32_t mod_option_override_get(const RecompLauncherCModProvider* provider, const char* package_id,
                                           const char* feature_id, const char* option_id, ModOptionOverride* out) {
  // Cleared before the key check, so the caller gets an empty record on refusal too. A null out
  // just asks whether an entry exists.
  if (out) std::memset(out, 0, sizeof *out);
  if (!keys_valid(provider, package_id, feature_id, option_id)) return 0;
  Entry** link = find(provider, package_id, feature_id, option_id);
  if (!link) return 0;
  if (out) *out = (*link)->value;
  return 1;
}

extern "C" void mod_option_overrides_forget(const RecompLauncherCModProvider* provider) {
  for (Entry** link = &g_first; *link;) {
    if ((*link)->provider != provider) {
      link = &(*link)->next;
      continue;
    }
    // The link does not advance after a removal, because it already leads to the next entry.
    Entry* gone = *link;
    *link = gone->next;
    std::free(gone);
  }
}

extern "C" void mod_option_overrides_reset_for_test(void) {
  while (g_first) {
    Entry* gone = g_first;
    g_first = gone->next;
    std::free(gone);
  }
}

extern "C" int32_t mod_provider_set_option(const RecompLauncherCModProvider* provider, const char* package_id,
                                           const char* feature_id, const char* option_id, const char* value) {
  if (!provider || !package_id || !option_id || !value || std::strlen(value) > 127) return 0;
  // A null and an empty feature id both mean the package itself.
  if (feature_id && feature_id[0]) {
    if (!provider->feature_set_option) return 0;
    return provider->feature_set_option(provider->context, package_id, feature_id, option_id, value) ? 1 : 0;
  }
  if (!provider->set_option) return 0;
  return provider->set_option(provider->context, package_id, option_id, value) ? 1 : 0;
}

extern "C" const char* text_or_empty(const char* text) { return text ? text : ""; }

extern "C" const char* default_language_code(void) { return "en"; }

extern "C" bool mod_feature_hidden_by_provider(const RecompLauncherCModProvider* provider,
                                               const RecompLauncherCModFeature* feature) {
  return feature && feature->hidden && provider && provider->flags[0];
}

extern "C" bool mod_feature_visible(const RecompLauncherCModProvider* provider,
                                    const RecompLauncherCModFeature* feature) {
  if (!feature) return false;
  // This package is never listed, whatever its flags. Otherwise a hidden feature is listed only
  // while it is enabled and the provider's flags[0] is zero.
  if (!std::strncmp(feature->package_id, "psx.runtime.settings", sizeof feature->package_id)) return false;
  return !feature->hidden || (feature->enabled && !mod_feature_hidden_by_provider(provider, feature));
}

extern "C" bool mod_package_has_visible_feature(const RecompLauncherCModProvider* provider, const char* package_id) {
  if (!provider || !provider->feature_count || !provider->feature_get || !package_id || !provider->flags[0])
    return true;
  const int32_t n = provider->feature_count(provider->context);
  bool any = false;
  for (int32_t i = 0; i < n; i++) {
    RecompLauncherCModFeature f;
    std::memset(&f, 0, sizeof f);
    if (!provider->feature_get(provider->context, i, &f)) continue;
    if (std::strncmp(f.package_id, package_id, sizeof f.package_id)) continue;
    any = true;
    if (!mod_feature_hidden_by_provider(provider, &f)) return true;
  }
  // False needs at least one feature of the package, all of them hidden. A package with no
  // features stays listed.
  return !any;
}

extern "C" int32_t mod_visible_feature_count(const RecompLauncherCModProvider* provider) {
  if (!provider || !provider->feature_count || !provider->feature_get) return 0;
  const int32_t n = provider->feature_count(provider->context);
  int32_t visible = 0;
  for (int32_t i = 0; i < n; i++) {
    RecompLauncherCModFeature f;
    std::memset(&f, 0, sizeof f);
    if (provider->feature_get(provider->context, i, &f) && mod_feature_visible(provider, &f)) visible++;
  }
  return visible;
}
