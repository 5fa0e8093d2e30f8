/*
 * Gives the debug name of a rule effect: Allow, otherwise Deny.
 */
#include "lirn/ast.hpp"

namespace lirn {

std::string_view debug_text(EffectAst effect) {
  return effect == EffectAst::Allow ? "Allow" : "Deny";
}

}  // namespace lirn
