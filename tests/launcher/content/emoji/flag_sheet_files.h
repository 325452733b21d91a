// Flag sheets the tests draw and write as PNG (grey, RGB or RGBA) into a
// folder of their own.
#pragma once

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Rgba = std::array<uint8_t, 4>;

struct FlagSheetImage {
  int width, height;
  std::vector<uint8_t> rgba;  // straight RGBA, all zero at first
  FlagSheetImage(int w, int h) : width(w), height(h), rgba((size_t)w * h * 4) {}
  int cell_w() const { return width / 26; }
  int cell_h() const { return height / 26; }
  void set(int x, int y, Rgba v) {
    for (int k = 0; k < 4; ++k) rgba[((size_t)y * width + x) * 4 + k] = v[k];
  }
  // Fills the cell of region code "first second" (upper-case letters).
  void fill_cell(char first, char second, Rgba v) {
    const int x0 = (second - 'A') * cell_w(), y0 = (first - 'A') * cell_h();
    for (int y = y0; y < y0 + cell_h(); ++y)
      for (int x = x0; x < x0 + cell_w(); ++x) set(x, y, v);
  }
  // Writes the picture with 1 (grey), 3 (RGB) or 4 (RGBA) channels.
  bool write_png(const std::string& path, int channels = 4) const {
    std::vector<uint8_t> out((size_t)width * height * channels);
    for (size_t i = 0; i < (size_t)width * height; ++i)
      for (int k = 0; k < channels; ++k) out[i * channels + k] = rgba[i * 4 + k];
    return stbi_write_png(path.c_str(), width, height, channels, out.data(), width * channels) != 0;
  }
  bool write_jpg(const std::string& path) const {
    return stbi_write_jpg(path.c_str(), width, height, 4, rgba.data(), 95) != 0;
  }
};

// A folder made for one test binary, removed at its exit.
inline const std::string& sheet_dir() {
  static std::string dir;
  if (dir.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillon_flags_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  }
  return dir;
}

inline std::string sheet_path(const std::string& name) { return sheet_dir() + "/" + name; }

inline void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
