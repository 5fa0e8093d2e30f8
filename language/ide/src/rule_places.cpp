#include "lirn/ide/rule_places.hpp"

#include <variant>

namespace lirn {

std::vector<PlacedRule> rule_places(const grammar::Program& program) {
  std::vector<PlacedRule> places;
  for (const auto& item : program.items) {
    if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
      places.push_back(PlacedRule{grammar::rule_name(rule->def), grammar::name_span(rule->def)});
    }
  }
  return places;
}

const PlacedRule* place_of(const std::vector<PlacedRule>& places, std::size_t index, std::string_view name) {
  if (index < places.size() && places[index].name == name) return &places[index];
  // The compiled rules came from another reading of the text; they agree
  // with the records on every text both accept, so this is a safety net.
  for (const auto& place : places) {
    if (place.name == name) return &place;
  }
  return nullptr;
}

}  // namespace lirn
