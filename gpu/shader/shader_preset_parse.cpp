// The ".glslp" text: "shaders" first, then pass keys, LUTs and parameter
// values, in that order of matching.
#include "gpu/shader/shader_preset_parse.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "gpu/shader/shader_paths.h"
#include "host/base/host_log.h"
#include "runtime/file/regular_file.h"

namespace {

// Counts blocks taken through copy_text and shader_preset_calloc; freeing does not lower it.
uint64_t g_allocations = 0;

void copy_text(char** target, const char* text) {
  replace_with_copy(target, text);
  g_allocations++;
}

// A word that parse_bool_word does not accept counts as false.
bool is_true(const char* v) {
  bool b = false;
  return parse_bool_word(v, &b) && b;
}

uint8_t scale_type(const char* v) {
  if (equal_nocase(v, "source")) return SHADER_SCALE_SOURCE;
  if (equal_nocase(v, "viewport")) return SHADER_SCALE_VIEWPORT;
  if (equal_nocase(v, "absolute")) return SHADER_SCALE_ABSOLUTE;
  return SHADER_SCALE_UNSET;
}

// An unknown word gives the same border clamp that pass_defaults and add_luts start with. The
// legacy "clamp" is stored as read; shader_gl_wrap translates it when a LUT's texture is set up.
uint32_t wrap_word(const char* v) {
  if (equal_nocase(v, "repeat")) return SHADER_GL_REPEAT;
  if (equal_nocase(v, "clamp_to_edge")) return SHADER_GL_CLAMP_TO_EDGE;
  if (equal_nocase(v, "clamp")) return SHADER_GL_CLAMP;
  return SHADER_GL_CLAMP_TO_BORDER;
}

// The longest prefix that is a C floating-point number; none gives 0.
float decimal(const char* v) { return (float)strtod(v, nullptr); }

// Saturates instead of wrapping. Text that starts with no number gives 0, and strtoull accepts a
// minus sign, so "-1" turns into a huge value and ends as 0xFFFFFFFF. As a pass count, read_keys
// rejects both.
uint32_t unsigned_decimal(const char* v) {
  const unsigned long long n = strtoull(v, nullptr, 10);
  return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)n;
}

void pass_defaults(ShaderPass* p) {
  p->scale_x = p->scale_y = 1.0f;
  p->wrap_mode = SHADER_GL_CLAMP_TO_BORDER;
}

// The pass a key of the form <prefix><N> addresses (N below the count,
// digits up to the end), or null.
ShaderPass* pass_for_key(ShaderPreset* preset, const char* key, const char* prefix) {
  const char* digits = skip_literal_prefix(key, prefix);
  // At most nine digits, so that strtol cannot overflow even a 32-bit long.
  if (!digits || !*digits || strlen(digits) > 9) return nullptr;
  for (const char* d = digits; *d; ++d)
    if (*d < '0' || *d > '9') return nullptr;
  const long n = strtol(digits, nullptr, 10);
  // Keys count from 0 and records from 1: with 3 passes, "shader2" gives passes[3] and "shader3"
  // gives null.
  return n < preset->pass_count ? &preset->passes[n + 1] : nullptr;
}

// Only digits may follow the prefix, so "scale_type0" is not taken by "scale" (which leaves
// "_type0") and the tests do not depend on their sequence. A key without an axis sets both axes,
// and a later line for one axis overrides just that one.
bool pass_key(ShaderPreset* preset, const char* key, const char* v) {
  ShaderPass* p;
  if ((p = pass_for_key(preset, key, "filter_linear"))) {
    p->filter = is_true(v) ? SHADER_GL_LINEAR : SHADER_GL_NEAREST;
  } else if ((p = pass_for_key(preset, key, "scale_type"))) {
    p->scale_type_x = p->scale_type_y = scale_type(v);
  } else if ((p = pass_for_key(preset, key, "scale_type_x"))) {
    p->scale_type_x = scale_type(v);
  } else if ((p = pass_for_key(preset, key, "scale_type_y"))) {
    p->scale_type_y = scale_type(v);
  } else if ((p = pass_for_key(preset, key, "scale"))) {
    p->scale_x = p->scale_y = decimal(v);
  } else if ((p = pass_for_key(preset, key, "scale_x"))) {
    p->scale_x = decimal(v);
  } else if ((p = pass_for_key(preset, key, "scale_y"))) {
    p->scale_y = decimal(v);
  } else if ((p = pass_for_key(preset, key, "shader"))) {
    copy_text(&p->shader_path, v);
  } else if ((p = pass_for_key(preset, key, "wrap_mode"))) {
    p->wrap_mode = wrap_word(v);
  } else if ((p = pass_for_key(preset, key, "mipmap_input"))) {
    p->mipmap_input = is_true(v);
  } else if ((p = pass_for_key(preset, key, "frame_count_mod"))) {
    p->frame_count_mod = unsigned_decimal(v);
  } else if ((p = pass_for_key(preset, key, "float_framebuffer"))) {
    p->float_framebuffer = is_true(v);
  } else if ((p = pass_for_key(preset, key, "srgb_framebuffer"))) {
    p->srgb_framebuffer = is_true(v);
  } else if (!pass_for_key(preset, key, "alias")) {
    // An "alias" key of an existing pass does not get here: it is accepted but not stored, which
    // spares it the unknown key message.
    return false;
  }
  return true;
}

