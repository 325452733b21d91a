// libFuzzer target: the generator's event lines come from an outside
// program. Arbitrary bytes as one line the reader hands over (at most 1,023
// bytes, up to the first NUL); every field must stay within its buffer and
// "pct" must be a number or -1.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes a seed file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modcore/rebuild/generate.h"
#include "tests/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool seeded = fuzz_files::write_seeds({"{\"event\":\"phase\",\"phase\":\"lift\",\"message\":\"bank \\u0041\\n\",\"pct\": -0.25e1}"});
  (void)seeded;
  std::string line(reinterpret_cast<const char*>(data), size < 1023 ? size : 1023);
  line.resize(std::strlen(line.c_str()));
  modcore::GeneratorEvent e;
  std::memset(&e, 0x5A, sizeof e);
  modcore::parse_generator_event(line.c_str(), &e);
  if (std::strlen(e.event) >= sizeof e.event || std::strlen(e.phase) >= sizeof e.phase ||
      std::strlen(e.message) >= sizeof e.message || std::isnan(e.pct) || std::isinf(e.pct))
    std::abort();
  return 0;
}
