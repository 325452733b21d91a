/* The launcher's side of mod options: per-option overrides that turn a text
 * option into a file option (a filter label and patterns for Browse), the
 * forwarding of an option change to the right provider slot, and the rules
 * that decide which features and packages the mod pages list. It works on
 * provider tables and their records only. Launcher thread only. */
#ifndef QUILLON_MODS_OPTION_OVERRIDES_H
#define QUILLON_MODS_OPTION_OVERRIDES_H

#include <stdbool.h>
#include <stdint.h>

#include "mods/contract/mod_provider.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ModOptionOverride {
  char filter_label[128];
  uint32_t pattern_count; /* 0..8 */
  char patterns[8][64];
} ModOptionOverride;

QUILLON_RECORD_SIZE(ModOptionOverride, 644);
QUILLON_RECORD_AT(ModOptionOverride, patterns, 132);

bool mod_option_key_valid(const char* text, bool allow_empty);
/* A null record removes the entry (1 also when there was none). At most
 * 128 entries; a full store still replaces existing ones. */
int32_t mod_option_override_set(const RecompLauncherCModProvider* provider, const char* package_id,
                                const char* feature_id, const char* option_id, const ModOptionOverride* value);
int32_t mod_option_override_get(const RecompLauncherCModProvider* provider, const char* package_id,
                                const char* feature_id, const char* option_id, ModOptionOverride* out);
void mod_option_overrides_forget(const RecompLauncherCModProvider* provider);
/* Test seam: the store is process-wide. */
void mod_option_overrides_reset_for_test(void);

/* A feature id sends the value to feature_set_option, none to set_option;
 * values longer than 127 characters are refused before any slot. */
int32_t mod_provider_set_option(const RecompLauncherCModProvider* provider, const char* package_id,
                                const char* feature_id, const char* option_id, const char* value);

const char* text_or_empty(const char* text);
const char* default_language_code(void);
bool mod_feature_hidden_by_provider(const RecompLauncherCModProvider* provider,
                                    const RecompLauncherCModFeature* feature);
bool mod_feature_visible(const RecompLauncherCModProvider* provider, const RecompLauncherCModFeature* feature);
bool mod_package_has_visible_feature(const RecompLauncherCModProvider* provider, const char* package_id);
int32_t mod_visible_feature_count(const RecompLauncherCModProvider* provider);

#ifdef __cplusplus
}
#endif

#endif
