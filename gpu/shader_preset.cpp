/*
 * Stands in for the chain: loading gives null, running draws nothing and reports false.
 */
#include "gpu/shader_preset.h"

extern "C" ShaderPreset* shader_preset_load(const char*) { return nullptr; }
extern "C" bool shader_preset_run(ShaderPreset*, ShaderFrameTexture, const int32_t*) { return false; }
extern "C" void shader_preset_free(ShaderPreset*) {}
