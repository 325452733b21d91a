// One cover run over an injected download function that answers from a
// table, writing what a server would have sent into the output path.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "launcher/content/covers/cover_fetch.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

using namespace cover_fixtures;

// Drives fetch_cover with FakeServer::fetch as its download function, so no network is needed. The
// user pointer carries the FakeServer, which records each URL asked for and writes the chosen body
// where the run expects its download. CoverRun prepares the bytes of a new and an old picture and
// a separate game folder. The tests then compare the result code, the URLs in order, the serial
// handed back and the bytes at the destination, and look for temporary files left beside it.
const char* const kTemplate = "https://covers.example/{serial}/front.jpg";

// Must spell the same address as kTemplate, with the serial in its normal form such as SLUS-00001.
// If the two drift apart, the lookups in FakeServer miss and the planned answers turn into 404.
std::string url_of(const std::string& serial) { return "https://covers.example/" + serial + "/front.jpg"; }

// The result and the body are independent, so a row can report success with a web page or failure
// with half a file.
struct Answer {
  int32_t result;
  std::string body;  // written to the output path when not empty
};

// Passed to the run as a raw pointer, so it must outlive the fetch_cover call. Use a new one for
// each run, since asked keeps growing.
struct FakeServer {
  std::map<std::string, Answer> answers;  // by URL; others answer 404
  std::vector<std::string> asked;

  static int32_t fetch(void* user, const char* url, const char* output_path) {
    FakeServer& s = *static_cast<FakeServer*>(user);
    s.asked.push_back(url);
    const auto it = s.answers.find(url);
    // The 404 answer has a body too, so even a missing cover leaves bytes in the output file for
    // the run to clear away.
    const Answer a = it == s.answers.end() ? Answer{COVER_DOWNLOAD_NOT_FOUND, "<html>404</html>"} : it->second;
    // An empty body leaves the output path untouched, as when a download fails before writing
    // anything.
    if (!a.body.empty()) write_bytes(output_path, a.body);
    return a.result;
  }
};

class CoverRun : public HostTempDir {
 protected:
  void SetUp() override {
    // The base class goes first because path() needs its folder.
    HostTempDir::SetUp();
    ASSERT_TRUE(write_png(path("fixture.png"), 64, 64));
    picture_ = read_bytes(path("fixture.png"));
    // A different size from the 64 x 64 fixture gives different bytes, so a comparison tells which
    // of the two pictures is in place.
    ASSERT_TRUE(write_png(path("old.png"), 96, 96));
    old_picture_ = read_bytes(path("old.png"));
    // The fixtures stay outside this folder, so leftovers() looks only where the run writes.
    std::filesystem::create_directory(path("game"));
    destination_ = path("game/launcher-cover.jpg");
  }

  // The destination is absent or a complete picture, and nothing temporary
  // stays beside it.
  void expect_clean_folder() {
    EXPECT_TRUE(leftovers(path("game")).empty());
    if (exists(destination_)) {
      EXPECT_EQ(probe_cover_picture(destination_.c_str(), nullptr, nullptr), 1);
    }
  }

  std::string picture_, old_picture_, destination_;
};

