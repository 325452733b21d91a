// Guest patch and hook claims against a fake engine: an in-memory guest per
// memory area that logs every call in order and can fail any given call,
// with the activation digest recomputed here from its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modcore/rmod/rmod_c.h"
#include "tests/modcore/identity_fields.h"

namespace {

using rmod_test::field;
using rmod_test::sha256_of;

// These strings live as long as the program, so the engine table can hold plain pointers into
// them.
const std::string kGame = "vornhollow";
const std::string kRom(64, 'c');
// 64 hex digits, which expected_digest decodes to 32 bytes.
const std::string kIdentity = "0123456789abcdef0123456789abcdef00112233445566778899aabbccddeeff";

// The callbacks are static and reach the object through the user pointer, which the constructor
// sets to `this`. An engine must therefore stay where it was built: a copy's table would still
// lead to the first object. A callback logs its call before it decides whether to fail, so failed
// calls are in the log too.
struct FakeEngine {
  std::map<std::string, std::map<uint64_t, uint8_t>> guest;  // unset bytes read as 0
  std::vector<std::string> log;
  std::map<std::string, int> calls;               // per kind, for the failure rules
  std::set<std::pair<std::string, int>> failing;  // (kind, n-th call of that kind)
  ModEngineTransaction table{};

  // The table is filled by position, so this list has to follow the order of the struct's fields.
  FakeEngine() { table = {this, kGame.c_str(), kRom.c_str(), begin, read, write, claim_hook, end}; }
  // Calls are counted from 1 for each kind. Restoring bytes also goes through write, so restores
  // continue the count of the writes.
  void fail(const std::string& kind, int nth) { failing.insert({kind, nth}); }
  // Asking advances the count, so a callback asks exactly once per call.
  bool succeeds(const std::string& kind) { return !failing.count({kind, ++calls[kind]}); }
  void poke(const std::string& space, uint64_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) guest[space][address + i] = bytes[i];
  }
  std::vector<uint8_t> peek(const std::string& space, uint64_t address, size_t n) {
    std::vector<uint8_t> out(n);
    // Looks before it reads, so that peeking at an unset byte does not add one to the map.
    for (size_t i = 0; i < n; i++) out[i] = guest[space].count(address + i) ? guest[space][address + i] : 0;
    return out;
  }

  static FakeEngine& of(void* user) { return *static_cast<FakeEngine*>(user); }
  static std::string where(const char* space, uint64_t address) {
    return std::string(space) + " " + std::to_string(address);
  }
  static int begin(void* u) {
    of(u).log.push_back("begin");
    return of(u).succeeds("begin");
  }
  static int read(void* u, const char* space, uint64_t address, unsigned char* out, uint64_t length) {
    FakeEngine& e = of(u);
    e.log.push_back("read " + where(space, address));
    // A failed read leaves the caller's buffer as it was.
    if (!e.succeeds("read")) return 0;
    const std::vector<uint8_t> bytes = e.peek(space, address, (size_t)length);
    std::memcpy(out, bytes.data(), bytes.size());
    return 1;
  }
  static int write(void* u, const char* space, uint64_t address, const unsigned char* data, uint64_t length) {
    FakeEngine& e = of(u);
    e.log.push_back("write " + where(space, address));
    // A failed write changes no byte of the guest, so what a test finds afterwards comes from the
    // successful writes.
    if (!e.succeeds("write")) return 0;
    e.poke(space, address, std::vector<uint8_t>(data, data + length));
    return 1;
  }
  static int claim_hook(void* u, const char* hook) {
    of(u).log.push_back(std::string("hook ") + hook);
    return of(u).succeeds("hook");
  }
  // Logs the outcome and undoes nothing: after "end 0" the guest is back in its old state only if
  // the code under test wrote the old bytes itself.
  static void end(void* u, int commit) { of(u).log.push_back("end " + std::to_string(commit)); }
};

// A record has a single length, taken from `expected`, so both vectors must have the same size.
struct Claim {
  std::string space;
  uint64_t address;
  std::vector<uint8_t> expected, replacement;
};

struct Batch {
  std::vector<Claim> claims;
  std::vector<std::string> hooks;

