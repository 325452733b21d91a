// The envelope every host-side operation of the C interface runs in: the
// context becomes the thread's current one for the call and the previous one
// comes back on every path; an error becomes the sticky message and the
// failure result.
#pragma once

#include <exception>
#include <stdexcept>

#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

// Makes `context` the calling thread's current context and returns the one
// it replaces.
ModCoreContext* exchange_current_context(ModCoreContext* context);
// The current context; raises "no active mod context" when there is none.
ModCoreContext& require_current_context();

inline ModCoreContext* context_of(RmodContext* c) { return reinterpret_cast<ModCoreContext*>(c); }
inline const ModCoreContext* context_of(const RmodContext* c) { return reinterpret_cast<const ModCoreContext*>(c); }

template <typename R, typename F>
R envelope(ModCoreContext* c, R failure, F&& work) {
  if (!c) return failure;
  ModCoreContext* previous = exchange_current_context(c);
  try {
    R result = work(*c);
    exchange_current_context(previous);
    return result;
  } catch (const std::exception& e) {
    exchange_current_context(previous);
    c->last_error = e.what()[0] ? e.what() : "Mod core operation failed";
  } catch (...) {
    exchange_current_context(previous);
    c->last_error = "Mod core operation failed";
  }
  return failure;
}

}  // namespace modcore::rmod
