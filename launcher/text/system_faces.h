/* The system's faces for the scripts the bundled faces lack, found through
 * fontconfig and merged last into the atlas: the library loads a glyph only
 * when a text first needs it, so an unused face costs its file's bytes in
 * memory and nothing else. */
#ifndef QUILLON_LAUNCHER_TEXT_SYSTEM_FACES_H
#define QUILLON_LAUNCHER_TEXT_SYSTEM_FACES_H

#include <string>
#include <vector>

struct SystemFace {
  std::string path;
  int index = 0;  // the face within a collection
};

/* One face per script of a fixed list of scripts (Hangul, the Han letters,
 * Arabic, Hebrew, Thai, Devanagari and more), each the system's first
 * outline face that has the script's letter; faces in colour or as
 * bitmaps are left out (the atlas draws outlines). Asked once a process. */
const std::vector<SystemFace>& system_fallback_faces();
/* Merges each of them into the last font of the atlas, for every code
 * point but the colour-emoji ones. */
void merge_system_fallback_faces(float size_pixels);

#endif