// Items of a ';' list, each with leading blanks skipped; empty items are
// no names.
template <typename F>
void each_item(char* value, F f) {
  // The list is cut up in place, so f receives pointers into value and must copy what it keeps.
  char* cursor = value;
  while (cursor) {
    char* item = split_at_char(&cursor, ';');
    if (item && *item) f(item);
  }
}

void add_luts(ShaderPreset* preset, char* value) {
  // tail is the link to fill next, which keeps the LUTs in the order they are named. Starting from
  // the head is right only while the list is empty; read_keys checks that before calling.
  ShaderLut** tail = &preset->luts;
  int count = 0;
  each_item(value, [&](char* name) {
    // Names past the limit are dropped without a message, so that each LUT has a slot in a pass's
    // lut array.
    if (count >= SHADER_MAX_LUTS) return;
    ShaderLut* lut = (ShaderLut*)shader_preset_calloc(1, sizeof *lut);
    copy_text(&lut->name, name);
    lut->filter = SHADER_GL_NEAREST;
    lut->wrap_mode = SHADER_GL_CLAMP_TO_BORDER;
    *tail = lut;
    tail = &lut->next;
    count++;
  });
}

bool lut_key(ShaderPreset* preset, const char* key, const char* v) {
  for (ShaderLut* lut = preset->luts; lut; lut = lut->next) {
    // With LUTs "mask" and "mask2", the key "mask2" leaves "2" after the first name, matches no
    // suffix and moves on to the second LUT. There nothing is left over, so the value becomes its
    // path.
    const char* rest = skip_literal_prefix(key, lut->name);
    if (!rest) continue;
    if (!*rest) {
      copy_text(&lut->path, v);
    } else if (strcmp(rest, "_wrap_mode") == 0) {
      lut->wrap_mode = wrap_word(v);
    } else if (strcmp(rest, "_mipmap") == 0) {
      lut->mipmap = is_true(v);
    } else if (strcmp(rest, "_linear") == 0) {
      lut->filter = is_true(v) ? SHADER_GL_LINEAR : SHADER_GL_NEAREST;
    } else {
      continue;
    }
    return true;
  }
  return false;
}

bool parameter_value(ShaderPreset* preset, const char* key, const char* v) {
  for (ShaderParameter* p = preset->parameters; p; p = p->next) {
    // Only parameters already in the list can match, so a "parameters" line must name them before
    // the lines that give their values.
    if (strcmp(p->name, key) != 0) continue;
    p->value = decimal(v);
    p->set_by_preset = true;
    return true;
  }
  return false;
}

void set_pass_count(ShaderPreset* preset, int32_t count) {
  preset->pass_count = count;
  // One record more than the count, so that pass i sits at passes[i]. Record 0 is not compiled,
  // and no preset key can address it.
  preset->passes = (ShaderPass*)shader_preset_calloc((size_t)count + 1, sizeof(ShaderPass));
  for (int32_t i = 0; i <= count; ++i) pass_defaults(&preset->passes[i]);
}

