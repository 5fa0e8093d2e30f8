// Diagnostics of Cedar policy files from the hand-written front end.
// Editor-neutral: takes the whole document text, keeps no state, never
// fails and returns fresh values. Thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// Policy file, hand-written front end: the Cedar parser's first error
// (Error, from its line and character column to eleven columns further), else
// the conversion's error as a Warning on the first line ("Lirn import: ..."),
// else nothing. Source "cedar".
std::vector<Diagnostic> cedar_parse_diagnostics(std::string_view text);

}  // namespace lirn
