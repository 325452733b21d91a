// libFuzzer target: the input is a patch file, applied by both appliers to
// a fixed source image. Where both accept a BPS patch they must agree on
// the image; a runtime result never exceeds its limit, a launcher result
// is the size read from the patch beforehand and never beyond a cartridge.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed patches there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "replay/patch.h"
#include "tests/replay/patch_encoder.h"

namespace {

constexpr size_t kLimit = 1u << 20;

Bytes source() {
  Bytes b(4096);
  for (size_t i = 0; i < b.size(); ++i) b[i] = (uint8_t)(i * 13 + 1);
  return b;
}

void write_seed(const std::string& dir, const char* name, const Bytes& data) {
  if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
}

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const Bytes src = source();
  write_seed(dir, "ips", ips({{4, {1, 2, 3}}, {5000, {}, 20, 0xAA}}, false, {0x00, 0x08, 0x00}));
  write_seed(dir, "ips32", ips({{0x1000, {9, 9}}}, true));
  write_seed(dir, "bps", bps(src, {{SOURCE_READ, 64}, {TARGET_READ, 3, 0, {1, 2, 3}}, {SOURCE_COPY, 32, 500},
                                   {TARGET_COPY, 40, 60}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Bytes src = source();
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    write_seeds();
  }
  uint8_t* runtime_image = nullptr;
  size_t runtime_length = 0;
  const int code = rom_patch_apply(src.data(), src.size(), data, size, kLimit, &runtime_image, &runtime_length);
  if (code == ROM_PATCH_OK && runtime_length > kLimit) std::abort();
  if (code != ROM_PATCH_OK && runtime_image) std::abort();
  uint8_t* launcher_image = nullptr;
  size_t launcher_length = 0;
  const bool ok = apply_patch(src.data(), src.size(), data, size, &launcher_image, &launcher_length);
  // The size the launcher applier is checked by, read without applying, is
  // the size it makes; beyond the limit it makes nothing.
  uint64_t target = 0;
  const bool known = patch_target_length(src.size(), data, size, &target);
  if (ok && (!known || target != launcher_length)) std::abort();
  if (ok && target > PATCH_TARGET_LIMIT) std::abort();
  if (code == ROM_PATCH_OK && ok && patch_kind(data, size) == 3 &&
      (runtime_length != launcher_length || std::memcmp(runtime_image, launcher_image, runtime_length) != 0))
    std::abort();
  std::free(runtime_image);
  std::free(launcher_image);
  return 0;
}
