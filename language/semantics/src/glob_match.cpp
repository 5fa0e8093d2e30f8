// `like` globs. The pattern and the text both come from users (a policy and
// a request), so the match must stay linear in their sizes: a backtracking
// matcher spends O(text × pattern) on shapes like `*aaaa…ab` against a long
// run of `a`.
//
// A glob with stars is its literal segments in order: the first must be a
// prefix, the last a suffix, and each middle one must occur after the
// previous one. Taking the leftmost occurrence of each middle segment is
// never worse than a later one (it leaves the most text for what follows),
// so one left-to-right pass with a linear substring search decides it.
#include <cstddef>
#include <string_view>
#include <vector>

#include "lirn/semantics/operators.hpp"

namespace lirn {
namespace {

// Knuth–Morris–Pratt: the first position of `needle` in `hay`, or npos, in
// O(|hay| + |needle|) whatever the bytes. The standard library's searches
// promise no such bound.
std::size_t find_linear(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return 0;
  // border[i]: length of the longest proper border of needle[0..i].
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < hay.size(); ++i) {
    while (k > 0 && hay[i] != needle[k]) k = border[k - 1];
    if (hay[i] == needle[k]) ++k;
    if (k == needle.size()) return i + 1 - k;
  }
  return std::string_view::npos;
}

}  // namespace

bool glob_match(std::string_view text, std::string_view glob) {
  const auto first_star = glob.find('*');
  if (first_star == std::string_view::npos) return text == glob;
  const auto last_star = glob.rfind('*');
  const auto prefix = glob.substr(0, first_star);
  const auto suffix = glob.substr(last_star + 1);
  // Prefix and suffix may not share bytes of the text: `ab*ab` needs four.
  if (text.size() < prefix.size() + suffix.size()) return false;
  if (!text.starts_with(prefix) || !text.ends_with(suffix)) return false;

  auto rest = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  auto middle = glob.substr(first_star + 1, last_star - first_star);  // keeps its last `*`
  // Each round takes one segment and the star that ends it.
  while (!middle.empty()) {
    const auto star = middle.find('*');
    const auto segment = middle.substr(0, star);
    const auto at = find_linear(rest, segment);
    if (at == std::string_view::npos) return false;
    rest.remove_prefix(at + segment.size());
    middle.remove_prefix(star + 1);
  }
  return true;
}

}  // namespace lirn
