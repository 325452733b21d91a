// Folders the mod installers create and delete inside a mods root, without
// ever being led outside it by a symbolic link, and the plain write loop of
// the files they create.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace modcore {

// Writes every byte to the descriptor, resuming after EINTR.
bool write_all(int fd, const void* data, size_t size);
// The path itself is a symbolic link (not followed).
bool is_link(const std::filesystem::path& path);
// `candidate` lies below `base` (which must exist): the canonical base,
// the weakly canonical candidate, and a relative path between them that is
// neither empty, "." nor above the base.
bool is_strictly_inside(const std::filesystem::path& base, const std::filesystem::path& candidate);
// Creates <root>/<name> as one new directory, mode 0700, strictly inside
// `root`: no parents are made and an existing entry there is a failure.
bool create_private_dir(const std::filesystem::path& root, const std::string& name, std::filesystem::path& out);
// Deletes a tree without following links: a link is removed as itself.
bool remove_tree_no_follow(const std::filesystem::path& path, std::error_code& ec);
// Removes a staging folder with everything in it, only when it is not a
// link and lies strictly inside `root`; errors are ignored.
void remove_private_dir(const std::filesystem::path& root, const std::filesystem::path& dir);


// What the package installers share: the staging directory <root>/.staging-
// followed by the clock's decimal nanoseconds, made by `create_private_dir`;
// the destination <root>/packages/<id>/<version>, refused when "packages" or
// the package id directory is a link or the destination does not lie
// strictly inside "packages" (which must exist); and the publish, which
// creates the destination's parents and renames the staged tree onto it.
uint64_t system_clock_ns();
bool create_staging_dir(const std::filesystem::path& root, uint64_t clock_ns, std::filesystem::path& out);
bool package_destination(const std::filesystem::path& root, const std::string& id, const std::string& version,
                         std::filesystem::path& out);
bool publish_staging_dir(const std::filesystem::path& staging, const std::filesystem::path& destination,
                         std::error_code& ec);

}  // namespace modcore
