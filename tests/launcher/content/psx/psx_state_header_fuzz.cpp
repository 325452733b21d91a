// libFuzzer target: the input is the start of a save-state file, of a
// thumbnail sidecar and of a codegen header text at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/content/psx/psx_start_options.h"
#include "tests/launcher/content/psx/psx_fixtures.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  psx_fixture::write(std::string(dir) + "/state", psx_fixture::state(0x1A2B));
  psx_fixture::write(std::string(dir) + "/thumb", psx_fixture::thumb(2, 2));
  const std::string text = "#define PSX_OVERLAY_CODEGEN_HASH 0x1a2b\n";
  psx_fixture::write(std::string(dir) + "/header", std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = (write_seeds(), true);
  (void)seeded;
  uint32_t hash = 0;
  if (psx_state_header_ok(data, size, &hash) && (size < PSX_STATE_HEADER || std::memcmp(data, "BXSP", 4) != 0))
    std::abort();
  uint32_t w = 0, h = 0;
  if (psx_thumb_header_ok(data, size, size, &w, &h) &&
      (w < 1 || w > 512 || h < 1 || h > 512 || 12 + (uint64_t)w * h * 4 > size))
    std::abort();
  // The header file is read as at most 2,047 bytes of text.
  std::string text(reinterpret_cast<const char*>(data), size < 2047 ? size : 2047);
  parse_codegen_hash_text(text.c_str(), &hash);
  return 0;
}
