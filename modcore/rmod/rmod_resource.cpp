// Recording a resource path (see rmod_resource.h).
#include "modcore/rmod/rmod_resource.h"

#include "modcore/rmod/rmod_envelope.h"
#include "modcore/rmod/rmod_select.h"

namespace modcore::rmod {

// Looks the resource up in the manifest of the version in effect and, only when the feature
// declares it, writes the path into the context's selections, creating the package and feature
// entries on the way.
bool set_feature_resource(ModCoreContext& c, const char* package_id, const char* feature_id, const char* resource_id,
                          const char* path) {
  if (!package_id || !feature_id || !resource_id || !path) return false;
  const ModManifest* m = selected_manifest(c, package_id);
  if (!m) return false;
  bool declared = false;
  for (const ManifestResource& r : m->resources)
    if (r.feature == feature_id && r.id == resource_id) {
      declared = true;
      break;
    }
  if (!declared) {
    c.last_error = "Unknown feature resource";
    return false;
  }
  // An empty path is accepted too: it replaces the earlier choice, and mod_state_text writes no
  // resource block for it. The stored plan still reflects the old path afterwards.
  feature_selection(package_selection_for(c, *m), feature_id).resources[resource_id] = path;
  c.last_error.clear();
  return true;
}

}  // namespace modcore::rmod

using namespace modcore::rmod;

extern "C" int32_t modcore_set_feature_resource(RmodContext* context, const char* package_id, const char* feature_id,
                                                const char* resource_id, const char* path) {
  return envelope(context_of(context), 0, [&](ModCoreContext& c) -> int32_t {
    return set_feature_resource(c, package_id, feature_id, resource_id, path) ? 1 : 0;
  });
}
