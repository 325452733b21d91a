// A curl that never ends: the run kills it after about 30 seconds and
// reports a failed download, with no temporary file left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "launcher/content/covers/cover_fetch.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

using namespace cover_fixtures;

// Runs a whole cover fetch against a fake curl that writes part of a picture and then sleeps for
// 90 seconds, so the run can end only by killing it. PATH is pointed at the fake for the fetch and
// put back before the checks. The elapsed time is then held against both bounds.
class CoverCurlKill : public HostTempDir {};

TEST_F(CoverCurlKill, ASleepingCurlIsKilledAndTheRunReportsAFailure) {
  const std::string bin = path("bin");
  install_fake_curl(bin, fake_curl_script(FakeCurl::Sleep));
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "";
  setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  std::filesystem::create_directory(path("game"));
  const std::string destination = path("game/launcher-cover.jpg");
  const char* serials[] = {"SLUS-01234"};

  const auto start = std::chrono::steady_clock::now();
  const int32_t code =
      fetch_cover("https://covers.example/{serial}.jpg", serials, 1, destination.c_str(), nullptr, nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(code, COVER_FETCH_FAILED);
  // The fake would sleep 90 seconds, so ending below 60 proves a kill, and reaching 29.5 proves it
  // wasn't cut short.
  EXPECT_GE(seconds, 29.5);
  EXPECT_LT(seconds, 60.0);
  EXPECT_FALSE(exists(destination));
  EXPECT_TRUE(leftovers(path("game")).empty());
}

}  // namespace