// The first real picture ends the run, and so does a missing curl. Otherwise the run goes on
// through the list and reports the most telling result: a download that was no picture outranks a
// failure, and a failure outranks both a 404 and a missing curl.
TEST_F(CoverRun, Sequences) {
  const std::string page = "<html>Cover not available</html>";
  // At 4096 bytes this passes the 1024-byte size floor, so it must be refused for its content. The
  // short page above is already too small.
  const std::string big_page(4096, 'x');
  struct Case {
    const char* name;
    std::vector<const char*> serials;
    std::map<std::string, Answer> answers;
    int32_t code;
    std::vector<std::string> asked;
    const char* saved_serial;  // "" when none
  };
  const std::string a = url_of("SLUS-00001"), b = url_of("SLUS-00002"), c = url_of("SLUS-00003");
  // Serials are brought to four letters, a dash and five digits before use: slus_000.02 becomes
  // SLUS-00002 and is asked for as b. Three spellings of one serial therefore cause one request.
  // Null entries and serials with too few or too many digits cause none, and a list with nothing
  // else gives COVER_FETCH_NO_SERIAL.
  const Case cases[] = {
      {"404 then a picture", {"SLUS-00001", "slus_000.02"}, {{b, {COVER_DOWNLOAD_OK, picture_}}},
       COVER_FETCH_SAVED, {a, b}, "SLUS-00002"},
      {"a small page", {"SLUS-00001"}, {{a, {COVER_DOWNLOAD_OK, page}}}, COVER_FETCH_NOT_A_PICTURE, {a}, ""},
      {"a large page, then 404", {"SLUS-00001", "SLUS-00002"}, {{a, {COVER_DOWNLOAD_OK, big_page}}},
       COVER_FETCH_NOT_A_PICTURE, {a, b}, ""},
      {"a bad download, then a picture", {"SLUS-00001", "SLUS-00002"},
       {{a, {COVER_DOWNLOAD_OK, page}}, {b, {COVER_DOWNLOAD_OK, picture_}}}, COVER_FETCH_SAVED, {a, b}, "SLUS-00002"},
      {"every answer 404", {"SLUS-00001", "SLUS-00002", "SLUS-00003"}, {}, COVER_FETCH_NOT_FOUND, {a, b, c}, ""},
      {"a failure, then 404", {"SLUS-00001", "SLUS-00002"}, {{a, {COVER_DOWNLOAD_FAILED, "half"}}},
       COVER_FETCH_FAILED, {a, b}, ""},
      {"an unknown result counts as a failure", {"SLUS-00001"}, {{a, {42, ""}}}, COVER_FETCH_FAILED, {a}, ""},
      {"a bad download outranks a failure", {"SLUS-00001", "SLUS-00002"},
       {{a, {COVER_DOWNLOAD_FAILED, ""}}, {b, {COVER_DOWNLOAD_OK, page}}}, COVER_FETCH_NOT_A_PICTURE, {a, b}, ""},
      {"curl missing stops the run", {"SLUS-00001", "SLUS-00002"}, {{a, {COVER_DOWNLOAD_NO_CURL, ""}}},
       COVER_FETCH_NO_CURL, {a}, ""},
      {"a failure outranks curl missing", {"SLUS-00001", "SLUS-00002"},
       {{a, {COVER_DOWNLOAD_FAILED, ""}}, {b, {COVER_DOWNLOAD_NO_CURL, ""}}}, COVER_FETCH_FAILED, {a, b}, ""},
      {"one serial in three forms", {"slus_000.01", "SLUS00001", "SLUS-00001"}, {}, COVER_FETCH_NOT_FOUND, {a}, ""},
      {"unusable serials are skipped", {nullptr, "SLUS-1", "SLUS-000001", "SLUS-00003"},
       {{c, {COVER_DOWNLOAD_OK, picture_}}}, COVER_FETCH_SAVED, {c}, "SLUS-00003"},
      {"no usable serial", {"SLUS-0001", "--", nullptr}, {}, COVER_FETCH_NO_SERIAL, {}, ""},
  };
  for (const Case& k : cases) {
    // A picture saved by an earlier row would otherwise make the check for an absent file fail.
    std::filesystem::remove(destination_);
    FakeServer server{k.answers, {}};
    // The old text shows that the run clears the serial when nothing is saved.
    char serial[16] = "stale";
    const int32_t code = fetch_cover(kTemplate, k.serials.data(), (int32_t)k.serials.size(), destination_.c_str(),
                                     FakeServer::fetch, &server, serial);
    EXPECT_EQ(code, k.code) << k.name;
    // Compares the whole list, so an extra, repeated or reordered request fails as well as a
    // missing one.
    EXPECT_EQ(server.asked, k.asked) << k.name;
    EXPECT_STREQ(serial, k.saved_serial) << k.name;
    if (code == COVER_FETCH_SAVED)
      EXPECT_EQ(read_bytes(destination_), picture_) << k.name;
    else
      EXPECT_FALSE(exists(destination_)) << k.name;
    expect_clean_folder();
  }
}

