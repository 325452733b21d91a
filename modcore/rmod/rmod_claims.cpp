// Guest patch and hook claims under a committed plan (see rmod_c.h): the
// batch is checked and digested before the engine is touched, every guard
// is read before the first write, and a failure part way writes the earlier
// bytes back, last first.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_commit.h"
#include "modcore/rmod/rmod_context.h"
#include "modcore/rmod/rmod_envelope.h"
#include "runtime/checksum/checksum.h"

namespace modcore::rmod {

namespace {

// Applies a batch of byte patches and hook claims through the engine's callbacks as one
// transaction. The loops that validate the batch also copy it and build the stream that is hashed,
// so the digest depends on the plan identity, the target and the order of the claims. The engine
// then sees begin, the reads, the writes, the hook claims and a closing end with 1 or 0. When
// begin itself fails, end is not called.
constexpr uint64_t kMaxClaims = 4096;
constexpr uint64_t kMaxHooks = 4096;
// Limits the sum of the lengths in one batch, not the length of a single claim.
constexpr uint64_t kMaxPatchedBytes = 268435456;

// The call's own copy of one claim; `before` receives what the guard read,
// which is what a rollback writes back.
struct WorkingClaim {
  std::string space;
  uint64_t address;
  std::vector<unsigned char> expected, replacement, before;
};

// Result 0 tells the host that no patch remains in place, so callers use this only before the
// first write or after a full restoration.
int32_t refuse(ModCoreContext& c, const char* message) {
  c.last_error = message;
  return 0;
}

// A null text matches nothing, not even an empty target.
bool same_text(const char* a, const std::string& b) { return a && std::string_view(a) == b; }

// A null claims or hooks pointer is accepted when its count is 0, and the engine needs claim_hook
// only when hooks are passed. The count limits are checked here, before apply_claims reserves
// memory by them.
bool preconditions(const ModCoreContext& c, const ModPatchClaim* claims, uint64_t claim_count,
                   const char* const* hooks, uint64_t hook_count, const ModEngineTransaction* e) {
  if (!c.identity_ready || !e) return false;
  if (!same_text(e->game_id, c.target_game_id) || !same_text(e->rom_sha256, c.target_rom_sha256)) return false;
  if (!e->begin || !e->read || !e->write || !e->end) return false;
  if (claim_count != 0 && !claims) return false;
  if (hook_count != 0 && (!hooks || !e->claim_hook)) return false;
  return claim_count <= kMaxClaims && hook_count <= kMaxHooks;
}

std::string_view bytes_of(const unsigned char* data, uint64_t length) {
  return std::string_view(reinterpret_cast<const char*>(data), (size_t)length);
}

// Writes every guard's bytes back from `count` - 1 down to 0, trying each
// even after one fails, and abandons the transaction.
int32_t roll_back(ModCoreContext& c, const ModEngineTransaction& e, const std::vector<WorkingClaim>& work,
                  size_t count) {
  bool restored = true;
  // The decrement happens inside the test, so a count of 2 visits 1 and then 0, and a count of 0
  // visits nothing without the unsigned index wrapping.
  for (size_t i = count; i-- > 0;) {
    const WorkingClaim& w = work[i];
    if (!e.write(e.user, w.space.c_str(), w.address, w.before.data(), w.before.size())) restored = false;
  }
  e.end(e.user, 0);
  if (restored) return refuse(c, "Activation rolled back");
  c.last_error = "Byte restoration failed; stop guest execution";
  return -1;
}

int32_t apply_claims(ModCoreContext& c, const ModPatchClaim* claims, uint64_t claim_count, const char* const* hooks,
                     uint64_t hook_count, const ModEngineTransaction* engine, unsigned char* digest_out) {
  if (!preconditions(c, claims, claim_count, hooks, hook_count, engine))
    return refuse(c, "Invalid or uncommitted activation plan");
  const ModEngineTransaction& e = *engine;

  // The identity goes in as 32 raw bytes without a length field; its fixed size already marks
  // where the next field starts.
  std::string stream(reinterpret_cast<const char*>(c.plan_identity.data()), c.plan_identity.size());
  append_identity_field(stream, c.target_game_id);
  append_identity_field(stream, c.target_rom_sha256);

  std::vector<WorkingClaim> work;
  work.reserve((size_t)claim_count);
  // Per space, the claimed ranges so far by start address; they never
  // overlap, so a new range only needs its two neighbours checked.
  std::map<std::string, std::map<uint64_t, uint64_t>> taken;
  uint64_t total = 0;
  for (uint64_t i = 0; i < claim_count; i++) {
    const ModPatchClaim& p = claims[i];
    // Both limits are written as subtractions so that they cannot wrap: total never exceeds
    // kMaxPatchedBytes, and the address test keeps the end below representable. Address UINT64_MAX
    // - 3 with length 4 is refused, with length 3 it is accepted.
    if (!p.space || !is_valid_mod_id(p.space) || p.length == 0 || !p.expected || !p.replacement ||
        p.length > kMaxPatchedBytes - total || p.address > UINT64_MAX - p.length)
      return refuse(c, "Invalid patch extent");
    std::map<uint64_t, uint64_t>& ranges = taken[p.space];
    const uint64_t end = p.address + p.length;
    // Ranges are half-open. With 16 to 24 taken, a claim at 20 fails because the range before it
    // ends at 24, and one at 8 with length 9 fails because its end, 17, passes 16. Claims at 24,
    // or at 8 with length 8, only touch it and are accepted.
    auto next = ranges.lower_bound(p.address);
    if (next != ranges.end() && next->first < end) return refuse(c, "Overlapping patch claims");
    if (next != ranges.begin() && std::prev(next)->second > p.address) return refuse(c, "Overlapping patch claims");
    ranges.emplace(p.address, end);
    total += p.length;
    WorkingClaim& w = work.emplace_back();
    w.space = p.space;
    w.address = p.address;
    // Owned copies make the bytes written later the same ones that were digested, whatever happens
    // to the caller's buffers during the callbacks.
    w.expected.assign(p.expected, p.expected + p.length);
    w.replacement.assign(p.replacement, p.replacement + p.length);
    w.before.resize((size_t)p.length);
    append_identity_field(stream, w.space);
    append_identity_field(stream, std::to_string(w.address));
    append_identity_field(stream, bytes_of(w.expected.data(), p.length));
    append_identity_field(stream, bytes_of(w.replacement.data(), p.length));
  }

  std::vector<std::string> hook_names;
  hook_names.reserve((size_t)hook_count);
  std::set<std::string_view> seen;
  for (uint64_t i = 0; i < hook_count; i++) {
    // The set holds views of the caller's strings, which must stay unchanged during the call; a
    // failed insert means the name came up before.
    if (!hooks[i] || !is_valid_mod_id(hooks[i]) || !seen.insert(hooks[i]).second)
      return refuse(c, "Invalid or duplicate hook claim");
    hook_names.emplace_back(hooks[i]);
    append_identity_field(stream, hook_names.back());
  }

  uint8_t digest[32];
  sha256_digest(stream.data(), stream.size(), digest);

  if (!e.begin(e.user)) return refuse(c, "Engine transaction unavailable");
  for (WorkingClaim& w : work) {
    // No byte has been written yet at this stage, so a mismatch only needs the transaction closed,
    // not a rollback.
    if (!e.read(e.user, w.space.c_str(), w.address, w.before.data(), w.before.size()) || w.before != w.expected) {
      e.end(e.user, 0);
      return refuse(c, "Expected-byte guard failed");
    }
  }
  for (size_t k = 0; k < work.size(); k++) {
    const WorkingClaim& w = work[k];
    // The failed write is included in the rollback, since it may have changed part of its range. A
    // failure at k = 2 restores claims 2, 1 and 0.
    if (!e.write(e.user, w.space.c_str(), w.address, w.replacement.data(), w.replacement.size()))
      return roll_back(c, e, work, k + 1);
  }
  // Hooks come last, so a refused one restores every patch. Hooks claimed before it have no undo
  // callback here; the engine learns of the abandonment through end with 0.
  for (const std::string& h : hook_names)
    if (!e.claim_hook(e.user, h.c_str())) return roll_back(c, e, work, work.size());
  e.end(e.user, 1);
  // The caller's digest is filled only after the commit and stays untouched on every failure.
  if (digest_out) std::memcpy(digest_out, digest, sizeof digest);
  c.last_error.clear();
  return 1;
}

}  // namespace

}  // namespace modcore::rmod

using namespace modcore::rmod;

extern "C" int32_t modcore_apply_claims(RmodContext* context, const ModPatchClaim* claims, uint64_t claim_count,
                                        const char* const* hooks, uint64_t hook_count,
                                        const ModEngineTransaction* engine, unsigned char digest[32]) {
  return envelope(context_of(context), 0, [&](ModCoreContext& c) {
    return apply_claims(c, claims, claim_count, hooks, hook_count, engine, digest);
  });
}
