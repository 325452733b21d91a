// File digests across the 64 KiB block boundary, their failures, and the
// quoting of state-file values.
#include "modcore/archive/digest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "modcore/archive/manifest_lexer.h"

namespace {

namespace fs = std::filesystem;

TEST(FileSha256, DigestsAndFailures) {
  char tmpl[] = "/tmp/quillon_digest_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  struct Case {
    size_t size;
    const char* digest;  // of that many 'q' bytes (coreutils' sha256sum)
  };
  // 65,536 bytes fill one block exactly and leave nothing after it, while 65,537 leave a single
  // byte for a second block.
  const Case cases[] = {
      {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {65536, "418c410ad17dc40fb50368fd499548644db7111b2de7e68ad52fb5adbc72940c"},
      {65537, "e276f1984103ca56c71366af45e8da8c7ffbb883ad60b99a8f0e08022ebd2293"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / ("f" + std::to_string(c.size));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is hashed below.
    std::ofstream(file, std::ios::binary) << std::string(c.size, 'q');
    std::string out, error;
    EXPECT_TRUE(modcore::file_sha256_hex(file, out, &error)) << error;
    EXPECT_EQ(out, c.digest) << c.size;
  }
  std::string out = "untouched", error;
  EXPECT_FALSE(modcore::file_sha256_hex(dir / "missing", out, &error));
  EXPECT_EQ(error, "Cannot read original image or resource");
  EXPECT_FALSE(modcore::file_sha256_hex(dir, out, &error));  // a folder opens, then cannot be read
  EXPECT_EQ(error, "Original image or resource read failed");
  EXPECT_EQ(out, "untouched");
  // A null error pointer is allowed: the call still fails, just without a text.
  EXPECT_FALSE(modcore::file_sha256_hex(dir / "missing", out, nullptr));
  fs::remove_all(dir);
}

TEST(TomlQuote, EscapesAndReadsBack) {
  struct Case {
    std::string text, quoted;
  };
  const Case cases[] = {
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nnext", "\"line\\nnext\""},
      {"", "\"\""},
      {"\t\r", "\"\\t\\r\""},
      {std::string("\x01\x7F\xC3\xA9\0z", 6), "\"\\u0001\\u007F\xC3\xA9\\u0000z\""},
  };
  for (const Case& c : cases) {
    const std::string q = modcore::toml_quote(c.text);
    EXPECT_EQ(q, c.quoted);
    std::string back;
    // The lexer must undo the quoting exactly, or a saved value would change when it is read
    // again.
    EXPECT_TRUE(modcore::lexer::read_quoted(q, back)) << q;
    EXPECT_EQ(back, c.text);
  }
}

}  // namespace
