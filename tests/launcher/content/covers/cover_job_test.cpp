// The background cover job: one run at a time, a refused second start that
// leaves the first alone, and a finished run reported once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/content/covers/cover_fetch.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

using namespace cover_fixtures;

// A download that waits for the test's go, then copies its picture (or
// answers 404 without one).
struct HeldDownload {
  // Guards the two flags and urls, which the job's thread and the test both touch. picture is set
  // before the start and only read afterwards, so the tests don't lock for it.
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, released = false;
  std::string picture;
  std::vector<std::string> urls;

  // Passed to cover_fetch_start as its download function, with the HeldDownload as user. It runs
  // on the job's thread, so the object has to outlive the run.
  static int32_t fetch(void* user, const char* url, const char* output_path) {
    HeldDownload& d = *static_cast<HeldDownload*>(user);
    std::unique_lock<std::mutex> l(d.lock);
    d.urls.push_back(url);
    d.entered = true;
    d.changed.notify_all();
    // The wait lets go of the lock, so release can take it. If released is already set, the
    // predicate holds and the call goes straight on, which is how the later tests get an instant
    // 404.
    d.changed.wait(l, [&] { return d.released; });
    if (d.picture.empty()) return COVER_DOWNLOAD_NOT_FOUND;
    write_bytes(output_path, d.picture);
    return COVER_DOWNLOAD_OK;
  }
  void wait_entered() {
    std::unique_lock<std::mutex> l(lock);
    // The time limit turns a job that never starts its download into a failed test and not a hang.
    ASSERT_TRUE(changed.wait_for(l, std::chrono::seconds(10), [&] { return entered; }));
  }
  void release() {
    std::lock_guard<std::mutex> l(lock);
    released = true;
    changed.notify_all();
  }
};

