// What every command working on many files shares: the loop that expands
// its PATH arguments, reads each file and hands its text on, reporting what
// could not be found or read.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "commands.hpp"
#include "files.hpp"

namespace lirn::cli {

using FileVisitor = std::function<void(const std::filesystem::path& path, const FileSnapshot& file)>;

// The files of the wanted kinds under `paths`, in sorted order; search
// problems go to the error stream and mark the verdict as trouble.
std::vector<std::filesystem::path> files_to_visit(std::span<const std::string> paths,
                                                  std::span<const DocumentKind> kinds,
                                                  Console& console, Verdict& verdict);

// Calls `visit` for each of `files`, read. Read problems go to the error
// stream and mark the verdict as trouble; the remaining files are still
// visited.
void for_each_file(std::span<const std::filesystem::path> files, Console& console, Verdict& verdict,
                   const FileVisitor& visit);

// Both in one: calls `visit` for each file of the wanted kinds under
// `paths`, in sorted order.
void for_each_file(std::span<const std::string> paths, std::span<const DocumentKind> kinds,
                   Console& console, Verdict& verdict, const FileVisitor& visit);

}  // namespace lirn::cli
