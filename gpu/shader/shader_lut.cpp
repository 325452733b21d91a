#include "gpu/shader/shader_lut.h"

#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>

#include "gpu/presenter/gl_objects.h"
#include "gpu/image/image_decode.h"
#include "gpu/shader/shader_paths.h"
#include "host/base/text_util.h"

namespace {

// Grey and grey+alpha images: a core context has no luminance formats, so
// they are uploaded as red (and green) and swizzled back to grey.
void upload(int width, int height, int channels, const unsigned char* pixels) {
  static const GLint kGrey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
  static const GLint kGreyAlpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
  GLenum format = GL_RGBA;
  if (channels == 3) format = GL_RGB;
  if (channels == 2) format = GL_RG;
  if (channels == 1) format = GL_RED;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (channels == 1) glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kGrey);
  if (channels == 2) glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kGreyAlpha);
}

// The image beside the preset; false when it cannot be had.
bool load_image(const ShaderPreset* preset, const char* file) {
  bool outside = false;
  char* resolved = shader_path_inside(preset->root, file, &outside);
  int32_t width = 0, height = 0, channels = 0;
  // Through the guarded decoder: a LUT is a file from outside.
  uint8_t* pixels = resolved ? decode_image_native(resolved, preset->max_texture_size, &width, &height, &channels)
                             : nullptr;
  free(resolved);
  const bool fits = pixels && channels >= 1 && channels <= 4;
  if (fits) upload(width, height, channels, pixels);
  free_image_rgba(pixels);
  if (!fits) {
    if (outside)
      fprintf(stderr, "Unable to read PNG '%s' (it lies outside '%s')\n", file, preset->root);
    else
      fprintf(stderr, "Unable to read PNG '%s'\n", file);
  }
  return fits;
}

}  // namespace

extern "C" uint32_t shader_gl_wrap(uint32_t wrap_mode) {
  return wrap_mode == SHADER_GL_CLAMP ? GL_CLAMP_TO_EDGE : wrap_mode;
}

extern "C" void shader_lut_load(const ShaderPreset* preset, ShaderLut* lut) {
  lut->texture = gpu_gl_new(GPU_GL_TEXTURE);
  glBindTexture(GL_TEXTURE_2D, lut->texture);
  const GLint wrap = (GLint)shader_gl_wrap(lut->wrap_mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)lut->filter);
  GLint min = (GLint)lut->filter;
  if (lut->mipmap) min = lut->filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  if (lut->path) {
    char* file = preset->single ? nullptr : path_beside_file(preset->path, lut->path);
    load_image(preset, file ? file : lut->path);
    free(file);
  }
  // Without an image there is nothing to build mipmaps from (GL would
  // report an invalid operation).
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  if (lut->mipmap && width > 0) glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}