// False when the preset gives no usable pass count.
bool read_keys(ShaderPreset* preset, char* text) {
  char* cursor = text;
  int line_number = 0;
  while (cursor) {
    char* line = next_config_line(&cursor);
    // Counted before the empty-line test, so that messages give the true position in the file.
    ++line_number;
    if (!*line) continue;
    char* value = split_key_value(line);
    if (!value) {
      fprintf(stderr, "%s:%d: Expecting key=value\n", preset->path, line_number);
      continue;
    }
    if (*value == '"') {
      ++value;
      // Whatever follows the closing quote is dropped, so "2" followed by other text reads as 2.
      // Without a closing quote the value runs to the end of the line.
      if (char* end = strchr(value, '"')) *end = 0;
    }
    const char* key = line;
    // pass_key needs the pass array, which exists only once the count is known, so any other key
    // in first place ends the parse.
    if (preset->pass_count == 0) {
      if (strcmp(key, "shaders") != 0) {
        fprintf(stderr, "%s:%d: Expecting 'shaders'\n", preset->path, line_number);
        return false;
      }
      const uint32_t n = unsigned_decimal(value);
      if (n < 1 || n > SHADER_MAX_PASSES) {
        fprintf(stderr, "%s:%d: 'shaders' = '%s' is not a pass count (1 to %d)\n", preset->path, line_number, value,
                (int)SHADER_MAX_PASSES);
        return false;
      }
      set_pass_count(preset, (int32_t)n);
      continue;
    }
    if (pass_key(preset, key, value)) continue;
    // Once LUTs exist, another "textures" line falls through to the matches below, because a
    // second list would replace the head of the first.
    if (strcmp(key, "textures") == 0 && !preset->luts) {
      add_luts(preset, value);
      continue;
    }
    if (strcmp(key, "parameters") == 0) {
      each_item(value, [&](char* name) { shader_preset_parameter(preset, name); });
      continue;
    }
    if (lut_key(preset, key, value) || parameter_value(preset, key, value)) continue;
    // Reported but not fatal; the remaining lines are still read.
    fprintf(stderr, "%s:%d: Unknown key '%s'\n", preset->path, line_number, key);
  }
  if (preset->pass_count == 0) fprintf(stderr, "%s: no 'shaders' line gives the pass count\n", preset->path);
  return preset->pass_count > 0;
}

bool ends_with_glsl(const char* path) {
  const size_t n = strlen(path);
  // The length test keeps path + n - 5 inside the string. A ".glslp" path does not match, since
  // its last five bytes are "glslp".
  return n > 4 && strcmp(path + n - 5, ".glsl") == 0;
}

// A path under "assets/shaders/" is taken from the executable's folder when
// the file is there.
void base_folder_step(ShaderPreset* preset, const char* path, const char* base_dir) {
  if (base_dir && skip_literal_prefix(path, "assets/shaders/")) {
    // The two parts are joined without a separator, so base_dir must end in '/'. If the file
    // opens, this block becomes preset->path and is freed with the records.
    char* beside = (char*)shader_preset_calloc(strlen(base_dir) + strlen(path) + 1, 1);
    strcpy(beside, base_dir);
    strcat(beside, path);
    if (FILE* f = fopen(beside, "rb")) {
      fclose(f);
      preset->path = beside;
      return;
    }
    free(beside);
  }
  copy_text(&preset->path, path);
}

}  // namespace

extern "C" void* shader_preset_calloc(size_t count, size_t size) {
  // calloc may return null for a zero size, so zeros become 1 and null can only mean failure.
  void* p = calloc(count ? count : 1, size ? size : 1);
  if (!p) host_fatal("memory allocation failed");
  g_allocations++;
  return p;
}

extern "C" uint64_t shader_preset_allocations(void) { return g_allocations; }

extern "C" ShaderParameter* shader_preset_parameter(ShaderPreset* preset, const char* name) {
  // Stops either at a match or on the empty link at the end, so appending to an empty list needs
  // no special case. New entries start with every location at -1, because 0 would name a real
  // uniform.
  ShaderParameter** at = &preset->parameters;
  for (; *at; at = &(*at)->next)
    if (strcmp((*at)->name, name) == 0) return *at;
  ShaderParameter* p = (ShaderParameter*)shader_preset_calloc(1, sizeof *p);
  copy_text(&p->name, name);
  for (int32_t& loc : p->location) loc = -1;
  *at = p;
  return p;
}

