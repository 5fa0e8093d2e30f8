// Content keys: 64-bit hashes of syntax trees, so that work done for one
// revision of a document can be found again for the next. Equal trees give
// equal keys. A rule's condition key also covers every declaration compiling
// it reads (the assertions it names, transitively, and the shapes of the
// types its `is` checks name), so an equal key means an equal compiled
// condition. A RuleKeys borrows one program's declarations and memoises
// their keys: one per program revision and thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lirn/semantics/compiler.hpp"
#include "lirn/semantics/type_registry.hpp"
#include "lirn/syntax/ast.hpp"

namespace lirn {

using ContentKey = std::uint64_t;

// Trees nested deeper than this get no key (their items are simply not
// reused); the compiler refuses conditions this deep anyway.
inline constexpr std::size_t kMaxKeyDepth = kMaxConditionDepth;

// The key of what a test's request is built from; absent when too deep.
std::optional<ContentKey> entities_key(const std::vector<TestEntity>& entities);

class RuleKeys {
 public:
  // Both must outlive this object unchanged.
  RuleKeys(const AssertionMap& asserts, const TypeRegistry& registry) : asserts_(asserts), registry_(registry) {}

  // The key of the rule's compiled condition (name and effect left out);
  // absent when too deep. A rule without condition has a key too.
  std::optional<ContentKey> condition_key(const RuleAst& rule);

  // For the walk in content_key.cpp: the key of what a reference to `name`
  // reads (an assertion's body and its own references, or its absence) and
  // of what `is TYPE` reads (the declared shape, or its absence). `depth` is
  // the nesting where the reference stands.
  std::optional<ContentKey> assertion_key(const std::string& name, std::size_t depth);
  ContentKey type_key(const std::string& type_name);

 private:
  const AssertionMap& asserts_;
  const TypeRegistry& registry_;
  std::unordered_map<std::string, ContentKey> assertion_keys_;
  std::unordered_map<std::string, ContentKey> type_keys_;
  std::unordered_set<std::string> visiting_;  // assertions being keyed, for cycles
};

}  // namespace lirn
