// The parse half of shader presets, without GL: preset texts into records
// and messages, shader sources with includes and parameters, and which files
// a preset may read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/shader/shader_preset_parse.h"
#include "tests/host/host_test_util.h"

namespace {

using ShaderParse = HostTempDir;

// Checks the parser at two depths. shader_preset_read turns the preset text into records without
// opening the shaders it names, so its table can use files that do not exist; shader_preset_parse
// does the full load, reading sources and includes and clamping parameters. Expected messages are
// compared as captured stderr text, mostly in full, so wording and order count. Each test writes
// its files under the fixture's temporary folder, and loaded records are handed back with
// shader_preset_release_records.
const ShaderLut* lut_at(const ShaderPreset* p, int index) {
  const ShaderLut* l = p->luts;
  // An index past the end of the list gives null, so the caller should know the count before it
  // reads through the result.
  for (int i = 0; l && i < index; ++i) l = l->next;
  return l;
}

int lut_count(const ShaderPreset* p) {
  int n = 0;
  for (const ShaderLut* l = p->luts; l; l = l->next) ++n;
  return n;
}

// Gives the first record of that name, or null when the preset has none; the tests use the null to
// show that a name was not recorded.
const ShaderParameter* param(const ShaderPreset* p, const char* name) {
  for (const ShaderParameter* q = p->parameters; q; q = q->next)
    if (std::string(q->name) == name) return q;
  return nullptr;
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty, or the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// One row of the table: a preset text, whether it gives records, the exact messages, and an
// optional look at the records.
struct PresetCase {
  const char* name;
  const char* text;
  bool loads;
  const char* messages;  // "@" stands for the preset's path
  // Left empty where the messages say enough; it runs only when records came back, so it may use
  // its pointer unchecked.
  std::function<void(const ShaderPreset*)> check;
};

TEST_F(ShaderParse, PresetTexts) {
  const PresetCase cases[] = {
      {"first key not shaders", "# comment\n\nscale0 = 2\nshaders = 1\n", false,
       "@:3: Expecting 'shaders'\n", nullptr},
      // A file that does not parse names its line and what is wrong, not
      // that it could not be read.
      {"zero passes", "shaders = 0\nshader0 = a.glsl\n", false, "@:1: 'shaders' = '0' is not a pass count (1 to 20)\n",
       nullptr},
      {"21 passes", "shaders = 21\n", false, "@:1: 'shaders' = '21' is not a pass count (1 to 20)\n", nullptr},
      {"not a number", "shaders = abc\n", false, "@:1: 'shaders' = 'abc' is not a pass count (1 to 20)\n", nullptr},
      {"no pass count at all", "# nothing\n", false, "@: no 'shaders' line gives the pass count\n", nullptr},
      {"index past the count", "shaders = 3\nshader2 = c.glsl\nshader3 = d.glsl\n", true,
       "@:3: Unknown key 'shader3'\n",
       [](const ShaderPreset* p) {
         // Keys count passes from 0 but the records count from 1: shader2 lands in passes[3]. With
         // a count of 3 the last valid key index is 2, so shader3 is reported as unknown and the
         // load still goes on.
         EXPECT_EQ(p->pass_count, 3);
         EXPECT_STREQ(p->passes[3].shader_path, "c.glsl");
       }},
      {"no '=' counts skipped lines", "shaders = 1\n\n# c\n   \nshader0 = a.glsl\njust words\n", true,
       "@:6: Expecting key=value\n", nullptr},
      {"quotes, comments and blanks", "shaders = \"2\"\r\nshader0 = \"a b.glsl\" # note\nshader1=\"x#y.glsl\"\n",
       true, "",
       [](const ShaderPreset* p) {
         // The carriage return after the quoted count and the note behind the closing quote are
         // both dropped, while the blank inside the quotes stays.
         EXPECT_STREQ(p->passes[1].shader_path, "a b.glsl");
         // A '#' inside quotes still starts a comment; the quote is then
         // left open and the value runs to the end.
         EXPECT_STREQ(p->passes[2].shader_path, "x");
       }},
      {"words without regard to case",
       "shaders = 4\nscale_type0 = VIEWPORT\nscale_type_x1 = Source\nscale_type_y1 = absolute\n"
       "scale_type2 = bogus\nwrap_mode0 = Repeat\nwrap_mode1 = CLAMP_TO_EDGE\nwrap_mode2 = clamp\n"
       "wrap_mode3 = mirror\nfilter_linear0 = TRUE\nfilter_linear1 = off\nfloat_framebuffer2 = yes\n"
       "srgb_framebuffer3 = 1\nmipmap_input1 = On\nframe_count_mod2 = 100\nalias0 = whatever\n",
       true, "",
       [](const ShaderPreset* p) {
         // A key without an axis letter sets both axes; the x and y forms set one each, as pass 2
         // shows with two different types.
         EXPECT_EQ(p->passes[1].scale_type_x, SHADER_SCALE_VIEWPORT);
         EXPECT_EQ(p->passes[1].scale_type_y, SHADER_SCALE_VIEWPORT);
         EXPECT_EQ(p->passes[2].scale_type_x, SHADER_SCALE_SOURCE);
         EXPECT_EQ(p->passes[2].scale_type_y, SHADER_SCALE_ABSOLUTE);
         // An unknown scale word leaves the type unset and prints nothing.
         EXPECT_EQ(p->passes[3].scale_type_x, SHADER_SCALE_UNSET);
         EXPECT_EQ(p->passes[1].wrap_mode, (uint32_t)SHADER_GL_REPEAT);
         EXPECT_EQ(p->passes[2].wrap_mode, (uint32_t)SHADER_GL_CLAMP_TO_EDGE);
         EXPECT_EQ(p->passes[3].wrap_mode, 0x2900u);
         // An unknown wrap word ends up at the border mode, the same value a pass has with no wrap
         // key.
         EXPECT_EQ(p->passes[4].wrap_mode, (uint32_t)SHADER_GL_CLAMP_TO_BORDER);
         // The filter has three states: linear and nearest when the preset says so, and 0 when the
         // key is absent, as for the third pass. The zero must stay distinct from nearest, or a
         // preset's silence would look like a choice.
         EXPECT_EQ(p->passes[1].filter, (uint32_t)SHADER_GL_LINEAR);
         EXPECT_EQ(p->passes[2].filter, (uint32_t)SHADER_GL_NEAREST);
         EXPECT_EQ(p->passes[3].filter, 0u);
         EXPECT_TRUE(p->passes[3].float_framebuffer);
         EXPECT_TRUE(p->passes[4].srgb_framebuffer);
         EXPECT_TRUE(p->passes[2].mipmap_input);
         EXPECT_FALSE(p->passes[1].mipmap_input);
         EXPECT_EQ(p->passes[3].frame_count_mod, 100u);
       }},
      {"decimals as the longest C prefix", "shaders = 3\nscale0 = 1.5x\nscale_x1 = x\nscale_y1 = 2e1\nscale2 = -.25\n",
       true, "",
       [](const ShaderPreset* p) {
         // Reading stops at the first character that cannot continue the number: 1.5x gives 1.5,
         // and 2e1 gives 20 through its exponent. A text with no number at all, such as x, gives 0
         // and not the default of 1. The plain scale key fills both axes.
         EXPECT_EQ(p->passes[1].scale_x, 1.5f);
         EXPECT_EQ(p->passes[1].scale_y, 1.5f);
         EXPECT_EQ(p->passes[2].scale_x, 0.0f);
         EXPECT_EQ(p->passes[2].scale_y, 20.0f);
         EXPECT_EQ(p->passes[3].scale_x, -0.25f);
         EXPECT_EQ(p->passes[3].scale_y, -0.25f);
       }},
      {"eleven textures, the eleventh ignored", "shaders = 1\ntextures = \"a;b;c;d;e;f;g;h;i;j;k\"\nk = k.png\n",
       true, "@:3: Unknown key 'k'\n",
       [](const ShaderPreset* p) {
         // Names a to j fill the ten places. Since k gets no record, its own line further down
         // matches nothing and is reported as unknown.
         EXPECT_EQ(lut_count(p), 10);
         EXPECT_STREQ(lut_at(p, 9)->name, "j");
       }},
      {"LUT keys and a second textures line",
       "shaders = 1\ntextures = mask; grain\nmask = \"img/mask.png\"\nmask_wrap_mode = repeat\nmask_mipmap = true\n"
       "mask_linear = true\ngrain_linear = false\nmaskx = 1\ntextures = other\n",
       true, "@:8: Unknown key 'maskx'\n@:9: Unknown key 'textures'\n",
       [](const ShaderPreset* p) {
         // The blank after the semicolon is not part of the second name. A key must be a LUT's
         // name alone or with a known ending, so maskx is unknown although it starts with mask.
         ASSERT_EQ(lut_count(p), 2);
         const ShaderLut* mask = lut_at(p, 0);
         EXPECT_STREQ(mask->name, "mask");
         EXPECT_STREQ(mask->path, "img/mask.png");
         EXPECT_EQ(mask->wrap_mode, (uint32_t)SHADER_GL_REPEAT);
         EXPECT_TRUE(mask->mipmap);
         EXPECT_EQ(mask->filter, (uint32_t)SHADER_GL_LINEAR);
         const ShaderLut* grain = lut_at(p, 1);
         EXPECT_STREQ(grain->name, "grain");
         // A LUT exists from the moment it is listed; its path stays null until a line with its
         // bare name gives one.
         EXPECT_EQ(grain->path, nullptr);
         EXPECT_EQ(grain->filter, (uint32_t)SHADER_GL_NEAREST);
         EXPECT_EQ(grain->wrap_mode, (uint32_t)SHADER_GL_CLAMP_TO_BORDER);
       }},
      {"a second textures line matching a LUT", "shaders = 1\ntextures = textures\ntextures = t.png\n", true, "",
       [](const ShaderPreset* p) { EXPECT_STREQ(p->luts->path, "t.png"); }},
      {"parameter values", "shaders = 1\nparameters = \"GAMMA; SCAN\"\nGAMMA = 2.4\nSHARP = 1\n", true,
       "@:4: Unknown key 'SHARP'\n",
       [](const ShaderPreset* p) {
         // Listing a name creates its record, and a later line of that name gives the value. SCAN
         // is listed without a value, so its flag stays false; SHARP has a value but was not
         // listed, so it gets no record.
         ASSERT_NE(param(p, "GAMMA"), nullptr);
         EXPECT_EQ(param(p, "GAMMA")->value, 2.4f);
         EXPECT_TRUE(param(p, "GAMMA")->set_by_preset);
         ASSERT_NE(param(p, "SCAN"), nullptr);
         EXPECT_FALSE(param(p, "SCAN")->set_by_preset);
         EXPECT_EQ(param(p, "SHARP"), nullptr);
       }},
      {"defaults", "shaders = 2\n", true, "",
       [](const ShaderPreset* p) {
         // Passes without a shader path are fine at this depth; the full parse refuses them, as
         // MissingOrEmptyShaderFailsTheLoad shows.
         for (int i = 1; i <= 2; ++i) {
           EXPECT_EQ(p->passes[i].shader_path, nullptr);
           EXPECT_EQ(p->passes[i].scale_x, 1.0f);
           EXPECT_EQ(p->passes[i].scale_y, 1.0f);
           EXPECT_EQ(p->passes[i].wrap_mode, (uint32_t)SHADER_GL_CLAMP_TO_BORDER);
           EXPECT_EQ(p->passes[i].frame_count_mod, 0u);
         }
       }},
  };
  // The cases share one file name, so each write must replace the text of the case before it.
  for (const PresetCase& c : cases) {
    const std::string file = path("p.glslp");
    write(file, c.text);
    testing::internal::CaptureStderr();
    ShaderPreset* p = shader_preset_read(file.c_str(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    // The path is known only at run time, so the marker is filled in here, just before the
    // comparison.
    EXPECT_EQ(err, replace_all(c.messages, "@", file)) << c.name;
    EXPECT_EQ(p != nullptr, c.loads) << c.name;
    if (p && c.check) {
      // The expectations inside a check do not name their case; the trace adds the name to their
      // failures.
      SCOPED_TRACE(c.name);
      c.check(p);
    }
    // Also reached with null for the rows that do not load.
    shader_preset_release_records(p);
  }
}

// Runs the full parse and returns what it printed. The out pointer is overwritten on success and
// on failure, so records from an earlier call must be released first. Without a base folder the
// preset's own folder is the root for its files.
std::string parse_messages(const std::string& preset, ShaderPreset** out, const char* base_dir = nullptr) {
  testing::internal::CaptureStderr();
  *out = shader_preset_parse(preset.c_str(), base_dir);
  return testing::internal::GetCapturedStderr();
}

// Two ways for a pass to lack its source, both fatal to the whole preset: no key for it, and a key
// naming a file that is not there.
TEST_F(ShaderParse, MissingOrEmptyShaderFailsTheLoad) {
  write(path("p.glslp"), "shaders = 2\nshader0 = a.glsl\n");
  write(path("a.glsl"), "void main() {}\n");
  ShaderPreset* p = nullptr;
  // The message uses the key's own numbering, so shader1 is the second pass. The first pass has a
  // readable file, which leaves the missing key as the sole cause.
  EXPECT_EQ(parse_messages(path("p.glslp"), &p), "shader1 attribute missing\n");
  EXPECT_EQ(p, nullptr);

  write(path("p.glslp"), "shaders = 1\nshader0 = gone.glsl\n");
  // The first message gives the path as joined to the preset's folder, the second the name as the
  // preset wrote it.
  EXPECT_EQ(parse_messages(path("p.glslp"), &p),
            "Unable to read file '" + path("gone.glsl") + "'\nCouldn't read shader in file 'gone.glsl'\n");
  EXPECT_EQ(p, nullptr);
}

TEST_F(ShaderParse, SourcesWithIncludesAndParameters) {
  std::filesystem::create_directories(path("sub/inc"));
  write(path("p.glslp"),
        "shaders = 1\nshader0 = sub/a.glsl\nparameters = \"GAMMA;LOW;FREE;NOBODY\"\nGAMMA = 5\nLOW = 1.5\n"
        "NOBODY = 7\n");
  write(path("sub/a.glsl"),
        "  #pragma parameter GAMMA \"Gamma of the screen\" 2.2 1.0 3.0 0.1\n"
        "#pragma parameter LOW \"Low\" 0.5 1.0 2.0\n"
        "\t#pragma parameter FREE \"Free\" 0.75 0.0 1.0\n"
        "   #include \"inc/b.inc\"\n"
        "void main() {}\n");
  write(path("sub/inc/b.inc"), "uniform float GAMMA;\n");
  ShaderPreset* p = nullptr;
  EXPECT_EQ(parse_messages(path("p.glslp"), &p), "");
  ASSERT_NE(p, nullptr);
  // The buffer starts zeroed, is filled by the call and belongs to the test, which frees it.
  ByteBuffer src = {};
  ASSERT_TRUE(shader_preset_pass_source(p, 1, &src));
  // Relative to the including file; pragmas dropped; one LF per line, so
  // the final LF gives one empty line more.
  EXPECT_EQ(std::string((const char*)src.data, src.size), "uniform float GAMMA;\n\nvoid main() {}\n\n");
  byte_buffer_free(&src);
  // A preset value keeps its value and is clamped into the pragma's range;
  // a pragma's initial value stands where the preset is silent.
  EXPECT_EQ(param(p, "GAMMA")->value, 3.0f);
  EXPECT_EQ(param(p, "GAMMA")->minimum, 1.0f);
  EXPECT_EQ(param(p, "LOW")->value, 1.5f);
  EXPECT_EQ(param(p, "FREE")->value, 0.75f);
  // Named by the preset, declared by no shader: clamped to [0, 0].
  EXPECT_EQ(param(p, "NOBODY")->value, 0.0f);
  shader_preset_release_records(p);
}

// Covers both ends of include recursion: a file that is already open further up the chain, and a
// chain that is merely too long. Either way the include is reported and skipped, and the preset
// still loads.
TEST_F(ShaderParse, IncludeCyclesAndDepthAreRefused) {
  write(path("p.glslp"), "shaders = 1\nshader0 = a.glsl\n");
  write(path("a.glsl"), "A\n#include b.glsl\n");
  write(path("b.glsl"), "B\n#include a.glsl\n#include a.glsl\n");
  ShaderPreset* p = nullptr;
  const std::string a = path("a.glsl");
  // One message for each of the two include lines in b.glsl, so a refused include does not end the
  // reading of the file that holds it.
  EXPECT_EQ(parse_messages(path("p.glslp"), &p),
            "Unable to read file '" + a + "'\nUnable to read file '" + a + "'\n");
  ASSERT_NE(p, nullptr);
  ByteBuffer src = {};
  // Building the source goes through the includes again, so its output is captured and dropped to
  // keep it out of the test log.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(shader_preset_pass_source(p, 1, &src));
  testing::internal::GetCapturedStderr();
  // The refused includes add no text and no line. After A and B come two empty lines, one from the
  // final LF of b.glsl and one from that of a.glsl.
  EXPECT_EQ(std::string((const char*)src.data, src.size), "A\nB\n\n\n");
  byte_buffer_free(&src);
  shader_preset_release_records(p);

  // f0 includes f1 ... f17: sixteen levels are read, the seventeenth not.
  for (int i = 0; i <= 17; ++i)
    write(path("f" + std::to_string(i) + ".glsl"), std::to_string(i) + "\n#include f" + std::to_string(i + 1) +
                                                        ".glsl\n");
  write(path("p.glslp"), "shaders = 1\nshader0 = f0.glsl\n");
  // f17 would itself include f18, which does not exist. That the message names f17 shows the
  // reading stopped before opening it; otherwise f18 would be named.
  EXPECT_EQ(parse_messages(path("p.glslp"), &p), "Unable to read file '" + path("f17.glsl") + "'\n");
  ASSERT_NE(p, nullptr);
  src = {};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(shader_preset_pass_source(p, 1, &src));
  testing::internal::GetCapturedStderr();
  // The first three bytes show that f1 follows straight after the first line of f0; the two
  // searches below then pin the limit between 16 and 17.
  EXPECT_EQ(std::string((const char*)src.data, 3), "0\n1");
  EXPECT_NE(std::string((const char*)src.data, src.size).find("16\n"), std::string::npos);
  EXPECT_EQ(std::string((const char*)src.data, src.size).find("17\n"), std::string::npos);
  byte_buffer_free(&src);
  shader_preset_release_records(p);
}

// A source is split into three pieces: the version line, the defines for the stage, and the
// remaining text. The order matters because GLSL accepts nothing but comments and white space
// before the version line, so the defines have to come after it.
TEST_F(ShaderParse, StageStringsPutTheSourcesVersionFirst) {
  struct Case {
    std::string source;
    bool fragment;
    // The three expected pieces, in the order of the text array.
    std::string first, defines, rest;
  };
  // Where no version line is found, 330 is supplied and the whole source stays in the last piece,
  // comments included. Near misses belong here too: a cut-off directive, and a single slash, which
  // does not open a comment.
  const Case cases[] = {
      {"#version 130\nvoid main(){}\n", false, "#version 130\n", "#define VERTEX\n#define PARAMETER_UNIFORM\n",
       "void main(){}\n"},
      {"#version 130", true, "#version 130", "#define FRAGMENT\n#define PARAMETER_UNIFORM\n", ""},
      {"void main(){}\n", true, "#version 330\n", "#define FRAGMENT\n#define PARAMETER_UNIFORM\n",
       "void main(){}\n"},
      {"#versio", false, "#version 330\n", "#define VERTEX\n#define PARAMETER_UNIFORM\n", "#versio"},
      // Comments and blank lines before it: the version line moves up, the
      // comments are left out.
      {"/* Licence\n * text */\n\n// note\r\n#version 120\nvoid main(){}\n", true, "#version 120\n",
       "#define FRAGMENT\n#define PARAMETER_UNIFORM\n", "void main(){}\n"},
      {"  \t\n/**/#version 130", false, "#version 130", "#define VERTEX\n#define PARAMETER_UNIFORM\n", ""},
      // Code, an unended comment or a "#version" inside a comment: no version line.
      {"float x;\n#version 120\n", true, "#version 330\n", "#define FRAGMENT\n#define PARAMETER_UNIFORM\n",
       "float x;\n#version 120\n"},
      {"/* #version 120\n", false, "#version 330\n", "#define VERTEX\n#define PARAMETER_UNIFORM\n",
       "/* #version 120\n"},
      {"// #version 120\nvoid main(){}\n", false, "#version 330\n", "#define VERTEX\n#define PARAMETER_UNIFORM\n",
       "// #version 120\nvoid main(){}\n"},
      {"/ #version 120\n", false, "#version 330\n", "#define VERTEX\n#define PARAMETER_UNIFORM\n",
       "/ #version 120\n"},
  };
  for (const Case& c : cases) {
    ShaderStageStrings s;
    shader_stage_strings(c.source.data(), c.source.size(), c.fragment, &s);
    // The pieces are compared by pointer and length, so the test does not count on a terminating
    // zero. The case's source stays alive in the table while they are read.
    EXPECT_EQ(std::string(s.text[0], s.length[0]), c.first) << c.source;
    EXPECT_EQ(std::string(s.text[1], s.length[1]), c.defines) << c.source;
    EXPECT_EQ(std::string(s.text[2], s.length[2]), c.rest) << c.source;
  }
}

// The file holds no key=value lines, so read as a preset text it would fail at its first line.
// Instead it becomes the one pass itself, with the full path it was opened by.
TEST_F(ShaderParse, LoneGlslFileIsOnePassWithDefaults) {
  write(path("one.glsl"), "void main() {}\n");
  ShaderPreset* p = nullptr;
  EXPECT_EQ(parse_messages(path("one.glsl"), &p), "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pass_count, 1);
  EXPECT_STREQ(p->passes[1].shader_path, path("one.glsl").c_str());
  // Unset type and filter 0 mark the choices as open, as in a preset that does not mention them.
  EXPECT_EQ(p->passes[1].scale_type_x, SHADER_SCALE_UNSET);
  EXPECT_EQ(p->passes[1].filter, 0u);
  shader_preset_release_records(p);
}

// The folder carries the preset ending, so its name alone does not give it away.
TEST_F(ShaderParse, AFolderOrMissingFileIsUnreadable) {
  std::filesystem::create_directories(path("folder.glslp"));
  // Each with its reason: a missing preset says so.
  const std::pair<std::string, const char*> unreadable[] = {{path("folder.glslp"), "a directory"},
                                                            {path("missing.glslp"), "No such file or directory"}};
  for (const auto& [name, why] : unreadable) {
    ShaderPreset* p = nullptr;
    EXPECT_EQ(parse_messages(name, &p), "Unable to read file '" + name + "' (" + why + ")\n");
    EXPECT_EQ(p, nullptr);
  }
  // An include naming a folder appends nothing.
  write(path("p.glslp"), "shaders = 1\nshader0 = a.glsl\n");
  write(path("a.glsl"), "A\n#include folder.glslp\n");
  ShaderPreset* p = nullptr;
  // The include's message carries no reason in brackets, unlike that for the preset itself. An
  // unreadable include also leaves the load standing, while an unreadable shader of a pass ends
  // it.
  EXPECT_EQ(parse_messages(path("p.glslp"), &p), "Unable to read file '" + path("folder.glslp") + "'\n");
  EXPECT_NE(p, nullptr);
  shader_preset_release_records(p);
}

// Files a preset reads stay inside its root: the program's shader folder
// for a preset inside it (shared sources through "../" included), else the
// preset's own folder.
TEST_F(ShaderParse, PresetFilesStayInsideTheirRoot) {
  // exe plays the program's folder and private a place outside it. The file in there exists and is
  // readable, so a refusal can come only from the root rule and not from a missing file.
  std::filesystem::create_directories(path("exe/assets/shaders/crt"));
  std::filesystem::create_directories(path("exe/assets/shaders/shared"));
  std::filesystem::create_directories(path("private"));
  write(path("private/secret.glsl"), "SECRET\n");
  write(path("exe/assets/shaders/shared/common.inc"), "COMMON\n");
  write(path("exe/assets/shaders/crt/crt.glsl"), "#include ../shared/common.inc\nCRT\n");
  write(path("exe/assets/shaders/crt/crt.glslp"), "shaders = 1\nshader0 = crt.glsl\n");
  // Through the base folder step and relative to it.
  ShaderPreset* p = nullptr;
  testing::internal::CaptureStderr();
  // The preset's path is relative and is found by putting the base folder, with its closing slash,
  // in front; the recorded path below is the joined one.
  p = shader_preset_parse("assets/shaders/crt/crt.glslp", (path("exe") + "/").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->path), path("exe/assets/shaders/crt/crt.glslp"));
  ByteBuffer src = {};
  ASSERT_TRUE(shader_preset_pass_source(p, 1, &src));
  // The shared file lies beside the preset's folder but still under the shader folder, so its text
  // comes in, followed by the empty line from its final LF.
  EXPECT_EQ(std::string((const char*)src.data, src.size), "COMMON\n\nCRT\n\n");
  byte_buffer_free(&src);
  shader_preset_release_records(p);

  // Out of the shader folder, by "../" or by a link, is refused.
  const std::string root = std::filesystem::canonical(path("exe/assets/shaders")).string();
  write(path("exe/assets/shaders/crt/bad.glslp"), "shaders = 1\nshader0 = ../../../../private/secret.glsl\n");
  const std::string base = path("exe") + "/";
  // The message shows the joined path with its steps up unresolved, but the root in canonical
  // form, which is why the test resolves the root first.
  EXPECT_EQ(parse_messages(path("exe/assets/shaders/crt/bad.glslp"), &p, base.c_str()),
            "Unable to read file '" + path("exe/assets/shaders/crt/../../../../private/secret.glsl") +
                "' (it lies outside '" + root + "')\nCouldn't read shader in file '../../../../private/secret.glsl'\n");
  EXPECT_EQ(p, nullptr);
  // By name the link lies inside the root and only its target does not, so comparing path texts
  // would let it through; links have to be followed first.
  std::filesystem::create_symlink(path("private/secret.glsl"), path("exe/assets/shaders/crt/link.glsl"));
  write(path("exe/assets/shaders/crt/link.glslp"), "shaders = 1\nshader0 = link.glsl\n");
  EXPECT_NE(parse_messages(path("exe/assets/shaders/crt/link.glslp"), &p, base.c_str()).find("lies outside"), std::string::npos);
  EXPECT_EQ(p, nullptr);

  // A preset elsewhere keeps to its own folder; an absolute shader path is
  // joined to that folder too.
  std::filesystem::create_directories(path("mine/shaders"));
  write(path("mine/shaders/own.glsl"), "OWN\n");
  // The first pass is a valid file in a subfolder, so the refusal comes from the second alone, and
  // one refused pass is enough to fail the load.
  write(path("mine/p.glslp"), "shaders = 2\nshader0 = shaders/own.glsl\nshader1 = ../private/secret.glsl\n");
  EXPECT_NE(parse_messages(path("mine/p.glslp"), &p).find("lies outside"), std::string::npos);
  EXPECT_EQ(p, nullptr);
  write(path("mine/p.glslp"), "shaders = 1\nshader0 = " + path("private/secret.glsl") + "\n");
  // Joining puts the absolute path behind the preset's folder, where no such file exists. The
  // message is therefore the one for an unreadable file, with no word about the root.
  EXPECT_EQ(parse_messages(path("mine/p.glslp"), &p),
            "Unable to read file '" + path("mine/") + path("private/secret.glsl") + "'\nCouldn't read shader in file '" +
                path("private/secret.glsl") + "'\n");
  EXPECT_EQ(p, nullptr);
}

}  // namespace
