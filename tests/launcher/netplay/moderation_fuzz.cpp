// libFuzzer target: the input is a moderation.ini. Every entry read has a
// usable id and a known state, and saving and reading again gives the same
// entries, each section in its order (a label cut to 63 characters may end
// in blanks that the next read trims).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/moderation.h"

namespace {

// Writes the fuzz input as moderation.ini, loads it, checks the limits on each entry, then saves,
// loads again and compares the two lists. entries copies the list out of the moderation module, so
// the first copy survives the second load. The folder is made once per process and removed at
// exit, while the file is replaced for each input.
struct Entry {
  std::string id, label;
  int32_t state;
  bool operator==(const Entry& o) const { return id == o.id && label == o.label && state == o.state; }
};

std::vector<Entry> entries() {
  std::vector<Entry> out;
  for (int32_t i = 0; i < moderation_count(); ++i) {
    char id[MODERATION_ID_SIZE], label[MODERATION_LABEL_SIZE];
    int32_t state = 0;
    if (!moderation_entry(i, id, sizeof id, label, sizeof label, &state)) std::abort();
    // The text comes from a C string, so back() is never the NUL that strchr would also match.
    std::string l = label;
    while (!l.empty() && std::strchr(" \t\r\n", l.back())) l.pop_back();
    out.push_back({id, l, state});
  }
  return out;
}

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/list").c_str(), "wb")) {
    std::fputs("# c\n[ignored]\n  a1 = Ann \n[blocked]\nb2=Bob\n[other]\nc = C\n", f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  static std::string dir = [] {
    char tmpl[] = "/tmp/launcher_moderation_fuzz.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl);
  }();
  // Registered after dir is built, so at exit the handler runs before dir is destroyed and can
  // still use it.
  static bool cleaned = (std::atexit([] {
                           std::remove((dir + "/moderation.ini").c_str());
                           rmdir(dir.c_str());
                         }),
                         true);
  (void)cleaned;
  const std::string path = dir + "/moderation.ini";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  moderation_load(dir.c_str());
  std::vector<Entry> first = entries();
  if (first.size() > MODERATION_MAX_ENTRIES) std::abort();
  for (const Entry& e : first) {
    if (e.id.empty() || e.id.size() > 39 || e.label.size() > 63) std::abort();
    if (e.state != MODERATION_IGNORED && e.state != MODERATION_BLOCKED) std::abort();
  }
  if (moderation_save() != 0) std::abort();
  moderation_load(dir.c_str());
  // Saving writes the ignored section before the blocked one, so a blocked a followed by an
  // ignored b reads back as b, a. The partition must be stable, since order within a section is
  // kept.
  std::stable_partition(first.begin(), first.end(), [](const Entry& e) { return e.state == MODERATION_IGNORED; });
  if (!(entries() == first)) std::abort();
  std::remove(path.c_str());
  return 0;
}
