// Image textures in a hidden window's context under Xvfb, and the decoder.
#include "gpu/image/image_texture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"

namespace {

// Each test here writes a small image file or passes raw pixels to the loader, then reads the
// resulting texture or decoded bytes back and compares them with known values. The fixture gives
// each test its own hidden window and GL context, and records the paths it hands out so that they
// are deleted afterwards. Broken headers are built by hand from bytes, with the checksum function
// supplying a valid PNG chunk CRC, so that a refusal comes from the picture's size and not from a
// damaged chunk.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) {
    c ^= p[i];
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Appends the high byte first, the order PNG uses for its integers: 4097 (0x1001) becomes 00 00 10
// 01.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back((uint8_t)(x >> s));
}

// googletest runs TearDown even after a fatal failure in SetUp, which is why the window and the
// context start as null and are checked before they are destroyed.
class ImageTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test_video_init());
    window_ = gl_test_window(64, 64);
    ASSERT_NE(window_, nullptr);
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    // The process id in the prefix keeps test processes running side by side from overwriting or
    // deleting each other's files.
    dir_ = ::testing::TempDir() + "image_texture_" + std::to_string(getpid()) + "_";
  }
  void TearDown() override {
    for (const std::string& f : files_) unlink(f.c_str());
    // The context goes before the window it was created for.
    if (context_) SDL_GL_DestroyContext(context_);
    if (window_) SDL_DestroyWindow(window_);
  }
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    files_.push_back(path);
    return path;
  }
  // Rows are passed tightly packed, so the stride is w * 4 bytes. A failed write is reported with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string png(const std::string& name, const std::vector<uint8_t>& rgba, int w, int h) {
    const std::string path = dir_ + name;
    EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4));
    files_.push_back(path);
    return path;
  }
  static std::vector<uint8_t> texels(const UiTexture& t) {
    std::vector<uint8_t> out((size_t)t.width * t.height * 4);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // Keeps rows adjacent in the output vector: with an alignment of 8, the 12 bytes of a 3-pixel
    // row would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string dir_;
  std::vector<std::string> files_;
};

// The file is a signature and one header chunk with no pixel data: 8 + 4 + 4 + 13 + 4 = 33 bytes.
// A null result alone could also come from a decode that failed, so the decode counter has to stay
// still as well.
TEST_F(ImageTexture, OversizedHeaderRefusedBeforeDecoding) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  ASSERT_GE(limit, 4097);  // the texture limit alone would allow it
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put32(bytes, 13);
  // A PNG chunk's CRC covers its type and data but not its length field, so the start is noted
  // after the length: 4 + 13 = 17 bytes are summed.
  const size_t chunk = bytes.size();
  for (char c : std::string("IHDR")) bytes.push_back((uint8_t)c);
  put32(bytes, 4097);
  put32(bytes, 4096);
  // Bit depth 8 and colour type 6 (RGBA), then the compression, filter and interlace methods, each
  // 0.
  for (uint8_t b : {8, 6, 0, 0, 0}) bytes.push_back(b);
  put32(bytes, crc32(bytes.data() + chunk, bytes.size() - chunk));
  ASSERT_EQ(bytes.size(), 33u);
  const std::string path = file("huge.png", bytes);
  // Compared as a difference, so decodes started earlier in the process do not matter.
  const uint64_t before = image_decodes_started();
  const UiTexture t = load_texture(path.c_str());
  EXPECT_EQ(t.texture, 0u);
  EXPECT_EQ(t.width, 0);
  EXPECT_EQ(image_decodes_started(), before);
  EXPECT_EQ(decode_image_rgba(path.c_str(), nullptr, nullptr), nullptr);
  EXPECT_EQ(image_decodes_started(), before);
}