  // The records point into this batch's strings and vectors and own nothing; names() does the same
  // with the hooks.
  std::vector<ModPatchClaim> records() const {
    std::vector<ModPatchClaim> out;
    for (const Claim& c : claims)
      out.push_back({c.space.c_str(), c.address, c.expected.data(), c.replacement.data(), c.expected.size()});
    return out;
  }
  std::vector<const char*> names() const {
    std::vector<const char*> out;
    for (const std::string& h : hooks) out.push_back(h.c_str());
    return out;
  }
};

// Keeps zero bytes, since the string is built from a range and not from a C string.
std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Builds the hashed stream independently of the code under test. The identity goes in as 32 raw
// bytes without field(), then the game and the image, then each claim's space, address, expected
// and replacement bytes, then the hooks, in batch order. Addresses are written in decimal: 0x100
// goes in as "256".
std::vector<uint8_t> expected_digest(const std::string& identity_hex, const Batch& b) {
  std::string stream;
  for (size_t i = 0; i < 64; i += 2) stream += (char)std::stoi(identity_hex.substr(i, 2), nullptr, 16);
  stream += field(kGame) + field(kRom);
  for (const Claim& c : b.claims)
    stream += field(c.space) + field(std::to_string(c.address)) + field(text(c.expected)) + field(text(c.replacement));
  for (const std::string& h : b.hooks) stream += field(h);
  return sha256_of(stream);
}

class RmodClaims : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a plan identity even an empty batch is refused, as the fresh context in the
    // preconditions test shows.
    ASSERT_EQ(modcore_set_plan_identity(c_, kGame.c_str(), kRom.c_str(), kIdentity.c_str()), 1);
  }
  void TearDown() override { modcore_destroy(c_); }
  // Puts every claim's expected bytes into the guest, then applies.
  int apply(const Batch& b, FakeEngine& e, std::vector<uint8_t>* digest = nullptr) {
    for (const Claim& c : b.claims) e.poke(c.space, c.address, c.expected);
    return apply_as_is(b, e, digest);
  }
  // Leaves the guest's bytes alone, so a test can set up a guard that does not match.
  int apply_as_is(const Batch& b, FakeEngine& e, std::vector<uint8_t>* digest = nullptr) {
    const std::vector<ModPatchClaim> r = b.records();
    const std::vector<const char*> h = b.names();
    // The filler shows whether the call wrote the digest: after a refusal the 32 bytes must still
    // be 0xEE.
    std::vector<uint8_t> d(32, 0xEE);
    const int result = modcore_apply_claims(c_, r.data(), r.size(), h.data(), h.size(), &e.table, d.data());
    if (digest) *digest = d;
    return result;
  }
  std::string error() const { return modcore_last_error(c_); }
  RmodContext* c_ = modcore_create();
};

// Expected and replacement differ in every byte, so a guest can be told to be patched or restored.
// Length 3 with seed 1 gives 01 02 03 and A1 A2 A3.
Claim claim(const std::string& space, uint64_t address, size_t length, uint8_t seed = 1) {
  Claim c{space, address, {}, {}};
  for (size_t i = 0; i < length; i++) {
    c.expected.push_back((uint8_t)(seed + i));
    c.replacement.push_back((uint8_t)(0xA0 + seed + i));
  }
  return c;
}

// Claims at 0x100, 0x110 and on to 0x140, three bytes each, so none overlap. The seeds 0, 7, 14
// and so on give them different bytes.
Batch five_claims() {
  Batch b;
  for (int i = 0; i < 5; i++) b.claims.push_back(claim("wram", 0x100 + 0x10 * i, 3, (uint8_t)(i * 7)));
  return b;
}

TEST_F(RmodClaims, AnEmptyBatchOpensAndCommitsATransaction) {
  FakeEngine e;
  std::vector<uint8_t> d;
  EXPECT_EQ(apply(Batch{}, e, &d), 1);
  EXPECT_EQ(e.log, (std::vector<std::string>{"begin", "end 1"}));
  // With no claims and no hooks the digest still covers the identity, the game and the image.
  EXPECT_EQ(d, expected_digest(kIdentity, Batch{}));
  EXPECT_EQ(error(), "");
}

