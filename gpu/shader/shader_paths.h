/* Which files a shader preset may read. A preset names its shaders,
 * includes and look-up images by relative paths ("../" is how presets share
 * sources), so each resolved file must lie inside the preset's root: the
 * program's "assets/shaders" folder when the preset is inside it (presets
 * there share sources across its subfolders), else the folder of the preset
 * file the user chose. Symbolic links are followed before the check. */
#ifndef QUILLON_GPU_SHADER_PATHS_H
#define QUILLON_GPU_SHADER_PATHS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The root for the preset file (heap, no trailing '/'), or null when the
 * preset does not resolve. base_dir: the executable's folder or null. */
char* shader_root_for(const char* preset_path, const char* base_dir);

/* The resolved path (heap) when it names an existing file inside the root;
 * null otherwise, with *outside set when it exists but lies elsewhere. */
char* shader_path_inside(const char* root, const char* path, bool* outside);

#ifdef __cplusplus
}
#endif

#endif