// Polls until the run is no longer running (bounded).
int32_t wait_finished(char* serial) {
  // On timeout the code returned is still COVER_FETCH_RUNNING, so the caller's comparison fails.
  // serial is filled by the last poll and may be null.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int32_t code;
  while ((code = cover_fetch_poll(serial)) == COVER_FETCH_RUNNING && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return code;
}

class CoverJob : public HostTempDir {};

TEST_F(CoverJob, ASecondStartIsRefusedAndTheRunIsReportedOnce) {
  HeldDownload held;
  ASSERT_TRUE(write_png(path("fixture.png"), 64, 64));
  held.picture = read_bytes(path("fixture.png"));
  const std::string destination = path("launcher-cover.jpg");
  // The first entry is written in another form, so the result also shows normalization. The others
  // are there to prove that nothing more is tried after a success.
  const char* serials[] = {"slus_012.34", "SLUS01234", "bad", "SCES-00005", "SCES-00006", "SCES-00007", "SCES-00008"};

  ASSERT_EQ(cover_fetch_start("https://a.example/{serial}.jpg", serials, 7, destination.c_str(), HeldDownload::fetch,
                              &held),
            1);
  // Makes sure the run is inside its download, so the next checks see a running job and not one
  // that has yet to begin or is already over.
  held.wait_entered();
  char serial[16] = "stale";
  EXPECT_EQ(cover_fetch_poll(serial), COVER_FETCH_RUNNING);
  // While the run lasts no serial is reported, and the old text in the buffer is cleared.
  EXPECT_STREQ(serial, "");
  EXPECT_EQ(cover_fetch_take_done(), 0);

  // Refused while running, and it changes nothing of the running record.
  HeldDownload other;
  // Everything about this second request differs from the first, so any trace of it in the URLs,
  // the serial or the files would show.
  const char* other_serials[] = {"SLPS-99999"};
  EXPECT_EQ(cover_fetch_start("https://b.example/{serial}.png", other_serials, 1, path("other.jpg").c_str(),
                              HeldDownload::fetch, &other),
            0);
  EXPECT_EQ(cover_fetch_poll(nullptr), COVER_FETCH_RUNNING);

  held.release();
  EXPECT_EQ(wait_finished(serial), COVER_FETCH_SAVED);
  EXPECT_STREQ(serial, "SLUS-01234");
  // Read without the lock, which is fine once the run has finished and no longer calls fetch.
  EXPECT_EQ(held.urls, std::vector<std::string>{"https://a.example/SLUS-01234.jpg"});
  EXPECT_TRUE(other.urls.empty());
  EXPECT_EQ(read_bytes(destination), held.picture);
  EXPECT_FALSE(exists(path("other.jpg")));

  // Taking the finished run works once, whereas polling leaves the result in place.
  EXPECT_EQ(cover_fetch_take_done(), 1);
  EXPECT_EQ(cover_fetch_take_done(), 0);
  EXPECT_EQ(cover_fetch_poll(serial), COVER_FETCH_SAVED);  // the result stays until the next start
  EXPECT_STREQ(serial, "SLUS-01234");
}

TEST_F(CoverJob, TheRunSeesAtMostFourDistinctSerials) {
  HeldDownload held;
  held.release();  // answers 404 at once
  // The second entry is the first in another form, and null and "x" aren't serials. None of them
  // uses up one of the four places, so SLUS-00004 still gets in and SLUS-00005 is the one dropped.
  const char* serials[] = {"SLUS-00001", "slus00001", nullptr, "SLUS-00002", "x", "SLUS-00003", "SLUS-00004",
                           "SLUS-00005"};
  ASSERT_EQ(cover_fetch_start("https://a.example/{serial}", serials, 8, path("c.jpg").c_str(), HeldDownload::fetch,
                              &held),
            1);
  EXPECT_EQ(wait_finished(nullptr), COVER_FETCH_NOT_FOUND);
  EXPECT_EQ(cover_fetch_take_done(), 1);
  // A 404 moves the run on to the next serial, in the order given.
  const std::vector<std::string> expected = {"https://a.example/SLUS-00001", "https://a.example/SLUS-00002",
                                             "https://a.example/SLUS-00003", "https://a.example/SLUS-00004"};
  EXPECT_EQ(held.urls, expected);
}

TEST_F(CoverJob, StartRefusalsAndRunsWithoutUsableInput) {
  HeldDownload held;
  held.release();
  const char* serials[] = {"SLUS-00001"};
  // A missing, empty or overlong destination is refused by the start itself, so no run begins and
  // there is nothing to poll.
  const std::string too_long(1025, 'd');
  EXPECT_EQ(cover_fetch_start("https://a.example/{serial}", serials, 1, nullptr, HeldDownload::fetch, &held), 0);
  EXPECT_EQ(cover_fetch_start("https://a.example/{serial}", serials, 1, "", HeldDownload::fetch, &held), 0);
  EXPECT_EQ(cover_fetch_start("https://a.example/{serial}", serials, 1, too_long.c_str(), HeldDownload::fetch, &held),
            0);

  // A template of 400 characters is dropped, so the run reports no template.
  const std::string long_template = "https://a.example/{serial}" + std::string(400 - 26, 'x');
  struct Case {
    const char* url_template;
    const char* const* serials;
    int32_t count;
    int32_t code;
  };
  const char* unusable[] = {"--", nullptr};
  // Unlike a bad destination, a bad template or serial list doesn't refuse the start: it returns 1
  // and the run ends with the reason as its code.
  const Case cases[] = {{long_template.c_str(), serials, 1, COVER_FETCH_NO_TEMPLATE},
                        {nullptr, serials, 1, COVER_FETCH_NO_TEMPLATE},
                        {"https://a.example/{serial}", unusable, 2, COVER_FETCH_NO_SERIAL},
                        {"https://a.example/{serial}", nullptr, 3, COVER_FETCH_NO_SERIAL}};
  for (const Case& c : cases) {
    ASSERT_EQ(cover_fetch_start(c.url_template, c.serials, c.count, path("c.jpg").c_str(), HeldDownload::fetch, &held),
              1);
    EXPECT_EQ(wait_finished(nullptr), c.code);
    // Takes each finished run before the next start, so every row must report its own end.
    EXPECT_EQ(cover_fetch_take_done(), 1);
  }
  // None of these runs got as far as a download.
  EXPECT_TRUE(held.urls.empty());
}

}  // namespace
