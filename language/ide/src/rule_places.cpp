#include "lirn/ide/rule_places.hpp"

#include <variant>

namespace lirn {

std::vector<PlacedItem> rule_places(const grammar::Program& program) {
  std::vector<PlacedItem> places;
  for (const auto& item : program.items) {
    if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
      places.push_back(PlacedItem{grammar::rule_name(rule->def), grammar::name_span(rule->def)});
    }
  }
  return places;
}

std::vector<PlacedItem> test_places(const grammar::Program& program) {
  std::vector<PlacedItem> places;
  for (const auto& item : program.items) {
    if (const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node)) {
      places.push_back(PlacedItem{grammar::string_value(test->def.name.value), test->def.name.span});
    }
  }
  return places;
}

const PlacedItem* place_of(const std::vector<PlacedItem>& places, std::size_t index, std::string_view name) {
  if (index < places.size() && places[index].name == name) return &places[index];
  // The compiled items came from another reading of the text; they agree
  // with the records on every text both accept, so this is a safety net.
  for (const auto& place : places) {
    if (place.name == name) return &place;
  }
  return nullptr;
}

}  // namespace lirn
