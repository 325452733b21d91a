// libFuzzer target: arbitrary bytes as a feature resource the user picked
// (a game image a feature patches, a file-or-folder pack), checked by
// resource_status against declared sizes and normalized digests (the
// identity cache, the image digest without its copier header, and the
// host's explanation of a wrong image), up to the host's image sizes.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds: images with
// and without a copier header and a small file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/base/rom_id.h"
#include "modcore/archive/digest.h"
#include "mods/mod_runtime.h"
#include "mods/resources.h"
#include "runtime/checksum/checksum.h"
#include "tests/fuzz_files.h"

namespace {

using namespace mods;
using namespace fuzz_files;

// A 64 KiB LoROM image with a readable header.
std::string lorom_image() {
  std::string rom(65536, '\0');
  for (size_t i = 0; i < rom.size(); ++i) rom[i] = (char)(i * 7);
  const char title[] = "FUZZ RESOURCE        ";
  for (int i = 0; i < 21; ++i) rom[0x7FC0 + i] = title[i];
  rom[0x7FD5] = 0x20;
  rom[0x7FD9] = 0x01;
  rom[0x7FDC] = rom[0x7FDD] = 0;
  rom[0x7FDE] = rom[0x7FDF] = (char)0xFF;  // checksum pair that complements, not matching
  return rom;
}

ModResource resource(const std::string& format) {
  ModResource r;
  r.feature = "f";
  r.id = "r";
  r.label = "R";
  r.format = format;
  return r;
}

std::string g_seed_digest;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path, msu;
  static KnownRomEntry known[1];
  if (path.empty()) {
    path = scratch_dir("mods_resources_fuzz") + "/image.sfc";
    msu = scratch_dir("mods_resources_fuzz") + "/pack.msu";
    const std::string image = lorom_image();
    g_seed_digest = modcore::sha256_hex(image.data(), image.size());
    static const std::string digest = g_seed_digest;
    known[0] = KnownRomEntry{"Fuzz (USA)", digest.c_str(), "", "", ""};
    snes_mod_runtime_set_known_roms(known, 1);
    write_seeds({image, std::string(512, '\0') + image, "MSU1 pack"});
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  write_file(path, bytes);
  write_file(msu, bytes);

  std::string digest;
  if (!rom_sha256_hex(path, digest, nullptr)) std::abort();
  const size_t skip = rom_copier_header_size(size);
  if (digest != modcore::sha256_hex(data + skip, size - skip)) std::abort();

  ModResource image = resource("");
  image.normalized_sha256 = g_seed_digest;
  ModResource sized = resource("");
  sized.size = 65536;
  ModResource pack = resource("file-or-directory");
  pack.identity = "snes.msu1.pack";
  pack.normalized_sha1 = std::string(40, 'a');
  std::string status;
  for (const ModResource* r : {&image, &sized, &pack})
    for (const std::string* p : {&path, &msu}) {
      status.clear();
      resource_status(*r, *p, &status);
      if (status.empty()) std::abort();
      resource_status(*r, *p, nullptr);
    }
  return 0;
}
