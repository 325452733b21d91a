// Committing a resolved plan (see rmod_commit.h).
#include "modcore/rmod/rmod_commit.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

#include "modcore/archive/digest.h"
#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_envelope.h"
#include "modcore/rmod/rmod_resolve.h"
#include "modcore/rmod/rmod_state.h"
#include "runtime/checksum/checksum.h"

namespace modcore::rmod {

namespace {

// Turns the current selections into the active plan for one game image. The image's digest is
// checked, the plan resolved and its identity hashed into locals; the state is then written, and
// only after that are the active plan and identity replaced. Setting identity_ready is what lets
// activation and patch claims proceed. The resolved plan is replaced even when the commit is then
// refused, which leaves its issues readable by the host.
bool fail(ModCoreContext& c, const std::string& message, std::string& error) {
  c.last_error = message;
  error = message;
  return false;
}

}  // namespace

bool commit_mod_plan(ModCoreContext& c, const std::string& image_path, std::string& error) {
  // Publishing replaces the active plan, which a running plugin's
  // activation lives in.
  if (c.current_activation) throw std::runtime_error("a plan cannot be committed while a plugin is being activated");
  if (!c.opened || image_path.empty())
    return fail(c, "A verified original ROM is required before activating mods.", error);
  std::string image_sha256, message;
  if (!file_sha256_hex(image_path, image_sha256, &message)) return fail(c, message, error);
  if (image_sha256 != c.target_rom_sha256)
    return fail(c, "The selected ROM does not match this mod catalog target.", error);
  c.resolved_plan = resolve_mod_plan(c);
  if (!c.resolved_plan.ok) return fail(c, "Resolve the highlighted mod conflicts before Play.", error);

  std::array<uint8_t, 32> identity;
  // Running out of memory or a file-system exception while the stream is built becomes an ordinary
  // refusal, with the active plan still untouched.
  try {
    std::string stream;
    if (!build_active_identity(c, stream, message)) return fail(c, message, error);
    sha256_digest(stream.data(), stream.size(), identity.data());
  } catch (const std::exception&) {
    return fail(c, "Cannot allocate or inspect active mod identity", error);
  }

  // Copied first, so that publishing below cannot fail half-way; the
  // selection is on disk before anything can run under it.
  ModPlan active = c.resolved_plan;
  if (!write_mod_state(c, message)) return fail(c, message, error);
  c.active_plan = std::move(active);
  c.plan_identity = identity;
  c.identity_ready = true;
  c.last_error.clear();
  return true;
}

bool commit_mod_plan(const std::string& image_path, std::string& error) {
  return commit_mod_plan(require_current_context(), image_path, error);
}

}  // namespace modcore::rmod

using namespace modcore::rmod;

extern "C" int32_t modcore_commit(RmodContext* context, const char* image_path) {
  // A null path becomes the empty text, which commit_mod_plan refuses with its message about the
  // required ROM. The C result keeps only success or failure; the text is read through
  // modcore_last_error.
  return envelope(context_of(context), 0, [&](ModCoreContext& c) -> int32_t {
    std::string error;
    return commit_mod_plan(c, image_path ? image_path : "", error) ? 1 : 0;
  });
}