// An uncompressed true-colour TGA (bottom-up rows, BGR or BGRA bytes).
std::vector<uint8_t> tga(int w, int h, int bits, const uint8_t bgra[4]) {
  // The 18-byte header starts as zeros and only the image type, size and depth are filled in.
  // Width and height are stored low byte first, so 300 would be 2C 01. Each pixel takes the first
  // bits / 8 bytes of the colour, so a 24-bit file leaves the alpha byte out.
  std::vector<uint8_t> v(18, 0);
  v[2] = 2;
  v[12] = (uint8_t)w;
  v[13] = (uint8_t)(w >> 8);
  v[14] = (uint8_t)h;
  v[15] = (uint8_t)(h >> 8);
  v[16] = (uint8_t)bits;
  for (int i = 0; i < w * h; ++i) v.insert(v.end(), bgra, bgra + bits / 8);
  return v;
}

// The launcher's pictures are TGA files; they decode behind the same size
// probe as PNGs, and the keyed path takes a 24-bit one.
TEST_F(ImageTexture, TgaPicturesLoadDirectlyAndKeyed) {
  // In BGRA order this is opaque red, so the texture read back as RGBA has to start with 255, 0.
  const uint8_t red[4] = {0, 0, 255, 255};
  const UiTexture t = load_texture(file("solid.tga", tga(5, 3, 32, red)).c_str());
  ASSERT_NE(t.texture, 0u);
  EXPECT_EQ(t.width, 5);
  EXPECT_EQ(t.height, 3);
  const std::vector<uint8_t> px = texels(t);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[3], 255);
  // Each pixel equals the top-left one, so the whole picture matches the key. A 24-bit file
  // carries no alpha, so the 0 checked below can only come from the keying.
  UiTexture k = load_texture_keyed(file("solid24.tga", tga(4, 4, 24, red)).c_str(), 24);
  ASSERT_NE(k.texture, 0u);
  EXPECT_EQ(k.width, 4);
  EXPECT_EQ(texels(k)[3], 0) << "the background is keyed out";
  std::vector<uint8_t> huge = tga(1, 1, 32, red);
  huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;  // 65535 x 65535, no pixels behind it
  EXPECT_EQ(load_texture(file("huge.tga", huge).c_str()).texture, 0u);
  UiTexture copy = t;
  release_texture(&copy);
  release_texture(&k);
}

// The last pixel is one step from the key and has alpha 200, which shows both that tolerance 0
// demands an exact match and that an unkeyed pixel keeps its own alpha.
TEST_F(ImageTexture, ColourKeyTolerances) {
  // Top-left key (10, 20, 30), the key again, a near colour (+24 in one
  // channel), a farther one (+25) and a far one.
  const std::vector<uint8_t> rgba = {10, 20, 30, 255, 10, 20, 30, 255, 34, 20, 30, 255,
                                     10, 45, 30, 255, 200, 0, 0, 255, 11, 20, 30, 200};
  const std::string path = png("key.png", rgba, 3, 2);
  struct Case {
    int tolerance;
    bool keyed;  // through load_texture_keyed
    std::vector<uint8_t> alpha;
  };
  // Tolerance -1 through load_texture_file keys nothing, while -5 through load_texture_keyed acts
  // as 0 does. At 24 the limit is inclusive: 34 - 10 = 24 is keyed out, 45 - 20 = 25 stays.
  for (const Case& c : {Case{-1, false, {255, 255, 255, 255, 255, 200}}, Case{0, false, {0, 0, 255, 255, 255, 200}},
                        Case{-5, true, {0, 0, 255, 255, 255, 200}}, Case{24, true, {0, 0, 0, 255, 255, 0}}}) {
    UiTexture t = c.keyed ? load_texture_keyed(path.c_str(), c.tolerance) : load_texture_file(path.c_str(), c.tolerance);
    ASSERT_NE(t.texture, 0u) << c.tolerance;
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    const std::vector<uint8_t> got = texels(t);
    for (int i = 0; i < 6; i++) {
      EXPECT_EQ(got[i * 4 + 3], c.alpha[i]) << "tolerance " << c.tolerance << " pixel " << i;
      // Keying changes the alpha alone; the colour bytes of a transparent pixel are kept.
      EXPECT_EQ(memcmp(&got[i * 4], &rgba[i * 4], 3), 0);
    }
    GLint v = 0;
    // These queries read the texture that texels() left bound, so they have to follow that call.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
    EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
    EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
    release_texture(&t);
  }
}

