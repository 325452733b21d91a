// The run loop's take of the save request word: the save job armed with the
// save-import adapters runs the provider's import for the source, or the
// save status says why it could not start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/run_loop.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// Sets up a model for each case, lets the run loop take the save request once, and compares what
// the model, the save job and a recording fake provider hold afterwards. Taking a request only
// arms the job; the test itself then starts and joins it, and only after that are the provider's
// calls complete.
int32_t one_image(void*) { return 1; }
int32_t an_image(void*, int32_t, GameImageEntry* e) {
  e->state = 1;
  e->primary = 1;
  return 1;
}
int32_t accept(void*, int32_t, const char*) { return 1; }
const char* no_error(void*) { return nullptr; }
const LauncherGameImageProvider kImages{nullptr, one_image, an_image, accept, no_error};

TEST(SaveRequest, TheSaveJobImportsThroughTheProviderOrTheStatusSaysWhy) {
  struct Case {
    const char* name;
    int32_t info_kind;
    bool provider, prepare_running;
    std::vector<std::string> calls;
    bool armed;
    std::string message;
    // Default false, so the rows that leave it out use the pending word.
    bool confirmed_review = false;  // the review's apply request instead of the word
  };
  const Case cases[] = {
      {"a path", 1, true, false, {"path 0 /saves/a.srm"}, true, ""},
      {"a file from the list", LAUNCHER_SAVE_IMPORT_LIST, true, false, {"file 0 4"}, true, ""},
      {"no provider", 1, false, false, {}, false, "The save operation could not start."},
      {"a prepare job runs", 1, true, true, {}, false, ""},
      {"a confirmed review of the list", LAUNCHER_SAVE_IMPORT_LIST, true, false, {"file 0 4"}, true, "", true},
      {"a confirmed review while a prepare job runs", LAUNCHER_SAVE_IMPORT_LIST, true, true, {}, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSaveImports imports;
    imports.info.kind = c.info_kind;
    // Differs from the model's path below, so "path 0 /saves/a.srm" shows that the import used the
    // model's path and not the provider's.
    std::strcpy(imports.info.path, "/saves/list");
    ModelPtr m = new_model();
    m->game_image_provider = &kImages;
    m->save_import_provider = c.provider ? &imports.table : nullptr;
    m->job_running = c.prepare_running;
    std::strcpy(m->save_import_path, "/saves/a.srm");
    m->save_import_file_id = 4;
    // A request arrives by one of two fields, the pending word or the review state, and each case
    // sets just one of them to 2.
    m->save_import_pending = c.confirmed_review ? 0 : 2;
    m->save_import_state = c.confirmed_review ? 2 : 0;
    RunLoopState s{};
    s.model = m.get();
    EXPECT_EQ(run_loop_take_save_request(&s), c.armed);
    // A running prepare job leaves the request in place with no message, while a missing provider
    // uses it up and sets the message.
    EXPECT_EQ(m->save_import_pending, c.prepare_running && !c.confirmed_review ? 2 : 0) << "taken unless a job holds it";
    EXPECT_EQ(m->save_import_state, c.prepare_running && c.confirmed_review ? 2 : 0);
    EXPECT_EQ(m->save_message, c.message);
    if (c.armed) {
      EXPECT_TRUE(s.save_job.start_pending);
      EXPECT_EQ(s.save_job.kind, 2);
      s.save_job.start();
      s.save_job.join();
      EXPECT_TRUE(s.save_job.succeeded);
    }
    // Calls starting with "get" are left out, so the test doesn't fix how often the provider is
    // read.
    std::vector<std::string> imports_only;
    for (const std::string& call : imports.calls)
      if (call.rfind("get", 0) != 0) imports_only.push_back(call);
    EXPECT_EQ(imports_only, c.calls);
  }
}

}  // namespace