extern "C" ShaderPreset* shader_preset_read(const char* path, const char* base_dir) {
  if (!path) return nullptr;
  ShaderPreset* preset = (ShaderPreset*)shader_preset_calloc(1, sizeof *preset);
  base_folder_step(preset, path, base_dir);
  // Null when the preset path does not resolve; shader_path_inside then refuses every file.
  preset->root = shader_root_for(preset->path, base_dir);
  if (ends_with_glsl(preset->path)) {
    preset->single = true;
    set_pass_count(preset, 1);
    copy_text(&preset->passes[1].shader_path, preset->path);
    return preset;
  }
  char* text = read_whole_file(preset->path, nullptr);
  if (!text) {
    // Why: a missing file, a folder, a file this user may not read.
    uint64_t size = 0;
    const RegularFileStatus why = regular_file_size(preset->path, &size);
    // Saved at once, because the printing below may change errno.
    const int err = errno;
    if (why == REGULAR_FILE_OK)
      fprintf(stderr, "Unable to read file '%s'\n", preset->path);
    else
      fprintf(stderr, "Unable to read file '%s' (%s)\n", preset->path, regular_file_status_text(why, err));
    shader_preset_release_records(preset);
    return nullptr;
  }
  // A text that does not parse has named its line.
  const bool ok = read_keys(preset, text);
  // The records hold their own copies of names and paths, so nothing points into the text any
  // more.
  free(text);
  if (!ok) {
    shader_preset_release_records(preset);
    return nullptr;
  }
  return preset;
}

extern "C" bool shader_preset_pass_source(ShaderPreset* preset, int32_t pass, ByteBuffer* out) {
  out->size = 0;
  const ShaderPass* p = &preset->passes[pass];
  if (!p->shader_path) {
    // Printed with the number used in the preset's keys: pass 1 is "shader0".
    fprintf(stderr, "shader%d attribute missing\n", pass - 1);
    return false;
  }
  // Joined to the preset's folder by plain concatenation (a lone ".glsl" is
  // its own shader path).
  char* file = preset->single ? nullptr : path_beside_file(preset->path, p->shader_path);
  shader_source_read(file ? file : p->shader_path, preset, out);
  free(file);
  // Tested before the NUL goes in, which would make an empty source look like one byte. Taking the
  // size back afterwards leaves the terminator in place but uncounted.
  const bool ok = out->size > 0;
  byte_buffer_append(out, "", 1);
  out->size--;
  if (!ok) fprintf(stderr, "Couldn't read shader in file '%s'\n", p->shader_path);
  return ok;
}

extern "C" void shader_preset_clamp_parameters(ShaderPreset* preset) {
  // With limits 0 and 2, a value of 3.5 becomes 2. A parameter whose limits were never declared
  // has both at 0, so its value becomes 0.
  for (ShaderParameter* p = preset->parameters; p; p = p->next) {
    if (p->value < p->minimum) p->value = p->minimum;
    else if (p->value > p->maximum) p->value = p->maximum;
  }
}

extern "C" ShaderPreset* shader_preset_parse(const char* path, const char* base_dir) {
  // Takes the same steps as shader_preset_load minus the GL ones, so the caller frees the result
  // with shader_preset_release_records alone.
  ShaderPreset* preset = shader_preset_read(path, base_dir);
  if (!preset) return nullptr;
  ByteBuffer source = {};
  for (int32_t i = 1; i <= preset->pass_count; ++i) {
    if (!shader_preset_pass_source(preset, i, &source)) {
      byte_buffer_free(&source);
      shader_preset_release_records(preset);
      return nullptr;
    }
  }
  byte_buffer_free(&source);
  shader_preset_clamp_parameters(preset);
  return preset;
}

extern "C" void shader_preset_release_records(ShaderPreset* preset) {
  if (!preset) return;
  // passes is still null when reading ended before a pass count was accepted. Records without a
  // shader path hold null, which free ignores.
  for (int32_t i = 0; preset->passes && i <= preset->pass_count; ++i) free(preset->passes[i].shader_path);
  free(preset->passes);
  // The head is unlinked before it is freed, so next is read while the node still exists.
  while (ShaderParameter* p = preset->parameters) {
    preset->parameters = p->next;
    free(p->name);
    free(p);
  }
  while (ShaderLut* l = preset->luts) {
    preset->luts = l->next;
    free(l->name);
    free(l->path);
    free(l);
  }
  free(preset->path);
  free(preset->root);
  free(preset);
}
