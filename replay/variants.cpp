/*
 * Keeps a fixed table of game variants, builds and checks the image a package variant needs, and
 * switches the console to a chosen one. Registration fills the table, variant_check_all tries each
 * package and records why it cannot run, and variant_select repeats that work before it activates
 * anything. They share one registry, which also holds the active index, the profile and the save
 * root. The effects of a switch go through the registry's function table.
 */
#include "replay/variants.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/base/image_id.h"
#include "mods/mod_runtime.h"
#include "mods/resources.h"
#include "replay/patch.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/game_ops.h"
#include "runtime/exec/init.h"
#include "runtime/exec/frame_driver/variant_driver.h"

namespace {

// Filled by position, so the entries must stay in the order in which VariantEffects declares them.
const VariantEffects kRealEffects = {
    program_module_activate, frame_driver_set_boot_policy, frame_driver_run_reset, runtime_attach_ops,
    variant_ops_build,       save_folder_set_active,       save_folders_create,    save_folder_active,
    snes_mod_runtime_feature_enabled_c, snes_mod_runtime_resource_path_c,
};

struct ModuleOps {
  char module[64];
  const GameOps* ops;
};

// Records sit in a fixed array, so a pointer to one keeps naming the same variant until
// variant_remove_packages closes the gaps.
struct Registry {
  GameVariant variants[VARIANT_REGISTRY_SIZE];
  uint32_t count = 0;
  // Index into variants, or -1 while nothing is active.
  int32_t active = -1;
  int32_t profile = 1;
  ModuleOps modules[VARIANT_MODULE_OPS_SIZE];
  uint32_t module_count = 0;
  bool root_taken = false;
  char root[256] = "";
  VariantEffects fx = kRealEffects;
};

Registry g;

// Cuts text that is too long, ends it with a zero byte, and treats null as empty text.
void copy_field(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

bool empty(const char* s) { return !s || !s[0]; }

int32_t clamp_profile(int32_t p) { return p < 1 ? 1 : p > 3 ? 3 : p; }

int32_t index_of(const char* id) {
  for (uint32_t i = 0; i < g.count; i++)
    if (std::strcmp(g.variants[i].id, id) == 0) return (int32_t)i;
  return -1;
}

// Claims the next slot and zeroes it, which also wipes what a removed variant left there. The slot
// counts as registered at once, so the caller must fill in the id.
GameVariant* take_record(const char* id) {
  if (g.count == VARIANT_REGISTRY_SIZE) {
    std::fprintf(stderr, "[variant] registry full (%u); '%s' dropped\n", VARIANT_REGISTRY_SIZE, id);
    return nullptr;
  }
  GameVariant* v = &g.variants[g.count++];
  std::memset(v, 0, sizeof *v);
  return v;
}

// Makes every folder of the path in turn; failures are left to the callers
// that use the folder.
void make_dirs(const char* path) {
  char p[1024];
  copy_field(p, sizeof p, path);
  // Starts at 1 so that a leading slash is not cut into an empty path. "saves/variants/x" makes
  // "saves", then "saves/variants", and the whole path after the loop.
  for (size_t i = 1; p[i]; i++) {
    if (p[i] != '/' && p[i] != '\\') continue;
    const char c = p[i];
    p[i] = '\0';
    mkdir(p, 0755);
    p[i] = c;
  }
  if (p[0]) mkdir(p, 0755);
}

// A regular file of at most 256 MiB, read whole.
bool read_bounded(const char* path, std::vector<uint8_t>& out) {
  // With an error code the file test reports trouble as false instead of throwing.
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(path, ec)) return false;
  return mods::read_file_bytes(path, out, nullptr);
}

// One plain folder name: no separators or drive marks, not hidden, not "."
// or "..", so a package cannot point its saves outside the variants folder.
bool plain_folder_name(const char* name) {
  // The leading-dot test covers hidden names as well as "." and "..".
  if (empty(name) || name[0] == '.') return false;
  return !std::strpbrk(name, "/\\:");
}

// Always false, so a caller can store the reason and leave in one statement.
bool fail(GameVariant* v, const char* text) {
  copy_field(v->status, sizeof v->status, text);
  return false;
}

// Builds the image in a fixed order: feature switch, module, source, source digest, patch, target
// digest, module match. The first step that fails writes its reason to the status and ends the
// work, so the image may be partly prepared and counts only when the result is true.
bool prepare(GameVariant* v, const uint8_t* rom, size_t rom_size, std::vector<uint8_t>& image) {
  v->program_module = program_module_lookup(v->module);
  if (!g.fx.feature_enabled(v->package, v->feature)) return fail(v, "enable it in Mods");
  if (!v->program_module) {
    char text[160];
    std::snprintf(text, sizeof text, "module '%s' is not part of this build", v->module);
    return fail(v, text);
  }
  // Declared at function level because source may point into it until the image has been copied.
  std::vector<uint8_t> file;
  const uint8_t* source = rom;
  size_t source_size = rom_size;
  if (v->source_rom[0]) {
    char path[1024] = "";
    if (!g.fx.resource_path(v->package, v->feature, v->source_rom, path, sizeof path) || !path[0])
      return fail(v, "select the required ROM in Mods");
    if (!read_bounded(path, file)) return fail(v, "ROM file not found");
    // The header length comes from the file size alone. Skipping it here means the digest and the
    // patch see only the bytes behind it; a launched ROM is used as passed in.
    const size_t header = rom_copier_header_size(file.size());
    source = file.data() + header;
    source_size = file.size() - header;
  }
  if (!source || source_size == 0) return fail(v, "no source ROM");
  uint8_t digest[32];
  // Checked before patching, so a wrong ROM is reported as such and not as a patch failure.
  if (v->has_source_sha256) {
    sha256_buffer(source, source_size, digest);
    if (std::memcmp(digest, v->source_sha256, 32) != 0) return fail(v, "ROM does not match the required image");
  }
  if (v->patch_path[0]) {
    std::vector<uint8_t> patch;
    if (!read_bounded(v->patch_path, patch)) return fail(v, "patch file missing");
    uint8_t* patched = nullptr;
    size_t patched_size = 0;
    const RomPatchResult r = rom_patch_apply(source, source_size, patch.data(), patch.size(), ROM_PATCH_VARIANT_LIMIT,
                                             &patched, &patched_size);
    if (r != ROM_PATCH_OK) return fail(v, rom_patch_result_name(r));
    // The patcher hands back a heap buffer; its bytes are copied into the vector so that the later
    // returns have nothing to free.
    image.assign(patched, patched + patched_size);
    std::free(patched);
    if (v->has_target_sha256) {
      sha256_buffer(image.data(), image.size(), digest);
      if (std::memcmp(digest, v->target_sha256, 32) != 0)
        return fail(v, "patched ROM does not match its declared digest");
    }
  } else {
    image.assign(source, source + source_size);
  }
  // Applies even when the package declares no digests: the final bytes must fit the module that is
  // to run them.
  if (!program_module_matches(v->program_module, image.data(), (uint32_t)image.size())) {
    char text[160];
    std::snprintf(text, sizeof text, "image does not match module '%s'", v->module);
    return fail(v, text);
  }
  // An empty status means the variant can run; text from an earlier failed try must go.
  v->status[0] = '\0';
  return true;
}

void set_error(char* error, size_t size, const char* text) {
  if (error && size) copy_field(error, size, text);
}

}  // namespace

