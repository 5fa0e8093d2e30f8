// Hover for Lirn files over one revision's analysis: a rule's name (in its
// header or an `expect` block) shows its effect, its text and its test
// coverage; a field in a path or a schema declaration shows its declared
// type and the type that declares it; a type name shows its kind and
// fields; keywords keep their explanations. Pure, thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "lirn/ide/document_analysis.hpp"

namespace lirn {

struct LirnHover {
  std::string markdown;
  std::size_t begin = 0;  // the bytes the hover is about
  std::size_t end = 0;
};

// What the word at (or just before) byte `offset` of the analysed text means.
std::optional<LirnHover> lirn_hover_at(const DocumentAnalysis& analysis, std::size_t offset);

}  // namespace lirn
