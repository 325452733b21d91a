// The composed mod provider over fake providers: concatenated lists, the
// owner of a package (by its packages or its features' package ids), the
// last failing provider's error, install and commit, and the registry of
// compositions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/exec/modhooks/modhooks.h"

namespace {

// Each Fake is a provider's state, reached by plain C callbacks through the table's context
// pointer, and make wires the two together. The tests call a composed table with its own context,
// which picks a side and forwards the call; the log then shows who was asked, and refuse makes
// that side fail. The composed records belong to a registry that lasts across tests, so a pointer
// to one stays the same while its contents can be replaced by a later composition.
struct Fake {
  std::vector<std::string> packages;
  std::vector<std::string> feature_packages;  // one feature per entry, owned by that package
  std::string error;
  bool refuse = false;
  bool has_install = true;
  std::string log;
  RecompLauncherCModProvider table{};
};

Fake* of(void* ctx) { return static_cast<Fake*>(ctx); }

int package_count(void* ctx) { return (int)of(ctx)->packages.size(); }
int package_get(void* ctx, int i, RecompLauncherCModPackage* out) {
  if (i < 0 || i >= (int)of(ctx)->packages.size()) return 0;
  snprintf(out->id, sizeof out->id, "%s", of(ctx)->packages[(size_t)i].c_str());
  return 1;
}
int feature_count(void* ctx) { return (int)of(ctx)->feature_packages.size(); }
int feature_get(void* ctx, int i, RecompLauncherCModFeature* out) {
  // An index outside the list returns 0 and leaves the output untouched.
  if (i < 0 || i >= (int)of(ctx)->feature_packages.size()) return 0;
  snprintf(out->feature_id, sizeof out->feature_id, "feature%d", i);
  // The package named here need not be in the packages list, which lets a test give a side
  // ownership through a feature alone.
  snprintf(out->package_id, sizeof out->package_id, "%s", of(ctx)->feature_packages[(size_t)i].c_str());
  return 1;
}
int enable(void* ctx, const char* id, int) {
  // Logged before the answer is decided, so refused calls show up too.
  of(ctx)->log += std::string("enable ") + id + ";";
  return !of(ctx)->refuse;
}
int version_count(void* ctx, const char* id) {
  of(ctx)->log += std::string("versions ") + id + ";";
  // A value other than 0 or 1 can't be mistaken for a plain success or failure result.
  return 7;
}
int install(void* ctx, const char*) {
  of(ctx)->log += "install;";
  return !of(ctx)->refuse;
}
int commit(void* ctx, const char* image) {
  // Appending a null pointer to a std::string is undefined, so a null image is logged as text.
  of(ctx)->log += std::string("commit ") + (image ? image : "(null)") + ";";
  return !of(ctx)->refuse;
}
// The pointer refers to the Fake's own string and is good only until that string changes.
const char* last_error(void* ctx) { return of(ctx)->error.c_str(); }

// The table keeps the address of f, so f must stay where it is after this call. Slots not assigned
// here, such as select, stay null, and the tests use that to see how a composition treats a
// missing one.
void make(Fake& f, std::vector<std::string> packages, std::vector<std::string> features = {}) {
  f.packages = std::move(packages);
  f.feature_packages = std::move(features);
  f.table = RecompLauncherCModProvider{};
  f.table.context = &f;
  f.table.package_count = package_count;
  f.table.package_get = package_get;
  f.table.feature_count = feature_count;
  f.table.feature_get = feature_get;
  f.table.enable = enable;
  f.table.version_count = version_count;
  // Decided once, here: has_install must be set before make is called.
  f.table.install = f.has_install ? install : nullptr;
  f.table.commit = commit;
  f.table.last_error = last_error;
}

std::string id_at(const RecompLauncherCModProvider* p, int i) {
  RecompLauncherCModPackage pkg{};
  // The result is copied into a std::string before the local package goes away.
  return p->package_get(p->context, i, &pkg) ? pkg.id : "(none)";
}

TEST(ComposeTest, NullSidesGiveTheOther) {
  Fake a;
  make(a, {"a1"});
  EXPECT_EQ(mods_provider_compose(&a.table, nullptr), &a.table);
  EXPECT_EQ(mods_provider_compose(nullptr, &a.table), &a.table);
  EXPECT_EQ(mods_provider_compose(nullptr, nullptr), nullptr);
}

TEST(ComposeTest, ListsAreConcatenated) {
  Fake a, b;
  make(a, {"a1", "a2", "a3"});
  make(b, {"b1", "b2"}, {"b2"});
  const RecompLauncherCModProvider* c = mods_provider_compose(&a.table, &b.table);
  EXPECT_EQ(c->package_count(c->context), 5);
  const struct {
    int index;
    const char* id;
  } cases[] = {{0, "a1"}, {2, "a3"}, {3, "b1"}, {4, "b2"}, {5, "(none)"}, {-1, "(none)"}};
  // A holds three packages, so index 3 becomes B's index 0 and index 4 B's index 1; 5 and -1 fall
  // outside both lists.
  for (const auto& k : cases) EXPECT_EQ(id_at(c, k.index), k.id) << k.index;
  EXPECT_EQ(c->feature_count(c->context), 1);
  RecompLauncherCModFeature f{};
  ASSERT_EQ(c->feature_get(c->context, 0, &f), 1);
  EXPECT_STREQ(f.package_id, "b2");
  // Neither side fills this slot, yet the composed table offers it and answers 0.
  EXPECT_EQ(c->load_error_count(c->context), 0);
  EXPECT_EQ(c->flags[0], 0u);
  EXPECT_EQ(c->flags[1], 0u);
}

TEST(ComposeTest, PackageOperationsGoToTheOwnerAndItsErrorIsKept) {
  Fake a, b;
  make(a, {"shared", "a-only"});
  // "shared" is in both lists to test the order of the search, while "feature-pack" appears only
  // as a feature's package.
  make(b, {"shared", "b-only"}, {"feature-pack"});
  b.error = "b refused";
  a.error = "a refused";
  const RecompLauncherCModProvider* c = mods_provider_compose(&a.table, &b.table);
  EXPECT_STREQ(c->last_error(c->context), "") << "nothing failed yet";
  b.refuse = true;
  EXPECT_EQ(c->enable(c->context, "b-only", 1), 0);
  EXPECT_EQ(b.log, "enable b-only;");
  EXPECT_EQ(a.log, "");
  EXPECT_STREQ(c->last_error(c->context), "b refused");
  EXPECT_EQ(c->enable(c->context, "shared", 1), 1) << "A is asked first";
  EXPECT_EQ(a.log, "enable shared;");
  EXPECT_EQ(c->version_count(c->context, "feature-pack"), 7) << "owned through a feature";
  EXPECT_EQ(b.log, "enable b-only;versions feature-pack;");
  EXPECT_EQ(c->enable(c->context, "nobody", 1), 0);
  EXPECT_EQ(c->select(c->context, "shared", "1.0"), 0) << "the owner lacks the slot";
  // The missing slot reported no error of its own, so the text of the last real failure is still
  // there.
  EXPECT_STREQ(c->last_error(c->context), "b refused");
}

TEST(ComposeTest, InstallPrefersBAndCommitRunsBoth) {
  Fake a, b;
  b.has_install = false;
  make(a, {"a1"});
  make(b, {"b1"});
  a.error = "a broke";
  // A leaves the extension null, so the composed value can only be B's.
  b.table.archive_extension = ".zip";
  const RecompLauncherCModProvider* c = mods_provider_compose(&a.table, &b.table);
  EXPECT_EQ(c->install(c->context, "x.zip"), 1);
  EXPECT_EQ(a.log, "install;") << "B has no install";
  EXPECT_STREQ(c->archive_extension, ".zip");
  EXPECT_EQ(c->archive_label, nullptr);
  EXPECT_EQ(c->commit_staged, nullptr) << "neither side has slot 24";
  // A is now the failing side: the result must be 0 with A's error, although B's commit succeeds.
  a.refuse = true;
  EXPECT_EQ(c->commit(c->context, "game.sfc"), 0);
  EXPECT_EQ(b.log, "commit game.sfc;") << "B commits even after A failed";
  EXPECT_STREQ(c->last_error(c->context), "a broke");
  a.refuse = false;
  EXPECT_EQ(c->commit(c->context, nullptr), 1);
}

TEST(ComposeTest, NestingAppendsAndTwoPlainProvidersStartOver) {
  Fake a, b, d, e, f;
  make(a, {"a"});
  make(b, {"b"});
  make(d, {"d"});
  make(e, {"e"});
  make(f, {"f"});
  const RecompLauncherCModProvider* ab = mods_provider_compose(&a.table, &b.table);
  // Passing a composed table as the first side takes a new record, so ab stays usable next to abd.
  const RecompLauncherCModProvider* abd = mods_provider_compose(ab, &d.table);
  EXPECT_NE(ab, abd);
  EXPECT_EQ(abd->package_count(abd->context), 3);
  EXPECT_EQ(id_at(abd, 2), "d");
  EXPECT_EQ(id_at(ab, 1), "b") << "the first composition is intact";
  // Neither side is a composition here, so the registry starts again at its first record. The old
  // pointer ab now shows e and f, and callers must not expect it to keep a and b.
  const RecompLauncherCModProvider* ef = mods_provider_compose(&e.table, &f.table);
  EXPECT_EQ(ef, ab) << "the first record is reused";
  EXPECT_EQ(id_at(ab, 0), "e");
  EXPECT_EQ(id_at(ab, 1), "f");
}

TEST(ComposeDeathTest, TheSeventeenthNestedCompositionAborts) {
  // The body runs in a child process, so the filled registry doesn't reach other tests. Composing
  // fakes 0 and 1 takes the first record and the loop asks for 16 more, so its last pass is the
  // seventeenth request.
  EXPECT_DEATH(
      {
        static Fake fakes[18];
        for (Fake& x : fakes) make(x, {"p"});
        const RecompLauncherCModProvider* c = mods_provider_compose(&fakes[0].table, &fakes[1].table);
        for (int i = 2; i < 18; i++) c = mods_provider_compose(c, &fakes[i].table);
      },
      "Too many composed Mods providers");
}

}  // namespace
