// The generic mod core's context operations and C interface (see rmod_c.h).
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_context.h"
#include "modcore/rmod/rmod_envelope.h"
#include "modcore/rmod/rmod_select.h"
#include "modcore/rmod/rmod_values.h"
#include "modcore/archive/zip_archive.h"

namespace modcore::rmod {

namespace {

namespace fs = std::filesystem;

// Runs activations and callbacks and answers lookups on a mod context, for the host and for
// plugins. Host calls name their context and mostly go through envelope, while plugin calls use
// this thread's pointer, which does not own what it points to. An activation run drops the tick
// callbacks, calls the resets and then points current_activation at each activation of the active
// plan while its function runs. The file, option and resource lookups need that pointer and fail
// without it.
thread_local ModCoreContext* t_current = nullptr;

ModCoreContext* cx(RmodContext* c) { return context_of(c); }
const ModCoreContext* cx(const RmodContext* c) { return context_of(c); }

// Registering the same function again succeeds but keeps a single entry, so a plugin activated
// repeatedly is not called twice per pass. A null function is refused.
bool add_once(std::vector<Callback>& list, Callback cb) {
  if (!cb) return false;
  for (Callback x : list)
    if (x == cb) return true;
  list.push_back(cb);
  return true;
}

// Tick callbacks are dropped because the activations register theirs anew. Reset callbacks stay,
// so those registered in an earlier run are called here before any plugin is activated again.
void activation_run(ModCoreContext& c) {
  if (!c.opened || !c.identity_ready) return;
  c.tick_callbacks.clear();
  // Each pass walks a copy: a callback registered meanwhile waits for the
  // next run.
  const std::vector<Callback> resets = c.reset_callbacks;
  for (Callback cb : resets) cb();
  // The destructor clears the pointer even when an activation throws. A pointer left behind would
  // make commit_mod_plan keep refusing and would dangle once the active plan is replaced.
  struct Clear {
    ModCoreContext& c;
    ~Clear() { c.current_activation = nullptr; }
  } clear{c};
  for (const ModActivation& a : c.active_plan.activations) {
    c.current_activation = &a;
    if (a.activate) a.activate();
  }
}

// The terminator needs a byte too, so a value of 4 characters requires a capacity of 5. A value
// that does not fit leaves the buffer untouched instead of being cut.
bool copy_out(const std::string& value, char* out, uint32_t capacity) {
  if (value.size() >= capacity) return false;
  std::memcpy(out, value.c_str(), value.size() + 1);
  return true;
}

// Correct only for 0 to 9 and a to f, where "f" gives 15; the caller must have checked the text
// beforehand.
int hex_value(char ch) { return ch <= '9' ? ch - '0' : ch - 'a' + 10; }

// Plugin side, on a given current context (errors propagate to the envelope).
int32_t package_file(ModCoreContext& c, const char* relative, char* out, uint32_t size) {
  if (!c.current_activation || !relative || !out || size == 0) return 0;
  // The textual test alone does not see links. Both paths are therefore made canonical as well,
  // and the resolved file must still lie in the package folder.
  if (!modcore::is_safe_relative_path(relative)) return 0;
  std::error_code ec;
  const fs::path base = fs::canonical(c.current_activation->package_directory, ec);
  if (ec) return 0;
  const fs::path full = fs::canonical(base / relative, ec);
  if (ec || !fs::is_regular_file(full, ec)) return 0;
  // With base /m/p, a link leading to /m/q/x gives the relative path ../q/x, and its first part
  // ".." reveals the escape.
  const fs::path rel = full.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return 0;
  return copy_out(full.string(), out, size) ? 1 : 0;
}

int32_t activation_value(ModCoreContext& c, bool resource, const char* key, char* out, uint32_t capacity) {
  if (!c.current_activation || !key || !out || capacity == 0) return 0;
  const auto& map = resource ? c.current_activation->resource_paths : c.current_activation->option_values;
  const auto it = map.find(key);
  // An empty resource path means that nothing was chosen and counts as missing, whereas an option
  // may hold an empty value and still succeed.
  if (it == map.end() || (resource && it->second.empty())) return 0;
  return copy_out(it->second, out, capacity) ? 1 : 0;
}

// The features of the selected versions, in catalogue order.
template <typename F>
bool for_feature(ModCoreContext& c, uint64_t index, F&& found) {
  uint64_t i = 0;
  for (const auto& [id, versions] : c.catalog) {
    const ModManifest* m = selected_manifest(c, id);
    if (!m) continue;
    for (const ManifestFeature& f : m->features)
      if (i++ == index) return found(*m, f), true;
  }
  return false;
}

}  // namespace

ModCoreContext* current_context() { return t_current; }

// Returns the previous pointer so that a caller can put it back afterwards, which lets operations
// on different contexts nest on one thread.
ModCoreContext* exchange_current_context(ModCoreContext* c) {
  ModCoreContext* previous = t_current;
  t_current = c;
  return previous;
}

ModCoreContext& require_current_context() {
  if (!t_current) throw std::runtime_error("no active mod context");
  return *t_current;
}

// Reset callbacks run before the activation pointer is cleared and remain registered afterwards.
// Ticks are cleared first, so one that a reset callback registers survives this call.
void deactivate(ModCoreContext& c) {
  c.tick_callbacks.clear();
  const std::vector<Callback> resets = c.reset_callbacks;
  for (Callback cb : resets) cb();
  c.current_activation = nullptr;
}

// A stored value wins even when it is empty; the manifest's default applies only when no value is
// stored.
std::string mod_state_option_value(ModCoreContext& c, const ModManifest& m, const std::string& feature_id,
                                   const ManifestOption& o) {
  ModFeatureSelection& f = feature_selection(package_selection_for(c, m), feature_id);
  const auto it = f.values.find(o.id);
  return it != f.values.end() ? it->second : o.default_value;
}

// Resources have no default: the empty text means no choice, which the identity stream records as
// unselected.
std::string mod_state_resource_path(ModCoreContext& c, const ModManifest& m, const std::string& feature_id,
                                    const ManifestResource& r) {
  ModFeatureSelection& f = feature_selection(package_selection_for(c, m), feature_id);
  const auto it = f.resources.find(r.id);
  return it != f.resources.end() ? it->second : std::string();
}

}  // namespace modcore::rmod