TEST_F(ImageTexture, FromRgbaAndRelease) {
  const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int c = 0; c < 4; c++) {
    // c selects the bad argument: 0 passes null pixels, 1 a width of 0, 2 a height of -1; 3 is the
    // valid 2 x 1 picture.
    const UiTexture e = texture_from_rgba(c == 0 ? nullptr : px, c == 1 ? 0 : 2, c == 2 ? -1 : 1);
    if (c < 3) {
      EXPECT_EQ(e.texture, 0u) << c;
      continue;
    }
    UiTexture t = e;
    ASSERT_NE(t.texture, 0u);
    EXPECT_EQ(texels(t), std::vector<uint8_t>(px, px + 8));
    release_texture(&t);
    EXPECT_EQ(t.texture, 0u);
    EXPECT_EQ(t.width, 2);  // the size stays
    // The first release set the id to 0, so releasing again, like releasing null, must raise no GL
    // error.
    release_texture(&t);
    release_texture(nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
  EXPECT_EQ(load_texture(nullptr).texture, 0u);
  EXPECT_EQ(load_texture((dir_ + "missing.png").c_str()).texture, 0u);
  EXPECT_EQ(load_texture(file("junk.png", {1, 2, 3}).c_str()).texture, 0u);
}

TEST_F(ImageTexture, DecodeGivesRgbaBytesAndSize) {
  // Each of the 24 bytes differs, and so do width and height, so swapped channels, rows or
  // dimensions would show.
  const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const std::string path = png("decode.png", rgba, 2, 3);
  int32_t w = 0, h = 0;
  uint8_t* px = decode_image_rgba(path.c_str(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 24), rgba);
  free_image_rgba(px);
  free_image_rgba(nullptr);
  EXPECT_EQ(decode_image_rgba(nullptr, &w, &h), nullptr);
  EXPECT_EQ(decode_image_rgba("", &w, &h), nullptr);
  EXPECT_EQ(decode_image_rgba((dir_ + "missing.png").c_str(), &w, &h), nullptr);
}

TEST_F(ImageTexture, JpegsDecodeAndAnOverfullHuffmanTableIsRefused) {
  std::vector<uint8_t> rgb(16 * 8 * 3, 0x80);
  const std::string path = dir_ + "ok.jpg";
  // Recorded before the write, so the file is removed even when the ASSERT below ends the test.
  files_.push_back(path);
  ASSERT_TRUE(stbi_write_jpg(path.c_str(), 16, 8, 3, rgb.data(), 90));
  int32_t w = 0, h = 0;
  // JPEG is lossy, so only the size is compared, not the pixels.
  uint8_t* px = decode_image_rgba(path.c_str(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  free_image_rgba(px);
  UiTexture t = load_texture(path.c_str());
  EXPECT_NE(t.texture, 0u);
  release_texture(&t);

  // A table whose code counts total more than 256, before the frame header
  // (the probe reads it too), and one behind fill bytes before SOI.
  const std::vector<uint8_t> overfull = {0xff, 0xd8, 0xff, 0xc4, 0x00, 0x11, 0x00, 0x49, 0x42, 0x67, 0x43, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x11, 0x08, 0x00, 0x02, 0x00};
  // The first table's counts are 0x49 + 0x42 + 0x67 + 0x43 = 73 + 66 + 103 + 67 = 309; in this one
  // two counts of 0xff already make 510.
  const std::vector<uint8_t> filled = {0xff, 0xff, 0xd8, 0xff, 0xc4, 0x00, 0x08, 0x00, 0x00, 0xff, 0xff, 0x00};
  EXPECT_EQ(decode_image_rgba(file("overfull.jpg", overfull).c_str(), &w, &h), nullptr);
  EXPECT_EQ(decode_image_rgba(file("filled.jpg", filled).c_str(), &w, &h), nullptr);
}

}  // namespace