TEST_F(RmodClaims, ExtentsAndOverlapsArePerSpace) {
  // An extent's end, address plus length, must fit in 64 bits. One byte at kTop would end at 0
  // after wrapping and is refused; one byte at kTop - 1 ends exactly on kTop and is accepted.
  const uint64_t kTop = 0xFFFFFFFFFFFFFFFFull;
  // An end is exclusive: 0x100 with 4 bytes ends at 0x104, where the next claim may begin. The
  // order in the batch does not matter, so a later claim that covers, lies inside or runs into an
  // earlier one is found alike.
  struct Case {
    const char* what;
    std::vector<Claim> claims;
    const char* error;  // null: applied
  } cases[] = {
      {"touching", {claim("wram", 0x100, 4), claim("wram", 0x104, 2)}, nullptr},
      {"overlapping", {claim("wram", 0x100, 4), claim("wram", 0x103, 1)}, "Overlapping patch claims"},
      {"two spaces", {claim("wram", 0x100, 4), claim("vram", 0x103, 1)}, nullptr},
      {"later one covers two", {claim("wram", 0x100, 2), claim("wram", 0x110, 2), claim("wram", 0xF0, 0x40)},
       "Overlapping patch claims"},
      {"later one inside", {claim("wram", 0x100, 0x20), claim("wram", 0x108, 1)}, "Overlapping patch claims"},
      {"earlier one ends inside", {claim("wram", 0x104, 4), claim("wram", 0x100, 5)}, "Overlapping patch claims"},
      {"past the top", {claim("wram", kTop, 1)}, "Invalid patch extent"},
      {"at the top", {claim("wram", kTop - 1, 1)}, nullptr},
      {"no bytes", {claim("wram", 0x100, 0)}, "Invalid patch extent"},
      {"space not an identifier", {claim("WRAM", 0x100, 1)}, "Invalid patch extent"},
      {"empty space", {claim("", 0x100, 1)}, "Invalid patch extent"},
  };
  for (const Case& k : cases) {
    FakeEngine e;
    Batch b{k.claims, {}};
    for (Claim& c : b.claims)
      if (c.expected.empty()) c.expected.reserve(1), c.replacement.reserve(1);  // non-null, zero length
    EXPECT_EQ(apply(b, e), k.error ? 0 : 1) << k.what;
    if (k.error) {
      EXPECT_EQ(error(), k.error) << k.what;
      // Extents are checked before the transaction opens, so not even begin is logged.
      EXPECT_TRUE(e.log.empty()) << k.what;
    }
  }
}

TEST_F(RmodClaims, NullFieldsAndTheByteTotalAreInvalidExtents) {
  static const unsigned char bytes[16] = {};
  // The limit holds for the whole batch. In the last case either claim is small enough alone, but
  // 16 + (kLimit - 15) comes to kLimit + 1.
  const uint64_t kLimit = 268435456;
  // The total is checked before any byte is copied, so short buffers do.
  const std::vector<std::vector<ModPatchClaim>> cases = {
      {{nullptr, 0, bytes, bytes, 1}},
      {{"wram", 0, nullptr, bytes, 1}},
      {{"wram", 0, bytes, nullptr, 1}},
      {{"wram", 0, bytes, bytes, kLimit + 1}},
      {{"wram", 0, bytes, bytes, 16}, {"wram", 0x100, bytes, bytes, kLimit - 15}},
  };
  for (const auto& records : cases) {
    FakeEngine e;
    EXPECT_EQ(modcore_apply_claims(c_, records.data(), records.size(), nullptr, 0, &e.table, nullptr), 0);
    EXPECT_EQ(error(), "Invalid patch extent");
    EXPECT_TRUE(e.log.empty());
  }
}