using namespace modcore::rmod;

extern "C" {

// A C++ exception must not leave a C function, so a failed construction is reported as null.
RmodContext* modcore_create(void) {
  try {
    return reinterpret_cast<RmodContext*>(new ModCoreContext());
  } catch (...) {
    return nullptr;
  }
}

void modcore_destroy(RmodContext* c) { delete cx(c); }

// The text belongs to the context and is valid only until its last error changes or the context is
// destroyed.
const char* modcore_last_error(const RmodContext* c) { return c ? cx(c)->last_error.c_str() : "Null mod context"; }

int32_t modcore_register_plugin(RmodContext* context, const char* id, const char* key, RmodCallback activate) {
  return envelope(cx(context), 0, [&](ModCoreContext& c) -> int32_t {
    const bool keyed = key && key[0];
    // The key and id are checked before the map is touched, so an invalid registration leaves no
    // entry behind.
    if (keyed && !is_valid_mod_id(key)) return 0;
    if (!id || !is_valid_mod_id(id) || !activate) return 0;
    auto it = c.plugins.find(id);
    // Repeating a registration with the same function is accepted, but another function cannot
    // take over the id.
    if (it != c.plugins.end() && it->second.activate && it->second.activate != activate) return 0;
    ModPlugin& p = c.plugins[id];
    p.activate = activate;
    if (!keyed) return 1;
    // A key once set cannot be exchanged for another, and registering again without a key keeps
    // the existing one.
    if (!p.exclusive_key.empty() && p.exclusive_key != key) return 0;
    p.exclusive_key = key;
    return 1;
  });
}

int32_t modcore_activate(RmodContext* context) {
  ModCoreContext* c = cx(context);
  if (!c || !c->identity_ready) return 0;
  return envelope(c, 0, [](ModCoreContext& x) -> int32_t {
    activation_run(x);
    return 1;
  });
}

void modcore_plan_identity(const RmodContext* c, uint8_t out[32]) {
  if (c && out) std::memcpy(out, cx(c)->plan_identity.data(), 32);
}

int32_t modcore_set_plan_identity(RmodContext* context, const char* game_id, const char* rom, const char* identity) {
  return envelope(cx(context), 0, [&](ModCoreContext& c) -> int32_t {
    // Everything is checked before the first assignment, so a refused call leaves the previous
    // target and identity in force.
    if (!game_id || !game_id[0] || !rom || !identity || !is_sha256_hex(rom) || !is_sha256_hex(identity)) {
      c.last_error = "Invalid resolved-plan identity";
      return 0;
    }
    // Each byte comes from two digits, high half first: "3f" gives 3 * 16 + 15 = 63.
    for (int i = 0; i < 32; i++)
      c.plan_identity[i] = (uint8_t)(hex_value(identity[2 * i]) << 4 | hex_value(identity[2 * i + 1]));
    c.target_game_id = game_id;
    c.target_rom_sha256 = rom;
    // This satisfies the identity test for patch claims without a commit. It does not mark the
    // context as opened, which activation_run requires as well.
    c.identity_ready = true;
    c.last_error.clear();
    return 1;
  });
}

// Counts in the same order that modcore_feature_get walks, so indexes below the result hold until
// the catalogue or a version selection changes.
uint64_t modcore_feature_count(RmodContext* context) {
  return envelope(cx(context), (uint64_t)0, [](ModCoreContext& c) -> uint64_t {
    uint64_t n = 0;
    for (const auto& [id, versions] : c.catalog)
      if (const ModManifest* m = selected_manifest(c, id)) n += m->features.size();
    return n;
  });
}

int32_t modcore_feature_get(RmodContext* context, uint64_t index, RmodFeatureInfo* out) {
  return envelope(cx(context), 0, [&](ModCoreContext& c) -> int32_t {
    if (!out) return 0;
    return for_feature(c, index, [&](const ModManifest& m, const ManifestFeature& f) {
             // The pointers lead into the catalogue's manifests and must not be used after a new
             // scan, which clears them.
             out->package_id = m.id.c_str();
             out->feature_id = f.id.c_str();
             out->name = f.name.c_str();
             out->description = f.description.c_str();
             out->enabled = feature_enabled(c, m, f) ? 1 : 0;
           })
               ? 1
               : 0;
  });
}

uint64_t modcore_issue_count(const RmodContext* c) { return c ? cx(c)->resolved_plan.issues.size() : 0; }

// Reads the resolved plan, not the active one, so issues of a refused commit are visible. The
// texts belong to that plan and become invalid when it is resolved again.
int32_t modcore_issue_get(const RmodContext* context, uint64_t index, RmodIssueInfo* out) {
  const ModCoreContext* c = cx(context);
  if (!c || !out || index >= c->resolved_plan.issues.size()) return 0;
  const ModPlanIssue& i = c->resolved_plan.issues[index];
  *out = {i.package_id.c_str(),       i.feature_id.c_str(), i.other_package_id.c_str(),
          i.other_feature_id.c_str(), i.subject.c_str(),    i.message.c_str()};
  return 1;
}

int32_t modcore_active_package_file(RmodContext* context, const char* relative, char* out, uint32_t size) {
  return envelope(cx(context), 0, [&](ModCoreContext& c) { return package_file(c, relative, out, size); });
}

int32_t modcore_active_option_value(RmodContext* context, const char* key, char* out, uint32_t capacity) {
  return envelope(cx(context), 0, [&](ModCoreContext& c) { return activation_value(c, false, key, out, capacity); });
}

int32_t modcore_active_resource_path(RmodContext* context, const char* key, char* out, uint32_t capacity) {
  return envelope(cx(context), 0, [&](ModCoreContext& c) { return activation_value(c, true, key, out, capacity); });
}

// Plugin side: with no current context (outside any operation) they answer
// their failure result and print nothing.
int32_t register_tick_callback(RmodCallback cb) { return t_current && add_once(t_current->tick_callbacks, cb); }
int32_t register_reset_callback(RmodCallback cb) { return t_current && add_once(t_current->reset_callbacks, cb); }

void run_tick_callbacks(void) {
  if (!t_current) return;
  // A copy is walked here too, since a callback that registers another could otherwise reallocate
  // the list in the middle of the loop.
  const std::vector<Callback> ticks = t_current->tick_callbacks;
  for (Callback cb : ticks) cb();
}

void activate_current(void) {
  if (t_current) activation_run(*t_current);
}

// Without a current context the buffer is left as it was, and no result reports this, so the
// caller should fill it beforehand.
void current_plan_identity(uint8_t out[32]) {
  if (t_current && out) std::memcpy(out, t_current->plan_identity.data(), 32);
}

// With no context the answer is an empty text and not null, so a plugin can print it without a
// test.
const char* current_error(void) { return t_current ? t_current->last_error.c_str() : ""; }

int32_t active_package_file(const char* relative, char* out, uint32_t size) {
  return t_current ? package_file(*t_current, relative, out, size) : 0;
}

int32_t active_option_value(const char* key, char* out, uint32_t capacity) {
  return t_current ? activation_value(*t_current, false, key, out, capacity) : 0;
}

int32_t active_resource_path(const char* key, char* out, uint32_t capacity) {
  return t_current ? activation_value(*t_current, true, key, out, capacity) : 0;
}

}  // extern "C"
