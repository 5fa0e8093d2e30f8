/*
 * Defines PatternAst::Object's default, copy and move operations and destructor out of line, and
 * gives each EffectAst value a debug name.
 */
#include "lirn/syntax/ast.hpp"

namespace lirn {

PatternAst::Object::Object() = default;
PatternAst::Object::Object(std::vector<std::pair<std::string, PatternAst>> entries)
    : entries(std::move(entries)) {}
PatternAst::Object::Object(const Object&) = default;
PatternAst::Object::Object(Object&&) noexcept = default;
PatternAst::Object& PatternAst::Object::operator=(const Object&) = default;
PatternAst::Object& PatternAst::Object::operator=(Object&&) noexcept = default;
PatternAst::Object::~Object() = default;

std::string_view debug_text(EffectAst effect) {
  // Any value other than Allow prints as Deny.
  return effect == EffectAst::Allow ? "Allow" : "Deny";
}

}  // namespace lirn
