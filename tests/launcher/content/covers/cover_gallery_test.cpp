// The cover gallery's listing: which files of a game's folder are shown,
// in what order, and names that cannot reach outside the artwork folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/content/covers/cover_gallery.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"

namespace {

namespace fs = std::filesystem;
using cover_fixtures::write_bytes;

// Builds small artwork folders on disk and compares what scan_cover_images lists with the expected
// file names in order. The file helper creates entries below the temporary folder, and names
// reduces the returned paths to file names while checking their parent. The tests go from ordering
// to filtering by file type and size, then to game names that are refused and folders that can't
// be read.
class CoverGallery : public HostTempDir {
 protected:
  // The file names of the listing, checking that every path lies in folder.
  static std::vector<std::string> names(const std::vector<fs::path>& list, const std::string& folder) {
    std::vector<std::string> out;
    for (const fs::path& p : list) {
      EXPECT_EQ(p.parent_path().string(), folder);
      out.push_back(p.filename().string());
    }
    return out;
  }
  // The content is just the letter p repeated, so a listing that includes such a file judged it
  // without decoding it.
  void file(const std::string& relative, size_t size = 16) {
    fs::create_directories(fs::path(path(relative)).parent_path());
    write_bytes(path(relative), std::string(size, 'p'));
  }
};

TEST_F(CoverGallery, ListsPicturesFrontBackDiscThenTheRest) {
  // Created out of order and with mixed case, so the expected list can't come from creation order
  // and "Front.JPG" must match regardless of case.
  for (const char* name : {"back.png", "Front.JPG", "disc1.jpeg", "art.tga"}) file(std::string("art/SLUS-01234/") + name);
  EXPECT_EQ(names(scan_cover_images(path("art").c_str(), "SLUS-01234"), path("art/SLUS-01234")),
            (std::vector<std::string>{"Front.JPG", "back.png", "disc1.jpeg", "art.tga"}));
}

TEST_F(CoverGallery, LeavesOutWhatIsNotAPlainPicture) {
  const std::string game = "art/G1/";
  file(game + "front.png");
  file(game + "notes.txt");
  file(game + "cover.gif");
  file(game + ".png");
  file(game + "noext");
  file(game + "big_back.jpg");
  // truncate extends the file without writing 32 MiB of data. The limit is inclusive: 33,554,432
  // bytes is listed below and one byte more is not.
  ASSERT_EQ(::truncate(path(game + "big_back.jpg").c_str(), (32 << 20) + 1), 0);
  file(game + "limit_back.jpg");
  ASSERT_EQ(::truncate(path(game + "limit_back.jpg").c_str(), 32 << 20), 0);
  // A folder with a picture's name, which an extension check alone would let through.
  fs::create_directories(path(game + "front2.png"));
  file("elsewhere/front.png");
  // The target is a good picture, so it is being a link that keeps this entry out.
  fs::create_symlink(path("elsewhere/front.png"), path(game + "link_front.png"));
  fs::create_symlink(path("missing.png"), path(game + "dangling.png"));
  EXPECT_EQ(names(scan_cover_images(path("art").c_str(), "G1"), path("art/G1")),
            (std::vector<std::string>{"front.png", "limit_back.jpg"}));
}

TEST_F(CoverGallery, OrderKeysAndTies) {
  struct Case {
    const char* path;
    int key;
  };
  // "front" beats "back", which beats "disc", whatever their position: "discback.png" gets 1. Only
  // the file name counts, so "/front/cover.png" gets 3, as does "/a/front/", where the name is
  // empty.
  const Case cases[] = {{"/a/front_back.png", 0}, {"/a/BACKFRONT.jpg", 0}, {"/a/Back.tga", 1},
                        {"/a/DISC2.png", 2},      {"/a/discback.png", 1},  {"/a/art.png", 3},
                        {"/front/cover.png", 3},  {"/a/front/", 3},        {"", 3}};
  for (const Case& c : cases) EXPECT_EQ(cover_order_key(c.path), c.key) << c.path;

  for (const char* name : {"front_b.png", "Front_a.png", "front_A.png", "front.png", "back.png"})
    file(std::string("art/G2/") + name);
  // Equal keys fall back to byte order of the names: "F" sorts before "f", then "." before "_",
  // then "A" before "b". A comparison that ignored case would put front.png first.
  EXPECT_EQ(names(scan_cover_images(path("art").c_str(), "G2"), path("art/G2")),
            (std::vector<std::string>{"Front_a.png", "front.png", "front_A.png", "front_b.png", "back.png"}));
}

TEST_F(CoverGallery, NamesThatCouldLeaveTheFolderListNothing) {
  const std::string name64(64, 'n'), name65(65, 'n');
  // Each of these folders holds a picture, so only the name check keeps
  // them out.
  for (const std::string& name : {std::string(".x"), std::string("a/b"), name65, std::string("..")})
    file("art/" + name + "/front.png");
  // This is the picture that ".." would reach from art/.
  file("front.png");
  file("art/" + name64 + "/front.png");
  file("art/caf\xC3\xA9/front.png");
  for (const char* name : {".x", "a/b", name65.c_str(), "..", "", "caf\xC3\xA9", "a b", "/tmp"})
    EXPECT_TRUE(scan_cover_images(path("art").c_str(), name).empty()) << name;
  EXPECT_TRUE(scan_cover_images(path("art").c_str(), nullptr).empty());
  // 64 characters is the longest accepted name; the 65-character one above is refused.
  EXPECT_EQ(scan_cover_images(path("art").c_str(), name64.c_str()).size(), 1u);
}

TEST_F(CoverGallery, MissingOrUnreadableFoldersListNothing) {
  file("art/G3/front.png");
  EXPECT_TRUE(scan_cover_images(path("art").c_str(), "G4").empty());
  EXPECT_TRUE(scan_cover_images(path("nowhere").c_str(), "G3").empty());
  EXPECT_TRUE(scan_cover_images(nullptr, "G3").empty());
  EXPECT_TRUE(scan_cover_images("", "G3").empty());
  file("art/G5");  // a file where the folder would be
  EXPECT_TRUE(scan_cover_images(path("art").c_str(), "G5").empty());
  // A relative artwork folder resolves against the working folder.
  EXPECT_EQ(scan_cover_images("art/./", "G3").size(), 1u);
  // Root reads folders whatever their mode, so the check would fail there. The mode is put back
  // afterwards so that the folder can be cleaned up.
  if (::geteuid() != 0) {
    ::chmod(path("art/G3").c_str(), 0);
    EXPECT_TRUE(scan_cover_images(path("art").c_str(), "G3").empty());
    ::chmod(path("art/G3").c_str(), 0755);
  }
}

}  // namespace
