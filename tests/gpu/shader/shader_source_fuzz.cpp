// libFuzzer target: the input is a shader source read as a lone ".glsl"
// file; it may include itself (a cycle) or its copy, and declares
// parameters. The reading must end and the stage strings must cover it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gpu/shader/shader_preset_parse.h"
#include "tests/gpu/shader/shader_fuzz_files.h"

namespace {

void seeds() {
  shader_fuzz_seed("pragmas", "#version 130\n#pragma parameter A \"A value\" 0.5 0 1 0.01\n"
                              "  #pragma parameter B B 2 3\nvoid main(){}\n");
  shader_fuzz_seed("includes", "#include \"copy.glsl\"\n#include in.glsl\n\t#include missing.inc\nx\n");
  shader_fuzz_seed("plain", "uniform sampler2D Texture;\n#if defined(VERTEX)\n#endif\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    seeds();
  }
  const std::string file = shader_fuzz_write("in.glsl", data, size);
  shader_fuzz_write("copy.glsl", data, size);
  FILE* saved = stderr;
  stderr = shader_fuzz_quiet();
  ShaderPreset* p = shader_preset_read(file.c_str(), nullptr);
  ByteBuffer source = {};
  const bool ok = p && shader_preset_pass_source(p, 1, &source);
  stderr = saved;
  if (ok) {
    if (std::strlen((const char*)source.data) > source.size) std::abort();
    ShaderStageStrings s;
    for (bool fragment : {false, true}) {
      shader_stage_strings((const char*)source.data, source.size, fragment, &s);
      // The source's own version line: the rest follows it to the end.
      const char* begin = (const char*)source.data;
      if (s.text[0] >= begin && s.text[0] < begin + source.size &&
          (s.text[2] != s.text[0] + s.length[0] || s.text[2] + s.length[2] != begin + source.size))
        std::abort();
    }
  }
  byte_buffer_free(&source);
  shader_preset_release_records(p);
  return 0;
}
