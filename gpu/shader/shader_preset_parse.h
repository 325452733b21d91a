/* The parse half of shader presets: the ".glslp" text, the shader sources
 * with their "#include" and "#pragma parameter" lines, and the parameter
 * clamp. No GL; messages go to stderr, one line each. */
#ifndef QUILLON_GPU_SHADER_PRESET_PARSE_H
#define QUILLON_GPU_SHADER_PRESET_PARSE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "gpu/shader/shader_preset_records.h"
#include "host/base/text_util.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the preset (or a lone ".glsl" file) into fresh records: the path
 * step (a path under "assets/shaders/" is tried under base_dir first; null
 * = unknown), the keys and values. Null, with the messages printed, when the
 * preset cannot be read or names no pass count of 1 to 20. */
ShaderPreset* shader_preset_read(const char* path, const char* base_dir);

/* The source of pass `pass` (1 .. pass_count) into `out` (emptied first,
 * NUL-terminated, the terminator not counted). False, with the message
 * printed, when the pass has no shader or its source reads as empty. */
bool shader_preset_pass_source(ShaderPreset* preset, int32_t pass, ByteBuffer* out);

/* Appends the file's source with its includes; "#pragma parameter" lines
 * declare parameters instead. A file that cannot be read (or lies outside
 * the preset's folder) prints "Unable to read file '%s'" and adds nothing. */
void shader_source_read(const char* file, ShaderPreset* preset, ByteBuffer* out);

/* Every parameter's value into its [minimum, maximum]. */
void shader_preset_clamp_parameters(ShaderPreset* preset);

/* The whole parse without GL: read, every pass's source, clamp. */
ShaderPreset* shader_preset_parse(const char* path, const char* base_dir);

/* The parameter of exactly that name, appended zero-filled when missing. */
ShaderParameter* shader_preset_parameter(ShaderPreset* preset, const char* name);

/* Where the source's "#version" line begins when only comments and white
 * space come before it; SIZE_MAX when there is none or code comes first. */
size_t shader_version_line(const char* source, size_t length);

/* The three strings one stage compiles: the source's own "#version" line
 * (or "#version 330\n"), the stage's defines, the rest after that line
 * (the comments that came before it left out). */
typedef struct ShaderStageStrings {
  const char* text[3];
  int32_t length[3];
} ShaderStageStrings;
void shader_stage_strings(const char* source, size_t length, bool fragment, ShaderStageStrings* out);

/* Frees the records (strings, lists, passes); the GL objects must be gone. */
void shader_preset_release_records(ShaderPreset* preset);

/* Heap blocks the preset code took since the start (for the steady-state
 * check: a run takes none). */
uint64_t shader_preset_allocations(void);
void* shader_preset_calloc(size_t count, size_t size);

#ifdef __cplusplus
}
#endif

#endif