TEST_F(RmodClaims, HookCountsAndNames) {
  Batch many;
  for (int i = 0; i < 4096; i++) many.hooks.push_back("hook." + std::to_string(i));
  FakeEngine e;
  EXPECT_EQ(apply(many, e), 1);
  // One line per hook, plus begin and end.
  EXPECT_EQ(e.log.size(), 4096u + 2);

  // One too many is refused as a whole before any name is looked at.
  std::vector<const char*> names(4097, nullptr);
  FakeEngine e2;
  EXPECT_EQ(modcore_apply_claims(c_, nullptr, 0, names.data(), names.size(), &e2.table, nullptr), 0);
  EXPECT_EQ(error(), "Invalid or uncommitted activation plan");

  // A repeat is found even when another name stands between, and one bad name after a good one
  // refuses the batch. "con" is refused although it has the form of a valid name; it is a reserved
  // device name on Windows.
  const std::vector<std::vector<const char*>> bad = {{"a", "b", "a"}, {"Upper"}, {"ok", nullptr}, {"con"}};
  for (const auto& h : bad) {
    FakeEngine e3;
    EXPECT_EQ(modcore_apply_claims(c_, nullptr, 0, h.data(), h.size(), &e3.table, nullptr), 0);
    EXPECT_EQ(error(), "Invalid or duplicate hook claim");
    EXPECT_TRUE(e3.log.empty());
  }
}

