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

using FileVisitor = std::function<void(const std::filesystem::path& path, const std::string& text)>;

// Calls `visit` for each file of the wanted kinds under `paths`, in sorted
// order. Search and read problems go to the error stream and mark the
// verdict as trouble; the remaining files are still visited.
void for_each_file(std::span<const std::string> paths, std::span<const DocumentKind> kinds,
                   Console& console, Verdict& verdict, const FileVisitor& visit);

}  // namespace lirn::cli
