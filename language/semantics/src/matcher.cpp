// Structural pattern matching of a found value against a compiled pattern.
#include <utility>
#include <vector>

#include "lirn/syntax/json/equality.hpp"
#include "lirn/semantics/operators.hpp"
#include "lirn/semantics/pattern.hpp"

namespace lirn {

bool match_ref_inner(const Json& value, const Pattern& pattern) {
  // An explicit stack of (value, pattern) pairs still to match, so that
  // deeply nested patterns cannot exhaust the call stack.
  std::vector<std::pair<const Json*, const Pattern*>> pending{{&value, &pattern}};
  while (!pending.empty()) {
    const auto [v, p] = pending.back();
    pending.pop_back();
    if (const auto* literal = std::get_if<Pattern::Literal>(&p->node)) {
      if (!json_equal(*v, literal->value)) return false;
    } else if (const auto* object = std::get_if<Pattern::Object>(&p->node)) {
      if (!v->is_object()) return false;
      for (const auto& entry : object->entries) {
        auto it = v->find(entry.first);
        if (it == v->end()) return false;
        pending.emplace_back(&*it, &entry.second);
      }
    } else if (const auto* array = std::get_if<Pattern::Array>(&p->node)) {
      if (!v->is_array() || v->size() != array->items.size()) return false;
      for (std::size_t i = 0; i < array->items.size(); ++i) pending.emplace_back(&(*v)[i], &array->items[i]);
    } else if (std::holds_alternative<Pattern::PathRef>(p->node)) {
      return false;  // path references are resolved only at the top of a condition
    }
    // Wildcard: matches anything.
  }
  return true;
}

}  // namespace lirn
