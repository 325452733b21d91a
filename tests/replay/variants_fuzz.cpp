// libFuzzer target: the outside inputs of game variants at once. The input
// holds four parts (split by fuzz_files::kFuzzPartSeparator): a package
// variant's declared texts (one per line: id, display name, module, save
// namespace, selector group, source resource id, with the patch and digest
// switches in a last line), the remembered "last-selection.txt", the source
// image the package picks and its patch. The variant is registered beside a
// builtin one, the remembered selection is read and selected over a 64 KiB
// launched image; the save folder it takes must stay inside the save root.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds made by the
// registry's own selection writer and the tests' patch encoder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/variants.h"
#include "runtime/checksum/checksum.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/fuzz_files.h"
#include "tests/replay/patch_encoder.h"

namespace {

using namespace fuzz_files;

std::string g_root, g_saves, g_source, g_patch;
std::string g_active;
GameOps g_shared{};
ProgramModule g_main{}, g_alt{};

Bytes launched() {
  Bytes b(65536);
  for (size_t i = 0; i < b.size(); i++) b[i] = (uint8_t)(i * 13 + 1);
  return b;
}
const Bytes kLaunched = launched();

Bytes patched() {
  Bytes b = kLaunched;
  b[0x100] ^= 0xFF;
  return b;
}

const VariantEffects kEffects = {
    [](const ProgramModule*) {},
    [](const BootPolicy*) {},
    [] {},
    [](const GameOps*) {},
    [](const char* id) {
      g_shared.id = id;
      return (const GameOps*)&g_shared;
    },
    [](const char* folder) {
      // Every folder a selection takes lies in the save root.
      const std::string f = folder ? folder : "";
      if (f != g_saves && f.rfind(g_saves + "/variants/", 0) != 0) std::abort();
      if (f.find("/../") != std::string::npos || f.find("/./") != std::string::npos) std::abort();
      g_active = f;
    },
    [] {},
    [] { return (const char*)g_saves.c_str(); },
    [](const char*, const char*) { return (int32_t)1; },
    [](const char*, const char*, const char*, char* out, uint32_t size) {
      std::snprintf(out, size, "%s", g_source.c_str());
      return (int32_t)1;
    },
};

void copy(char* out, size_t size, std::string_view text) {
  std::snprintf(out, size, "%.*s", (int)text.size(), text.data());
}

GameVariant declared(std::string_view text) {
  std::vector<std::string_view> lines;
  while (lines.size() < 7) {
    const size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  lines.resize(7);
  GameVariant v{};
  copy(v.id, sizeof v.id, lines[0]);
  copy(v.display_name, sizeof v.display_name, lines[1]);
  copy(v.module, sizeof v.module, lines[2]);
  copy(v.save_namespace, sizeof v.save_namespace, lines[3]);
  copy(v.selector_group, sizeof v.selector_group, lines[4]);
  copy(v.source_rom, sizeof v.source_rom, lines[5]);
  copy(v.package, sizeof v.package, "pkg");
  copy(v.feature, sizeof v.feature, "feat");
  const std::string_view flags = lines[6];
  if (flags.find('p') != std::string_view::npos) copy(v.patch_path, sizeof v.patch_path, g_patch);
  if (flags.find('s') != std::string_view::npos) {
    sha256_buffer(kLaunched.data(), kLaunched.size(), v.source_sha256);
    v.has_source_sha256 = 1;
  }
  if (flags.find('t') != std::string_view::npos) {
    const Bytes p = patched();
    sha256_buffer(p.data(), p.size(), v.target_sha256);
    v.has_target_sha256 = 1;
  }
  return v;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  variant_reset_for_test();
  GameVariant* base = variant_register_builtin("base", nullptr, nullptr, nullptr, 0, 0, 0, 0);
  GameVariant d = declared("alt-v\nAlt\nalt\nalt\nmain-menu\n\nps");
  GameVariant* alt = variant_register_package(&d);
  if (!base || !alt) std::abort();
  const std::string file = g_saves + "/variants/last-selection.txt";
  variant_write_last_selection(g_saves.c_str(), alt, 2);
  const std::string pick_alt = read_file(file);
  variant_write_last_selection(g_saves.c_str(), base, 3);
  const std::string pick_base = read_file(file);
  const std::string patch = text_of(ips({{0x100, {(uint8_t)(kLaunched[0x100] ^ 0xFF)}}}));
  const std::string launched_text = text_of(kLaunched);
  write_seeds({join_parts({"alt-v\nAlt\nalt\nalt\nmain-menu\n\npst", pick_alt, "", patch}),
               join_parts({"alt-v\nAlt\nalt\nalt\ng\nsrc\nps", pick_alt, std::string(512, '\0') + launched_text,
                           patch}),
               join_parts({"b-v\nB\nmain\nbee\ng\nsrc\n", pick_base, launched_text, ""})});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    g_root = scratch_dir("variants_fuzz");
    g_saves = g_root + "/saves";
    g_source = g_root + "/source.sfc";
    g_patch = g_root + "/variant.ips";
    std::filesystem::create_directories(g_saves + "/variants");
    g_main.id = "main";
    sha256_buffer(kLaunched.data(), kLaunched.size(), g_main.image_sha256);
    g_alt.id = "alt";
    const Bytes p = patched();
    sha256_buffer(p.data(), p.size(), g_alt.image_sha256);
    program_module_register(&g_main);
    program_module_register(&g_alt);
    variant_effects_set_for_test(&kEffects);
    seeds();
  }
  const auto parts = split_parts(data, size, 4);
  variant_reset_for_test();
  g_active.clear();
  if (!variant_register_builtin("base", nullptr, nullptr, nullptr, 0, 0, 0, 0)) std::abort();
  const GameVariant d = declared(parts[0]);
  variant_register_package(&d);
  write_file(g_saves + "/variants/last-selection.txt", parts[1]);
  write_file(g_source, parts[2]);
  write_file(g_patch, parts[3]);

  char id[64] = "";
  int32_t profile = 1;
  variant_read_last_selection(variant_save_root(), id, sizeof id, &profile);
  if (profile < 1 || profile > 3 || !std::memchr(id, 0, sizeof id)) std::abort();
  uint8_t* image = nullptr;
  size_t image_size = 0;
  int32_t owned = 0;
  char error[160] = "";
  const int32_t ok = variant_select(id, profile, kLaunched.data(), kLaunched.size(), &image, &image_size, &owned,
                                    error, sizeof error);
  if (ok && (!image || image_size == 0)) std::abort();
  if (owned) std::free(image);
  variant_check_all(kLaunched.data(), kLaunched.size());
  return 0;
}