TEST_F(RmodClaims, PreconditionsRefuseBeforeTheEngineIsCalled) {
  const std::string other_rom(64, 'd');
  const std::vector<ModPatchClaim> one = Batch{{claim("wram", 0, 1)}, {}}.records();
  const char* hook = "h";
  using Change = void (*)(ModEngineTransaction&, const std::string&);
  // Each case breaks one precondition, either in the engine's table or by a count that its arrays
  // do not match. Counts are kept apart from the flags that say whether an array is passed, so a
  // count can come with a null pointer.
  struct Case {
    const char* what;
    // Edits the table of that case's own engine; null leaves the table complete. The lambdas
    // capture nothing, as a plain function pointer needs, so the other image's text comes in as an
    // argument.
    Change change;
    uint64_t claims;
    bool records;
    uint64_t hooks;
    bool names;
  } cases[] = {
      {"another game", [](ModEngineTransaction& t, const std::string&) { t.game_id = "other"; }, 1, true, 1, true},
      {"another image", [](ModEngineTransaction& t, const std::string& r) { t.rom_sha256 = r.c_str(); }, 1, true, 0,
       false},
      {"no game id", [](ModEngineTransaction& t, const std::string&) { t.game_id = nullptr; }, 0, false, 0, false},
      {"no image text", [](ModEngineTransaction& t, const std::string&) { t.rom_sha256 = nullptr; }, 0, false, 0,
       false},
      {"no begin", [](ModEngineTransaction& t, const std::string&) { t.begin = nullptr; }, 0, false, 0, false},
      {"no read", [](ModEngineTransaction& t, const std::string&) { t.read = nullptr; }, 0, false, 0, false},
      {"no write", [](ModEngineTransaction& t, const std::string&) { t.write = nullptr; }, 0, false, 0, false},
      {"no end", [](ModEngineTransaction& t, const std::string&) { t.end = nullptr; }, 0, false, 0, false},
      {"hooks without claim_hook", [](ModEngineTransaction& t, const std::string&) { t.claim_hook = nullptr; }, 0,
       false, 1, true},
      {"claims without records", nullptr, 1, false, 0, false},
      {"hooks without names", nullptr, 0, false, 1, false},
      {"4097 claims", nullptr, 4097, true, 0, false},
  };
  for (const Case& k : cases) {
    FakeEngine e;
    if (k.change) k.change(e.table, other_rom);
    EXPECT_EQ(modcore_apply_claims(c_, k.records ? one.data() : nullptr, k.claims, k.names ? &hook : nullptr,
                                   k.hooks, &e.table, nullptr),
              0)
        << k.what;
    // All the cases share this one message, and the empty log shows that they are settled before
    // begin.
    EXPECT_EQ(error(), "Invalid or uncommitted activation plan") << k.what;
    EXPECT_TRUE(e.log.empty()) << k.what;
  }
  // Without claim_hook, a batch without hooks is still fine.
  FakeEngine e;
  e.table.claim_hook = nullptr;
  EXPECT_EQ(modcore_apply_claims(c_, nullptr, 0, nullptr, 0, &e.table, nullptr), 1);
  // A null engine and a null context are refused with 0 like any other bad call.
  EXPECT_EQ(modcore_apply_claims(c_, nullptr, 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(modcore_apply_claims(nullptr, nullptr, 0, nullptr, 0, &e.table, nullptr), 0);

  // This context never got a plan identity, so an empty batch with a complete engine fails too.
  RmodContext* fresh = modcore_create();
  FakeEngine e2;
  EXPECT_EQ(modcore_apply_claims(fresh, nullptr, 0, nullptr, 0, &e2.table, nullptr), 0);
  EXPECT_STREQ(modcore_last_error(fresh), "Invalid or uncommitted activation plan");
  EXPECT_TRUE(e2.log.empty());
  modcore_destroy(fresh);
}

TEST_F(RmodClaims, EveryGuardIsReadBeforeAnyWrite) {
  Batch b;
  for (int i = 0; i < 3; i++) b.claims.push_back(claim("wram", 0x10 * i, 2, (uint8_t)i));
  // The addresses are 0, 0x10 and 0x20, logged in decimal. The second guard ends the reading, so
  // claim 3 at 32 is not read, nothing is written, and the open transaction is closed without
  // commit.
  const std::vector<std::string> log = {"begin", "read wram 0", "read wram 16", "end 0"};
  {
    FakeEngine e;
    for (const Claim& c : b.claims) e.poke(c.space, c.address, c.expected);
    // Claim 2 expects 01 02 at 0x10. Its second byte becomes 0x55, and apply_as_is is needed
    // because apply would put the 02 back.
    e.poke("wram", 0x11, {0x55});  // the second guard differs
    EXPECT_EQ(apply_as_is(b, e), 0);
    EXPECT_EQ(error(), "Expected-byte guard failed");
    EXPECT_EQ(e.log, log);
  }
  {
    FakeEngine e;
    // A read that fails is treated like a guard that does not match: same message, same log.
    e.fail("read", 2);
    EXPECT_EQ(apply(b, e), 0);
    EXPECT_EQ(error(), "Expected-byte guard failed");
    EXPECT_EQ(e.log, log);
  }
  FakeEngine e;
  e.fail("begin", 1);
  EXPECT_EQ(apply(b, e), 0);
  EXPECT_EQ(error(), "Engine transaction unavailable");
  // A transaction that did not open must not be ended, so no "end 0" follows.
  EXPECT_EQ(e.log, std::vector<std::string>{"begin"});
}

// `order` names claims from 1, as the tests' comments do, while the vector counts from 0.
std::vector<std::string> claim_writes(const Batch& b, std::initializer_list<int> order) {
  std::vector<std::string> out;
  for (int k : order) out.push_back("write wram " + std::to_string(b.claims[k - 1].address));
  return out;
}

TEST_F(RmodClaims, AFailedWriteRestoresTheEarlierClaimsLastFirst) {
  const Batch b = five_claims();
  FakeEngine e;
  e.fail("write", 3);
  EXPECT_EQ(apply(b, e), 0);
  EXPECT_EQ(error(), "Activation rolled back");
  // Skips the begin and the five guard reads.
  std::vector<std::string> tail(e.log.begin() + 6, e.log.end());
  // The claim whose write failed is restored as well, since a failed write may have changed part
  // of its bytes. Claims 4 and 5 were not written and do not appear.
  std::vector<std::string> want = claim_writes(b, {1, 2, 3, 3, 2, 1});
  want.push_back("end 0");
  EXPECT_EQ(tail, want);
  EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "end 0"), 1);
  for (const Claim& c : b.claims) EXPECT_EQ(e.peek(c.space, c.address, 3), c.expected);
}

TEST_F(RmodClaims, AFailedRestoreStillTriesTheRestAndStopsTheGuest) {
  const Batch b = five_claims();
  FakeEngine e;
  e.fail("write", 3);
  // Writes 1 to 3 are the patches, the third failing. Write 4 restores claim 3, write 5 claim 2
  // and write 6 claim 1.
  e.fail("write", 5);  // the restore of claim 2
  // 0 means refused with the guest as it was; -1 means that some bytes could not be put back. Here
  // claim 2 keeps its replacement.
  EXPECT_EQ(apply(b, e), -1);
  EXPECT_EQ(error(), "Byte restoration failed; stop guest execution");
  std::vector<std::string> want = claim_writes(b, {1, 2, 3, 3, 2, 1});
  want.push_back("end 0");
  EXPECT_EQ(std::vector<std::string>(e.log.begin() + 6, e.log.end()), want);
  EXPECT_EQ(e.peek("wram", b.claims[0].address, 3), b.claims[0].expected) << "claim 1 restored after the failure";
}

