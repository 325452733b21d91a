// The folder check and the file: URIs the "Open folder" buttons hand to the
// desktop.
#include "launcher/content/assets/folder_uri.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/host/host_test_util.h"

namespace {

// Dot segments and doubled slashes are resolved before encoding, while a trailing slash is kept.
// Encoding works byte by byte with uppercase hex, so the two UTF-8 bytes C3 A9 become %C3%A9 and
// bytes from 0x80 up still give two digits.
TEST(FileUri, EncodesEveryByteButTheUnreservedOnes) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/a/./b/../c", "file:///a/c"},
      {"/a//b/", "file:///a/b/"},
      {"/AZaz09-._~/x", "file:///AZaz09-._~/x"},
      {"/a b/\xC3\xA9", "file:///a%20b/%C3%A9"},
      {"/%?#:@!$&'()*+,;=", "file:///%25%3F%23%3A%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {"/\x01\x7F\x80\xFF", "file:///%01%7F%80%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri_from_path(c.path), c.uri) << c.path;
}

class FolderCheck : public HostTempDir {};

TEST_F(FolderCheck, AFolderGivesItsUri) {
  const std::string folder = dir_ + "/a b/\xC3\xA9";
  std::filesystem::create_directories(folder);
  // Both strings start with old text to show that a successful check replaces the URI and clears
  // the error.
  std::string uri = "old", error = "old";
  ASSERT_TRUE(check_selected_folder(folder.c_str(), uri, error)) << error;
  EXPECT_EQ(error, "");
  // Only the start and the end are compared, since the temporary folder in between varies.
  EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
  EXPECT_EQ(uri.substr(uri.size() - std::strlen("/a%20b/%C3%A9")), "/a%20b/%C3%A9") << uri;
}

TEST_F(FolderCheck, FilesMissingPathsAndNothingAreRefused) {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // check runs.
  std::ofstream(dir_ + "/file.txt") << "x";
  std::string uri, error;
  EXPECT_FALSE(check_selected_folder((dir_ + "/file.txt").c_str(), uri, error));
  EXPECT_EQ(error, "The selected folder does not exist.");
  EXPECT_EQ(uri, "");
  EXPECT_FALSE(check_selected_folder((dir_ + "/missing").c_str(), uri, error));
  // A missing path reports the system's own error text, so the expectation is computed, not
  // spelled out.
  EXPECT_EQ(error, std::strerror(ENOENT));
  EXPECT_FALSE(check_selected_folder("", uri, error));
  EXPECT_EQ(error, "No folder selected.");
  EXPECT_FALSE(check_selected_folder(nullptr, uri, error));
  EXPECT_EQ(error, "No folder selected.");
}

}  // namespace
