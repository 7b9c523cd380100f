#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace wendrilo::common {

// The program's data is the shop's: sales, staff verifiers, pairings, the
// sealed pepper. Other users of the machine read none of it.
inline constexpr std::filesystem::perms kPrivateFile =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kPrivateDir = std::filesystem::perms::owner_all;

// Creates the directory with any missing parents and leaves the directory
// itself (not its parents) open to its owner only.
std::expected<void, std::error_code> make_private_dir(const std::filesystem::path& dir);

// Creates the file empty when it is missing and leaves it open to its owner
// only; a file already there keeps its content. SQLite gives a database's log
// and index files the database file's mode, so a database opened on such a
// file keeps all three private.
std::expected<void, std::error_code> make_private_file(const std::filesystem::path& file);

// For files made before the rule: the directory and every directory and
// regular file below it are made private. Symbolic links are neither followed
// nor changed, so a link in the tree never widens or narrows anything outside
// it. A missing directory is left missing; failures are logged.
void make_tree_private(const std::filesystem::path& dir);

}  // namespace wendrilo::common
