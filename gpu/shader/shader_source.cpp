// Shader sources: "#include" read in place (relative to the including file),
// "#pragma parameter" lines taken as declarations, every other line kept.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gpu/shader/shader_paths.h"
#include "gpu/shader/shader_preset_parse.h"

namespace {

// An include nested deeper than this, or one already open in the chain, is
// refused: the reading would otherwise recurse without end.
constexpr int kMaxIncludeDepth = 16;

struct OpenFiles {
  const char* resolved[kMaxIncludeDepth + 1];
  int depth;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

void pragma_parameter(ShaderPreset* preset, char* rest) {
  char* cursor = rest;
  const char* name = next_token(&cursor);
  if (!name || !*name) return;
  next_token(&cursor);  // the description, not kept
  const float initial = (float)strtod(next_token(&cursor), nullptr);
  const float minimum = (float)strtod(next_token(&cursor), nullptr);
  const float maximum = (float)strtod(next_token(&cursor), nullptr);
  ShaderParameter* p = shader_preset_parameter(preset, name);
  if (!p->set_by_preset) p->value = initial;
  p->minimum = minimum;
  p->maximum = maximum;
}

void read_file(const char* file, ShaderPreset* preset, ByteBuffer* out, OpenFiles* open) {
  bool outside = false;
  char* resolved = shader_path_inside(preset->root, file, &outside);
  bool refused = !resolved || open->depth > kMaxIncludeDepth;
  for (int i = 0; !refused && i < open->depth; ++i) refused = strcmp(open->resolved[i], resolved) == 0;
  char* text = refused ? nullptr : read_whole_file(resolved, nullptr);
  if (!text) {
    if (outside)
      fprintf(stderr, "Unable to read file '%s' (it lies outside '%s')\n", file, preset->root);
    else
      fprintf(stderr, "Unable to read file '%s'\n", file);
    free(resolved);
    return;
  }
  open->resolved[open->depth++] = resolved;
  char* cursor = text;
  while (cursor) {
    char* line = cursor;
    char* nl = strchr(line, '\n');
    if (nl) {
      *nl = 0;
      cursor = nl + 1;
    } else {
      cursor = nullptr;
    }
    while (blank(*line)) ++line;
    if (const char* rest = skip_literal_prefix(line, "#include")) {
      char* tokens = (char*)rest;
      const char* name = next_token(&tokens);
      char* included = path_beside_file(file, name);
      read_file(included, preset, out, open);
      free(included);
    } else if (const char* rest = skip_literal_prefix(line, "#pragma parameter")) {
      pragma_parameter(preset, (char*)rest);
    } else {
      byte_buffer_append(out, line, strlen(line));
      byte_buffer_append(out, "\n", 1);
    }
  }
  open->depth--;
  free(resolved);
  free(text);
}

}  // namespace

extern "C" void shader_source_read(const char* file, ShaderPreset* preset, ByteBuffer* out) {
  OpenFiles open = {};
  read_file(file, preset, out, &open);
}

extern "C" size_t shader_version_line(const char* source, size_t length) {
  // GLSL lets comments and white space come before "#version"; anything
  // else there, and the "#version" that follows is no longer the first.
  size_t at = 0;
  while (at < length) {
    const char c = source[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++at;
    } else if (c == '/' && at + 1 < length && source[at + 1] == '/') {
      const void* nl = memchr(source + at, '\n', length - at);
      at = nl ? (size_t)((const char*)nl - source) : length;
    } else if (c == '/' && at + 1 < length && source[at + 1] == '*') {
      size_t end = at + 2;
      while (end + 1 < length && !(source[end] == '*' && source[end + 1] == '/')) ++end;
      if (end + 1 >= length) return SIZE_MAX;  // the comment never ends
      at = end + 2;
    } else {
      return length - at >= 8 && strncmp(source + at, "#version", 8) == 0 ? at : SIZE_MAX;
    }
  }
  return SIZE_MAX;
}

extern "C" void shader_stage_strings(const char* source, size_t length, bool fragment, ShaderStageStrings* out) {
  static const char kVersion[] = "#version 330\n";
  static const char kVertex[] = "#define VERTEX\n#define PARAMETER_UNIFORM\n";
  static const char kFragment[] = "#define FRAGMENT\n#define PARAMETER_UNIFORM\n";
  out->text[1] = fragment ? kFragment : kVertex;
  out->length[1] = (int32_t)strlen(out->text[1]);
  const size_t version = shader_version_line(source, length);
  if (version != SIZE_MAX) {
    // The defines go after the version line; the comments before it are
    // left out, as a compiler would.
    const char* line = source + version;
    const char* nl = (const char*)memchr(line, '\n', length - version);
    const size_t first = nl ? (size_t)(nl - line) + 1 : length - version;
    out->text[0] = line;
    out->length[0] = (int32_t)first;
    out->text[2] = line + first;
    out->length[2] = (int32_t)(length - version - first);
  } else {
    out->text[0] = kVersion;
    out->length[0] = (int32_t)strlen(kVersion);
    out->text[2] = source;
    out->length[2] = (int32_t)length;
  }
}