extern "C" {

// Returns null for an empty or duplicate id or a full registry. The first builtin registered while
// nothing is active becomes the active one, but only as an index: no module is activated and no
// reset runs until variant_select.
GameVariant* variant_register_builtin(const char* id, const char* display_name, const char* module,
                                      const char* selector_group, int32_t selector_order, uint32_t has_selector_wram,
                                      uint32_t selector_address, uint8_t selector_value) {
  if (empty(id)) return nullptr;
  if (index_of(id) >= 0) {
    std::fprintf(stderr, "[variant] duplicate builtin id '%s'\n", id);
    return nullptr;
  }
  GameVariant* v = take_record(id);
  if (!v) return nullptr;
  copy_field(v->id, sizeof v->id, id);
  copy_field(v->display_name, sizeof v->display_name, empty(display_name) ? id : display_name);
  copy_field(v->module, sizeof v->module, empty(module) ? "main" : module);
  copy_field(v->save_namespace, sizeof v->save_namespace, id);
  copy_field(v->selector_group, sizeof v->selector_group, empty(selector_group) ? "default" : selector_group);
  v->selector_order = selector_order;
  v->has_selector_wram = has_selector_wram;
  v->selector_address = selector_address;
  v->selector_value = selector_value;
  v->builtin = 1;
  v->available = 1;
  if (g.active < 0) g.active = (int32_t)(v - g.variants);
  return v;
}

// A package id registered again overwrites its own record in place, so its index and pointers
// hold. The variant starts as unavailable and, unlike a builtin, never becomes active by
// registration.
GameVariant* variant_register_package(const GameVariant* declared) {
  if (!declared || !declared->id[0]) return nullptr;
  // Cut to the length of a stored id, so the lookup compares like with like.
  char id[64];
  copy_field(id, sizeof id, declared->id);
  const int32_t at = index_of(id);
  if (at >= 0 && g.variants[at].builtin) {
    std::fprintf(stderr, "[variant] package variant '%s' collides with the title's builtin variant; ignored\n", id);
    return nullptr;
  }
  GameVariant* v = at >= 0 ? &g.variants[at] : take_record(id);
  if (!v) return nullptr;
  // Copies only the members declared before builtin; those from there on belong to the registry
  // and are set below. The test avoids copying a record onto itself.
  if (v != declared) std::memcpy(v, declared, offsetof(GameVariant, builtin));
  v->id[sizeof v->id - 1] = '\0';
  if (!v->display_name[0]) copy_field(v->display_name, sizeof v->display_name, v->id);
  if (!v->save_namespace[0]) copy_field(v->save_namespace, sizeof v->save_namespace, v->id);
  if (!v->selector_group[0]) copy_field(v->selector_group, sizeof v->selector_group, "default");
  if (v->boot_policy.poke_count > BOOT_POLICY_MAX_POKES) v->boot_policy.poke_count = BOOT_POLICY_MAX_POKES;
  v->builtin = 0;
  v->available = 0;
  copy_field(v->status, sizeof v->status, "not yet checked");
  v->program_module = nullptr;
  return v;
}

// Closes the gaps in place, so pointers obtained earlier may name another variant afterwards. If a
// package was active, the first builtin takes over the index, or -1 when there is none; no module,
// reset or save folder call is made.
void variant_remove_packages(void) {
  const bool builtin_active = g.active >= 0 && g.variants[g.active].builtin;
  const char* active_id = builtin_active ? g.variants[g.active].id : nullptr;
  // A copy is needed because the move below can overwrite the record that holds the id.
  char kept_id[64] = "";
  if (active_id) copy_field(kept_id, sizeof kept_id, active_id);
  uint32_t n = 0;
  for (uint32_t i = 0; i < g.count; i++)
    if (g.variants[i].builtin) {
      if (n != i) g.variants[n] = g.variants[i];
      n++;
    }
  g.count = n;
  // The active builtin may have moved: with builtin A, package P and active builtin B, index 2
  // becomes 1.
  g.active = builtin_active ? index_of(kept_id) : (n ? 0 : -1);
}

uint32_t variant_count(void) { return g.count; }
GameVariant* variant_at(uint32_t index) { return index < g.count ? &g.variants[index] : nullptr; }
GameVariant* variant_find(const char* id) {
  if (!id) return nullptr;
  const int32_t at = index_of(id);
  return at < 0 ? nullptr : &g.variants[at];
}
GameVariant* variant_active(void) { return g.active < 0 ? nullptr : &g.variants[g.active]; }
int32_t variant_profile(void) { return g.profile; }

// Registering a module again replaces its row, and a null table makes variant_game_ops fall back
// to the shared one. A new module is dropped when the table is full.
void variant_register_module_ops(const char* module, const GameOps* ops) {
  if (empty(module)) return;
  // Compares 63 characters, the most a row stores, so an over-long name still finds its own
  // shortened row.
  for (uint32_t i = 0; i < g.module_count; i++)
    if (std::strncmp(g.modules[i].module, module, sizeof g.modules[i].module - 1) == 0) {
      g.modules[i].ops = ops;
      return;
    }
  if (g.module_count == VARIANT_MODULE_OPS_SIZE) return;
  copy_field(g.modules[g.module_count].module, sizeof g.modules[0].module, module);
  g.modules[g.module_count++].ops = ops;
}

const GameOps* variant_game_ops(const GameVariant* v) {
  if (!v) return nullptr;
  for (uint32_t i = 0; i < g.module_count; i++)
    if (std::strcmp(g.modules[i].module, v->module) == 0 && g.modules[i].ops) return g.modules[i].ops;
  return g.fx.shared_ops(v->id);
}

// Without out_image this is a trial run that only updates the status and module. On failure
// out_image is null and out_size is left untouched.
int32_t variant_prepare_image(GameVariant* v, const uint8_t* rom, size_t rom_size, uint8_t** out_image,
                              size_t* out_size) {
  if (out_image) *out_image = nullptr;
  if (!v) return 0;
  std::vector<uint8_t> image;
  if (!prepare(v, rom, rom_size, image)) return 0;
  if (out_image) {
    // The vector dies with this call, so the caller gets a malloc copy to release with free.
    uint8_t* copy = (uint8_t*)std::malloc(image.size());
    if (!copy) return fail(v, "out of memory");
    std::memcpy(copy, image.data(), image.size());
    *out_image = copy;
    if (out_size) *out_size = image.size();
  }
  return 1;
}

// Each package is fully read, hashed and patched and the result thrown away, so the cost grows
// with the number and size of packages. Builtins are marked available without a look at the ROM.
void variant_check_all(const uint8_t* rom, size_t rom_size) {
  for (uint32_t i = 0; i < g.count; i++) {
    GameVariant* v = &g.variants[i];
    if (v->builtin) {
      v->program_module = program_module_lookup(v->module);
      v->available = 1;
      v->status[0] = '\0';
    } else {
      v->available = variant_prepare_image(v, rom, rom_size, nullptr, nullptr);
    }
  }
}

// Must first be called before a selection changes the active save folder. Otherwise a variant's
// own folder would become the root and later variants would nest inside it.
const char* variant_save_root(void) {
  if (!g.root_taken) {
    copy_field(g.root, sizeof g.root, g.fx.save_folder_active());
    g.root_taken = true;
  }
  return g.root;
}

// A builtin's profile 1 uses the root itself. Its profile 2 gives "saves/variants/<namespace>/p2",
// while a package has a folder of its own even for profile 1.
void variant_save_folder(const GameVariant* v, int32_t profile, const char* root, char* buffer, size_t size) {
  if (!buffer || !size) return;
  const char* r = empty(root) ? "saves" : root;
  if (!v || (v->builtin && profile < 2)) {
    copy_field(buffer, size, r);
    return;
  }
  std::snprintf(buffer, size, "%s/variants/%s/p%d", r, v->save_namespace, clamp_profile(profile));
}

// Returns 1 only if the stored id is registered now, so packages must be registered first. For an
// unknown id the outputs are still filled in; with no file or a blank first line they are left
// alone.
int32_t variant_read_last_selection(const char* root, char* id_buffer, size_t id_size, int32_t* out_profile) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s/variants/last-selection.txt", empty(root) ? "saves" : root);
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  char line[128] = "";
  if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
  // Both line-end characters are stripped, so a file saved with either kind of line ending gives
  // the same id.
  size_t n = std::strlen(line);
  while (n && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = '\0';
  if (!n) {
    std::fclose(f);
    return 0;
  }
  if (id_buffer && id_size) copy_field(id_buffer, id_size, line);
  char second[64] = "";
  int32_t profile = 1;
  if (std::fgets(second, sizeof second, f)) {
    char* end = nullptr;
    const long p = std::strtol(second, &end, 10);
    // A number out of range is not clamped: "2" gives 2, but "7" or plain text leaves profile 1.
    if (end != second && p >= 1 && p <= 3) profile = (int32_t)p;
  }
  std::fclose(f);
  if (out_profile) *out_profile = profile;
  return variant_find(line) ? 1 : 0;
}

// A null variant writes a blank id line, which the reader takes as no selection.
int32_t variant_write_last_selection(const char* root, const GameVariant* v, int32_t profile) {
  char dir[1024], path[1100];
  std::snprintf(dir, sizeof dir, "%s/variants", empty(root) ? "saves" : root);
  make_dirs(dir);
  std::snprintf(path, sizeof path, "%s/last-selection.txt", dir);
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fprintf(f, "%s\n%d\n", v ? v->id : "", profile);
  std::fclose(f);
  return 1;
}

// Works in two stages: everything that can refuse the request comes first, then the switch itself,
// which has no way back. A refusal leaves the active variant, the profile and the output pointers
// as they were, though the record's status and availability may change.
int32_t variant_select(const char* id, int32_t profile, const uint8_t* rom, size_t rom_size, uint8_t** out_image,
                       size_t* out_size, int32_t* out_owned, char* error, size_t error_size) {
  if (error && error_size) error[0] = '\0';
  if (!id || !out_image || !out_size || !out_owned) {
    set_error(error, error_size, "invalid variant request");
    return 0;
  }
  GameVariant* v = variant_find(id);
  if (!v) {
    set_error(error, error_size, "unknown variant");
    return 0;
  }
  uint8_t* image = nullptr;
  size_t image_size = 0;
  int32_t owned = 0;
  if (v->builtin) {
    v->program_module = program_module_lookup(v->module);
    if (!rom || rom_size == 0) {
      set_error(error, error_size, "no launched ROM");
      return 0;
    }
    // A builtin runs the caller's own buffer: out_owned is 0, so the caller must keep it alive and
    // not free it as a result. A package image is a heap copy with out_owned 1.
    image = const_cast<uint8_t*>(rom);
    image_size = rom_size;
  } else {
    if (!variant_prepare_image(v, rom, rom_size, &image, &image_size)) {
      v->available = 0;
      set_error(error, error_size, v->status);
      return 0;
    }
    owned = 1;
  }
  v->available = 1;
  profile = clamp_profile(profile);
  char folder[512];
  variant_save_folder(v, profile, variant_save_root(), folder, sizeof folder);
  // The longest path is 255 for the root, 10 for "/variants/", 63 for the name and 3 for "/p3",
  // 331 in all. It fits the buffer uncut, so this measures the true length.
  const bool too_long = std::strlen(folder) >= 256;
  // A package's namespace must stay one folder below the variants folder:
  // refused before anything is created or activated.
  const bool bad_name = !v->builtin || profile > 1 ? !plain_folder_name(v->save_namespace) : false;
  if (too_long || bad_name) {
    set_error(error, error_size, too_long ? "variant save folder is too long" : "variant save folder is invalid");
    std::fprintf(stderr, "[variant] save folder for '%s' is %s; not activated\n", v->id,
                 too_long ? "too long" : "invalid");
    if (owned) std::free(image);
    return 0;
  }
  g.fx.module_activate(v->program_module);
  // The policy pointer leads into the registry record itself; a builtin passes null.
  g.fx.set_boot_policy(v->builtin ? nullptr : &v->boot_policy);
  g.fx.run_reset();
  const GameOps* ops = variant_game_ops(v);
  g.fx.attach_ops(ops);
  // Runs after the reset and with its table attached, but before the save folder and active index
  // change, so variant_active still names the previous variant here.
  if (ops && ops->on_attach) ops->on_attach();
  // The folder is made before it becomes the active one.
  make_dirs(folder);
  g.fx.save_folder_set_active(folder);
  g.fx.save_folders_create();
  g.active = (int32_t)(v - g.variants);
  g.profile = profile;
  // The result is ignored: a selection that cannot be remembered still takes effect.
  variant_write_last_selection(variant_save_root(), v, profile);
  std::fprintf(stderr, "[variant] active '%s' (module %s) profile %d saves=%s\n", v->id,
               v->program_module ? v->program_module->id : "default", profile, folder);
  *out_image = image;
  *out_size = image_size;
  *out_owned = owned;
  return 1;
}

void variant_effects_set_for_test(const VariantEffects* effects) { g.fx = effects ? *effects : kRealEffects; }

void variant_reset_for_test(void) {
  // The effects outlive the reset, so fakes put in earlier stay in use.
  const VariantEffects fx = g.fx;
  g = Registry{};
  g.fx = fx;
}

}  // extern "C"