TEST_F(RmodClaims, AFailedHookClaimRestoresEveryPatch) {
  Batch b = five_claims();
  b.claims.resize(3);
  b.hooks = {"frame.tick", "menu.open", "save.slot"};
  FakeEngine e;
  // Hooks are claimed after all the writes, so by now the three patches are in. The third hook is
  // not tried.
  e.fail("hook", 2);
  EXPECT_EQ(apply(b, e), 0);
  EXPECT_EQ(error(), "Activation rolled back");
  std::vector<std::string> want = claim_writes(b, {1, 2, 3});
  want.insert(want.end(), {"hook frame.tick", "hook menu.open"});
  // The table has no call to give a hook back, so for "frame.tick" the closing "end 0" is the
  // engine's one sign that the claim is void.
  for (const std::string& w : claim_writes(b, {3, 2, 1})) want.push_back(w);
  want.push_back("end 0");
  // Skips the begin and the three guard reads.
  EXPECT_EQ(std::vector<std::string>(e.log.begin() + 4, e.log.end()), want);
  for (const Claim& c : b.claims) EXPECT_EQ(e.peek(c.space, c.address, 3), c.expected);
}

TEST_F(RmodClaims, TheDigestCoversEveryClaimFieldTheOrderAndThePlan) {
  Batch base = five_claims();
  base.claims.resize(2);
  base.claims[1].space = "vram";
  base.hooks = {"frame.tick", "menu.open"};
  // Each variant changes one thing: an expected byte, a replacement byte, an address, a space, a
  // hook name, the order of the claims or the order of the hooks. The moved claim still overlaps
  // nothing, so all of them can be applied.
  std::vector<Batch> variants(7, base);
  variants[0].claims[0].expected[1] ^= 1;
  variants[1].claims[1].replacement[2] ^= 0x80;
  variants[2].claims[0].address += 1;
  variants[3].claims[0].space = "sram";
  variants[4].hooks[1] = "menu.close";
  std::swap(variants[5].claims[0], variants[5].claims[1]);
  variants[6].hooks = {"menu.open", "frame.tick"};

  FakeEngine e;
  std::vector<uint8_t> d0;
  ASSERT_EQ(apply(base, e, &d0), 1);
  EXPECT_EQ(d0, expected_digest(kIdentity, base));
  std::set<std::vector<uint8_t>> seen = {d0};
  for (const Batch& v : variants) {
    FakeEngine ev;
    std::vector<uint8_t> d;
    ASSERT_EQ(apply(v, ev, &d), 1);
    EXPECT_EQ(d, expected_digest(kIdentity, v));
    // insert reports false for a digest already in the set, so the base and its seven variants
    // must give eight different ones.
    EXPECT_TRUE(seen.insert(d).second);
  }
  // Setting the identity again replaces the earlier one in the same context. Game, image and batch
  // stay as they were, so the new digest is due to the identity alone.
  const std::string other = std::string(63, '0') + "1";
  ASSERT_EQ(modcore_set_plan_identity(c_, kGame.c_str(), kRom.c_str(), other.c_str()), 1);
  FakeEngine e2;
  std::vector<uint8_t> d;
  ASSERT_EQ(apply(base, e2, &d), 1);
  EXPECT_EQ(d, expected_digest(other, base));
  EXPECT_NE(d, d0);
  // The committed writes are in the guest, and a refused batch leaves the
  // caller's digest buffer alone.
  EXPECT_EQ(e2.peek("wram", base.claims[0].address, 3), base.claims[0].replacement);
  FakeEngine e3;
  e3.fail("begin", 1);
  std::vector<uint8_t> untouched;
  EXPECT_EQ(apply(base, e3, &untouched), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(32, 0xEE));
}

}  // namespace
