// Commit before Play: the chosen game image against the catalogue's target,
// a resolution free of issues, the state file, the activation plan, the
// MSU-1 pack for the console and the package variants.
#pragma once

#include <string>

#include "mods/runtime_state.h"

namespace mods {

inline constexpr const char* kMsu1Variable = "QUILLON_MSU1";
inline constexpr const char* kResolveConflicts = "Resolve the highlighted mod conflicts before Play.";

// Every issue of the resolution as one line: package, feature and reason.
std::string describe_issues(const ModResolution& resolution);

// `set_environment`: hand the MSU-1 pack to the console through
// QUILLON_MSU1. Only the main thread may, since SDL and OpenGL read the
// environment on it; the launcher's commit job leaves it to the host's
// commit that follows.
// `refused_feature` (when given) names the package and feature a refusal
// of one feature's file came from.
// `refused_issue` (when given) gets that feature's ids, the file's label and
// its status.
bool commit_mod_plan(ModRuntimeState& state, const std::string& image_path, std::string* error,
                     bool set_environment, std::string* refused_feature = nullptr, ModIssue* refused_issue = nullptr);

// Slot "commit" of the provider table.
int32_t provider_commit(void* context, const char* image_path);

}  // namespace mods
