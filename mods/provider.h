// The operations of the runtime's provider table (each wrapped under
// "provider_" and its slot name), for the table itself and for the runtime
// code that drives the same changes.
#pragma once

#include <cstdint>

#include "mods/mod_runtime.h"

namespace mods {

// Hands out a const reference, so callers read the table in place and have nothing to free.
const RecompLauncherCModProvider& provider_table();

// Counts and indexes are signed, so the type itself does not rule out a negative index passed to
// one of the get operations.
int32_t provider_package_count(void* context);
int32_t provider_package_get(void* context, int32_t index, RecompLauncherCModPackage* out);
int32_t provider_version_count(void* context, const char* package_id);
int32_t provider_version_get(void* context, const char* package_id, int32_t index, RecompLauncherCModVersion* out);
int32_t provider_enable(void* context, const char* package_id, int32_t enable);
int32_t provider_select(void* context, const char* package_id, const char* version);
// Takes no feature id, unlike provider_feature_set_option, so package and option id alone name the
// option. The value travels as text.
int32_t provider_set_option(void* context, const char* package_id, const char* option_id, const char* value);
int32_t provider_feature_count(void* context);
int32_t provider_feature_get(void* context, int32_t index, RecompLauncherCModFeature* out);
int32_t provider_feature_option_get(void* context, const char* package_id, const char* feature_id, int32_t index,
                                    RecompLauncherCModOption* out);
// Goes one level below provider_feature_option_get: the three ids pick the option, and index picks
// a choice within it.
int32_t provider_feature_choice_get(void* context, const char* package_id, const char* feature_id,
                                    const char* option_id, int32_t index, RecompLauncherCModChoice* out);
int32_t provider_feature_enable(void* context, const char* package_id, const char* feature_id, int32_t enable);
int32_t provider_feature_set_option(void* context, const char* package_id, const char* feature_id,
                                    const char* option_id, const char* value);
int32_t provider_feature_resource_count(void* context, const char* package_id, const char* feature_id);
int32_t provider_feature_resource_get(void* context, const char* package_id, const char* feature_id, int32_t index,
                                      RecompLauncherCModResource* out);
// The reading side is resource_path in resources.cpp, which prefers a path kept under a resource's
// shared key to the feature's own stored path.
int32_t provider_feature_resource_set_path(void* context, const char* package_id, const char* feature_id,
                                           const char* resource_id, const char* path);
// The package folders the scan set aside, each with its reason.
int32_t provider_load_error_count(void* context);
// Shares its output struct with provider_feature_issue_get, but takes no package or feature id,
// because index alone picks the entry.
int32_t provider_load_error_get(void* context, int32_t index, RecompLauncherCModIssue* out);

}  // namespace mods
