// libFuzzer target: arbitrary bytes as the toolchain's version file or the
// downloaded release metadata, scanned for its two string fields. The value
// must stay within the buffer and be terminated, and the comparison of the
// two versions must end.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes a seed file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modcore/rebuild/rebuild_state.h"
#include "modcore/rebuild/toolchain.h"
#include "tests/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = fuzz_files::write_seeds({"{\"tag_name\":\"v1.3\",\"version\":\"1.2\\u0041\\u00e9\\n\\\"x\\\\\"}"});
  (void)seeded;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t capacity : {(size_t)1, (size_t)8, (size_t)64}) {
    char values[2][64 + 8];
    int k = 0;
    for (const char* key : {"version", "tag_name"}) {
      char* out = values[k++];
      std::memset(out, 0x5A, sizeof values[0]);
      const bool found = modcore::json_string_field(text.c_str(), key, out, capacity);
      const size_t len = std::strlen(out);
      if (len >= capacity || (found && len == 0) || out[capacity] != 0x5A) std::abort();
    }
    modcore::toolchain_version_newer(values[0], values[1]);
    modcore::toolchain_version_newer(values[1], values[0]);
  }
  return 0;
}
