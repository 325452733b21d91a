// libFuzzer target: arbitrary bytes as a mod package archive. A readable
// archive is extracted into a fresh folder, and nothing may appear outside
// it.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed archives there.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "modcore/archive/zip_archive.h"
#include "tests/modcore/zip_builder.h"

namespace {

namespace fs = std::filesystem;

// Feeds each input to the ZIP reader and, when it is accepted, to the extractor, and aborts on a
// refusal without a message or on a path beside the target folder. The first call writes the seeds
// if asked and makes one temporary root that later calls share. Each call removes the target at
// its end, so the next input starts from an empty root.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  using zip_test::Entry;
  auto entry = [](const char* name, std::vector<uint8_t> data, uint16_t method, zip_test::Deflate kind) {
    Entry e;
    e.name = name;
    e.data = std::move(data);
    e.method = method;
    e.kind = kind;
    return e;
  };
  const std::vector<uint8_t> seeds[] = {
      zip_test::build({}).bytes,
      zip_test::build({entry("manifest.toml", zip_test::text_data(300), 0, zip_test::Deflate::dynamic)}).bytes,
      zip_test::build({entry("dir/", {}, 0, zip_test::Deflate::dynamic),
                       entry("dir/a.bin", zip_test::text_data(2000), 8, zip_test::Deflate::dynamic),
                       entry("b.bin", zip_test::random_data(500), 8, zip_test::Deflate::fixed),
                       entry("c.bin", zip_test::text_data(100), 8, zip_test::Deflate::stored_blocks)})
          .bytes,
      zip_test::with_zip64_end(zip_test::build({entry("a.bin", zip_test::text_data(200), 8, zip_test::Deflate::dynamic)})),
  };
  // The four seeds become seed0 to seed3; one that cannot be opened is skipped.
  int i = 0;
  for (const std::vector<uint8_t>& s : seeds) {
    const std::string path = std::string(dir) + "/seed" + std::to_string(i++);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(s.data(), 1, s.size(), f);
      std::fclose(f);
    }
  }
}

fs::path make_root() {
  char tmpl[] = "/tmp/quillon_zip_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  // Static because the exit handler is a plain function and cannot capture. It is built before the
  // handler is registered, so it is still alive when the handler runs.
  static fs::path kept = tmpl;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(kept, ec);
  });
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Initialised once per process, on the first input.
  static const fs::path root = [] {
    write_seeds();
    return make_root();
  }();
  const std::vector<uint8_t> archive(data, data + size);
  std::vector<modcore::ZipEntry> entries;
  std::string error;
  if (!modcore::zip_read_entries(archive, entries, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const fs::path target = root / "target";
  const bool ok = modcore::zip_extract_archive(archive, entries, target, &error);
  if (!ok && error.empty()) std::abort();
  // Looks after failed extractions too, since those may have written some entries before they
  // stopped.
  for (const fs::directory_entry& e : fs::directory_iterator(root))
    if (e.path() != target) std::abort();  // written outside the target
  std::error_code ec;
  // The error code form does not throw, so a failed removal is not taken for a finding.
  fs::remove_all(target, ec);
  return 0;
}
