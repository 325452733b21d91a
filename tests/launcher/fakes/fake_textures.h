// A texture loader for headless draws: a PNG file's IHDR size becomes the
// texture's size (no pixels are decoded, no GL is touched), each load gets
// a new id, and loads and releases are counted by path and id.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "launcher/frame/cover_gallery.h"

struct FakeTextures {
  std::map<std::string, int> loads;  // by path
  std::set<uint32_t> live;
  int released = 0;
  uint32_t next_id = 100;

  static FakeTextures& get() {
    static FakeTextures f;
    return f;
  }
  static void install() {
    get() = FakeTextures{};
    static const CoverTextureOps ops{load, release};
    cover_textures_set_ops(&ops);
  }
  static void uninstall() { cover_textures_set_ops(nullptr); }
  int load_count() const {
    int n = 0;
    for (const auto& l : loads) n += l.second;
    return n;
  }

  static UiTexture load(const char* path) {
    FakeTextures& f = get();
    ++f.loads[path ? path : ""];
    std::ifstream in(path ? path : "", std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[12] != 'I') return UiTexture{};
    auto be32 = [&](int at) { return (int32_t)((uint32_t)h[at] << 24 | (uint32_t)h[at + 1] << 16 | (uint32_t)h[at + 2] << 8 | h[at + 3]); };
    const UiTexture t{f.next_id++, be32(16), be32(20)};
    f.live.insert(t.texture);
    return t;
  }
  static void release(UiTexture* t) {
    FakeTextures& f = get();
    f.live.erase(t->texture);
    ++f.released;
    t->texture = 0;
  }
};
