// libFuzzer target: the input is a ".glslp" preset beside a few shader
// sources; the whole parse (keys, sources, includes, parameters, clamp) runs
// without GL and must hold its limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gpu/shader/shader_preset_parse.h"
#include "tests/gpu/shader/shader_fuzz_files.h"

namespace {

// Throws arbitrary preset texts at the parser and ends the process with an abort when a returned
// record breaks a limit. The first call writes a small set of side files and, if asked, the seeds;
// the raw input then goes into one preset file that is overwritten call by call, parsed, walked
// and released. The two shader sources include each other, so a preset naming either one also
// exercises the include cycle handling.
void setup() {
  shader_fuzz_write("a.glsl", "#pragma parameter GAMMA \"Gamma\" 2.2 1.0 3.0 0.1\n#include inc.glsl\nvoid main(){}\n");
  shader_fuzz_write("inc.glsl", "uniform float GAMMA;\n#include a.glsl\n");
  shader_fuzz_write("lut.png", "not a png");
  shader_fuzz_seed("two_pass", "shaders = 2\nshader0 = a.glsl\nscale_type0 = viewport\nscale0 = 0.5\n"
                               "float_framebuffer0 = true\nshader1 = \"inc.glsl\"\nfilter_linear1 = true\n");
  shader_fuzz_seed("luts", "shaders = 1\nshader0 = a.glsl\ntextures = \"mask;grain\"\nmask = lut.png\n"
                           "mask_wrap_mode = clamp\nmask_mipmap = 1\ngrain_linear = yes\ntextures = x\n");
  shader_fuzz_seed("params", "# note\nshaders = 1\nshader0 = a.glsl\nparameters = GAMMA; FREE\nGAMMA = 9\n"
                             "FREE = 1.5x\nframe_count_mod0 = 100\nwrap_mode0 = REPEAT\nno equals here\n");
  shader_fuzz_seed("bad", "scale0 = 2\nshaders = 21\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    ready = true;
    setup();
  }
  const std::string preset = shader_fuzz_write("p.glslp", data, size);
  // The swap spans the parse alone and is undone before the checks.
  FILE* saved = stderr;
  stderr = shader_fuzz_quiet();
  ShaderPreset* p = shader_preset_parse(preset.c_str(), nullptr);
  stderr = saved;
  // A refused input gives null, which is a valid outcome; the release below still runs on it.
  if (p) {
    if (p->pass_count < 1 || p->pass_count > SHADER_MAX_PASSES) std::abort();
    int luts = 0;
    for (const ShaderLut* l = p->luts; l; l = l->next) luts++;
    if (luts > SHADER_MAX_LUTS) std::abort();
    for (const ShaderParameter* q = p->parameters; q; q = q->next)
      if (q->value < q->minimum && q->minimum <= q->maximum) std::abort();
  }
  shader_preset_release_records(p);
  return 0;
}
