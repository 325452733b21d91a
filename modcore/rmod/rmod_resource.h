// The path a user chose for a resource of a feature. It is stored as given
// and checked by the next resolution, which this does not start.
#pragma once

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

// A null argument or an unknown package gives false with `last_error`
// untouched; a resource the feature does not declare gives "Unknown feature
// resource". On success `last_error` is emptied.
bool set_feature_resource(ModCoreContext& context, const char* package_id, const char* feature_id,
                          const char* resource_id, const char* path);

}  // namespace modcore::rmod
