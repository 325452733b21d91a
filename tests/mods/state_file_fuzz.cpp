// libFuzzer target: arbitrary bytes as the mods root's "state.toml", read by
// the runtime's start-up over one installed package (features, options, a
// shared and a per-feature resource). The preferences it leaves are saved
// through the state writer; a second start-up and save must give the same
// file (the writer's text is a fixed point), and nothing but "state.toml"
// and the package folder may appear in the root. A file in an encoding the
// reader refuses is left byte for byte and its save refused.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds made by the
// state writer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "mods/state_file.h"
#include "tests/fuzz_files.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzz_files;

const std::string kSha(64, 'a');
std::string g_root, g_state;

void install() {
  g_root = scratch_dir("mods_state_fuzz");
  g_state = g_root + "/state.toml";
  const fs::path dir = fs::path(g_root) / "packages/pkg/1.0";
  fs::create_directories(dir);
  std::ofstream(dir / "manifest.toml")
      << "format_version = 1\nid = \"pkg\"\nversion = \"1.0\"\nname = \"P\"\n[[target]]\ngame_id = \"g\"\n"
      << "rom_sha256 = \"" << kSha << "\"\n"
      << "[[feature]]\nid = \"f\"\nname = \"F\"\ndefault_enabled = true\n"
      << "[[feature]]\nid = \"h\"\nname = \"H\"\n"
      << "[[option]]\nfeature = \"f\"\nid = \"a\"\nlabel = \"A\"\ntype = \"integer\"\ndefault = 1\nmax = 5\n"
      << "[[option]]\nfeature = \"f\"\nid = \"c\"\nlabel = \"C\"\ntype = \"choice\"\ndefault = \"x\"\n"
      << "[[option.choice]]\nvalue = \"x\"\nlabel = \"X\"\n[[option.choice]]\nvalue = \"y\"\nlabel = \"Y\"\n"
      << "[[resource]]\nfeature = \"f\"\nid = \"music\"\nlabel = \"M\"\nrequired = false\n"
      << "[[resource]]\nfeature = \"h\"\nid = \"pack\"\nlabel = \"K\"\nrequired = false\nshared_key = \"pk\"\n";
}

void start() {
  if (!mods::mod_runtime_initialize(g_root, "g", kSha, nullptr)) std::abort();
}

std::string save() {
  if (snes_mod_runtime_save_preferences_c() != 1) std::abort();
  return read_file(g_state);
}

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  std::remove(g_state.c_str());
  start();
  const std::string plain = save();
  char message[96];
  snes_mod_runtime_adopt_set_c("pkg@1.0/f a=4 c=y\n", message, sizeof message);
  const std::string chosen = save();
  write_seeds({plain, chosen,
               chosen + "\n[[shared_resource]]\nid = \"pk\"\npath = \"/m/p \\\"q\\\"\"\n[[resource]]\n"
                        "package_id = \"pkg\"\nid = \"music\"\npath = \"/m/a.pcm\" # old form\n",
               "[[ feature ]]\n'package_id' = 'pkg'\n\"id\" = \"\\u0066\"\nenabled = true\n[ feature . values ]\n"
               "\"a\" = '''4'''\n\"c d\" = \"\\U0001F600\\e\"\n"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    install();
    seeds();
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  write_file(g_state, input);
  start();
  if (mods::mod_state_refusal(mods::mod_runtime_state())) {
    // A file its reader does not take (UTF-16) is never written: a save
    // with nothing to keep writes nothing, a write is refused.
    snes_mod_runtime_save_preferences_c();
    std::string error;
    if (mods::write_mod_state(mods::mod_runtime_state(), &error) || read_file(g_state) != input) std::abort();
    return 0;
  }
  const std::string first = save();
  start();
  if (save() != first) std::abort();
  for (const fs::directory_entry& e : fs::directory_iterator(g_root))
    if (e.path().filename() != "state.toml" && e.path().filename() != "packages") std::abort();
  return 0;
}
