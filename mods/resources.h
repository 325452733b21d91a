// Feature resources (files and folders the user supplies), the game-image
// digests their checks take, and the judgement of presentation-only claims.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/runtime_state.h"

struct RomIdentity;

namespace mods {

std::string resource_path(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature,
                          const ModResource& resource);
// Whether the path makes the resource usable; `status` (when given) gets the
// text shown beside it.
bool resource_status(const ModResource& resource, const std::string& path, std::string* status);

// The whole file, at most 256 MiB.
bool read_file_bytes(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error);
// SHA-256 of a game image without its copier header, as lower-case hex.
bool rom_sha256_hex(const std::filesystem::path& path, std::string& out, std::string* error);

bool presentation_claim_accepted(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature);
bool package_ships_only_manifest(ModRuntimeState& state, const ModPackageVersion& version);

// Test seams: the host's explanation of a wrong image, and the number of
// images the identity check has hashed.
using RomIdentifyFn = int32_t (*)(const char* path, const KnownRomEntry* known, int32_t known_count,
                                  const char* expected_sha256, const char* game_name, const char* note,
                                  ::RomIdentity* out, char* msg, size_t msg_size);
void set_rom_identify_for_test(RomIdentifyFn fn);
uint64_t rom_identity_hash_count();

}  // namespace mods