TEST_F(CoverRun, AFailedRunLeavesTheOldCoverAsItWas) {
  const char* serials[] = {"SLUS-00001", "SLUS-00002"};
  // Both serials get the same answer, so no attempt can succeed. The failed download leaves 2048
  // bytes, enough to pass the size floor, so the run must go by its result.
  for (const Answer& answer :
       {Answer{COVER_DOWNLOAD_OK, "<html>oops</html>"}, Answer{COVER_DOWNLOAD_FAILED, std::string(2048, 'p')}}) {
    write_bytes(destination_, old_picture_);
    FakeServer server{{{url_of("SLUS-00001"), answer}, {url_of("SLUS-00002"), answer}}, {}};
    fetch_cover(kTemplate, serials, 2, destination_.c_str(), FakeServer::fetch, &server, nullptr);
    // Stricter than expect_clean_folder, which accepts any complete picture at the destination.
    EXPECT_EQ(read_bytes(destination_), old_picture_);
    expect_clean_folder();
  }
  // A saved cover replaces the old one; a stale temporary file goes first.
  write_bytes(destination_ + ".part", "stale");
  FakeServer server{{{url_of("SLUS-00001"), {COVER_DOWNLOAD_OK, picture_}}}, {}};
  EXPECT_EQ(fetch_cover(kTemplate, serials, 2, destination_.c_str(), FakeServer::fetch, &server, nullptr),
            COVER_FETCH_SAVED);
  EXPECT_EQ(read_bytes(destination_), picture_);
  expect_clean_folder();
}

// Arguments are checked in a fixed order, destination, then template, then serials. The row with a
// bad template and an empty destination pins the first step of that order.
TEST_F(CoverRun, RefusalsBeforeAnyDownload) {
  const char* serials[] = {"SLUS-00001"};
  const std::string too_long = path(std::string(1030, 'd'));
  struct Case {
    const char* name;
    const char* url_template;
    const char* const* serials;
    int32_t count;
    const char* destination;
    int32_t code;
  };
  const Case cases[] = {
      {"no destination", kTemplate, serials, 1, nullptr, COVER_FETCH_UNSAVABLE},
      {"empty destination", kTemplate, serials, 1, "", COVER_FETCH_UNSAVABLE},
      {"destination too long", kTemplate, serials, 1, too_long.c_str(), COVER_FETCH_UNSAVABLE},
      {"no template", nullptr, serials, 1, destination_.c_str(), COVER_FETCH_NO_TEMPLATE},
      {"template with a query", "https://c.example/{serial}?x", serials, 1, destination_.c_str(),
       COVER_FETCH_NO_TEMPLATE},
      {"destination before template", "bad", serials, 1, "", COVER_FETCH_UNSAVABLE},
      {"no serial list", kTemplate, nullptr, 1, destination_.c_str(), COVER_FETCH_NO_SERIAL},
      {"count 0", kTemplate, serials, 0, destination_.c_str(), COVER_FETCH_NO_SERIAL},
      {"negative count", kTemplate, serials, -1, destination_.c_str(), COVER_FETCH_NO_SERIAL},
  };
  for (const Case& c : cases) {
    // It has no answers to give; what matters is that asked stays empty, which proves that the
    // refusal came before any request.
    FakeServer server;
    char serial[16] = "stale";
    EXPECT_EQ(fetch_cover(c.url_template, c.serials, c.count, c.destination, FakeServer::fetch, &server, serial),
              c.code)
        << c.name;
    EXPECT_TRUE(server.asked.empty()) << c.name;
    EXPECT_STREQ(serial, "") << c.name;
  }
}

TEST_F(CoverRun, ADestinationThatCannotBeReplacedIsReported) {
  // A folder in the cover's place: the picture cannot be moved there, and
  // the folder is not deleted to make room.
  std::filesystem::create_directories(destination_ + "/inside");
  const char* serials[] = {"SLUS-00001"};
  // The download itself succeeds, so putting the picture in place is the one step left that can
  // fail.
  FakeServer server{{{url_of("SLUS-00001"), {COVER_DOWNLOAD_OK, picture_}}}, {}};
  char serial[16] = "stale";
  EXPECT_EQ(fetch_cover(kTemplate, serials, 1, destination_.c_str(), FakeServer::fetch, &server, serial),
            COVER_FETCH_UNSAVABLE);
  // The serial is reported only for a saved cover, not for a picture that was downloaded and then
  // lost.
  EXPECT_STREQ(serial, "");
  EXPECT_TRUE(std::filesystem::is_directory(destination_ + "/inside"));
  EXPECT_TRUE(leftovers(path("game")).empty());

  std::filesystem::remove_all(destination_);
  // An ordinary remove call deletes an empty folder but fails on a full one, so the first half of
  // the test could not show that the folder is left alone.
  std::filesystem::create_directory(destination_);  // empty: still not removed
  EXPECT_EQ(fetch_cover(kTemplate, serials, 1, destination_.c_str(), FakeServer::fetch, &server, nullptr),
            COVER_FETCH_UNSAVABLE);
  EXPECT_TRUE(std::filesystem::is_directory(destination_));
  EXPECT_TRUE(leftovers(path("game")).empty());
}

}  // namespace
