// Outline of Lirn files. Every entry takes its range from the span of its
// record and its selection from the span of its name, so an entry lands on
// its declaration however the text is laid out.
#include "lirn/ide/symbols.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lirn/ide/selection_range.hpp"
#include "lirn/syntax/grammar/program.hpp"

namespace lirn {
namespace {

using grammar::SourceSpan;

Position start_of(const SourceSpan& span) { return {span.start_line - 1, span.start_column - 1}; }
Position end_of(const SourceSpan& span) { return {span.end_line - 1, span.end_column - 1}; }
Range range_of(const SourceSpan& span) { return {start_of(span), end_of(span)}; }

DocumentSymbol symbol(std::string name, std::optional<std::string> detail, SymbolKind kind, const SourceSpan& whole,
                      const SourceSpan& selection) {
  return {std::move(name), std::move(detail), kind, range_of(whole), range_of(selection), std::nullopt};
}

DocumentSymbol rule_symbol(const grammar::RuleDef& rule) {
  const bool allow = std::holds_alternative<grammar::Effect::Allow>(rule.effect.node);
  return symbol(grammar::rule_name(rule), allow ? "Allow rule" : "Deny rule", SymbolKind::Function, rule.span,
                grammar::name_span(rule));
}

DocumentSymbol test_symbol(const grammar::TestBlock& test) {
  return symbol(std::string(grammar::strip_quotes(test.name.value)), "test", SymbolKind::Method, test.span,
                test.name.span);
}

// A member is shown as its keyword and name ("actor User"); a quoted action
// name is shown without its quotes.
DocumentSymbol member_symbol(const grammar::ModItem& item) {
  if (const auto* entity = std::get_if<grammar::ModItem::Entity>(&item.node)) {
    const bool actor = std::holds_alternative<grammar::EntityKind::Actor>(entity->def.kind.node);
    return symbol((actor ? "actor " : "resource ") + entity->def.name.value, std::nullopt,
                  actor ? SymbolKind::Class : SymbolKind::Struct, entity->def.span, entity->def.name.span);
  }
  if (const auto* abstract = std::get_if<grammar::ModItem::Abstract>(&item.node)) {
    return symbol("abstract " + abstract->def.name.value, std::nullopt, SymbolKind::Interface, abstract->def.span,
                  abstract->def.name.span);
  }
  const auto& action = std::get<grammar::ModItem::Action>(item.node).def;
  return symbol("action " + std::string(grammar::strip_quotes(action.name.value)), std::nullopt, SymbolKind::Event,
                action.span, action.name.span);
}

DocumentSymbol mod_symbol(const grammar::ModDef& mod) {
  // An unnamed block selects its keyword.
  SourceSpan keyword = mod.span;
  keyword.end_byte = keyword.start_byte + 3;
  keyword.end_line = keyword.start_line;
  keyword.end_column = keyword.start_column + 3;
  DocumentSymbol block = symbol("mod " + (mod.name ? mod.name->value : std::string("(unnamed)")), std::nullopt,
                                SymbolKind::Module, mod.span, mod.name ? mod.name->span : keyword);
  if (mod.items.empty()) return block;
  block.children.emplace();
  block.children->reserve(mod.items.size());
  for (const auto& item : mod.items) block.children->push_back(member_symbol(item));
  return block;
}

DocumentSymbol assert_symbol(const grammar::AssertDef& def) {
  return symbol("assert " + def.name.value, std::nullopt, SymbolKind::Constant, def.span, def.name.span);
}

// A group spans its children and selects its first child's name.
DocumentSymbol group(std::string name, std::string detail, std::vector<DocumentSymbol> children) {
  const Range range{children.front().range.start, children.back().range.end};
  const Range selection = children.front().selection_range;
  DocumentSymbol out{std::move(name), std::move(detail), SymbolKind::Namespace, range, selection, std::nullopt};
  out.children = std::move(children);
  return out;
}

struct Groups {
  std::optional<SourceSpan> use_schema;  // the first `use schema;`
  std::vector<DocumentSymbol> schema;
  std::vector<DocumentSymbol> rules;
  std::vector<DocumentSymbol> tests;
};

Groups collect(const grammar::Program& program) {
  Groups groups;
  // Counted first: the outline is kept with its revision, and a group of
  // thousands of rules grown by doubling would keep as much again spare.
  groups.rules.reserve(grammar::count_items<grammar::TopLevelItem::Rule>(program));
  groups.tests.reserve(grammar::count_items<grammar::TopLevelItem::Test>(program));
  for (const auto& item : program.items) {
    if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
      groups.rules.push_back(rule_symbol(rule->def));
    } else if (const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node)) {
      groups.tests.push_back(test_symbol(test->def));
    } else if (const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node)) {
      groups.schema.push_back(mod_symbol(mod->def));
    } else if (const auto* assert_item = std::get_if<grammar::TopLevelItem::Assert>(&item.node)) {
      groups.schema.push_back(assert_symbol(*assert_item->def));
    } else if (std::holds_alternative<grammar::TopLevelItem::UseSchema>(item.node) && !groups.use_schema) {
      groups.use_schema = item.span;
    }
  }
  return groups;
}

}  // namespace

std::vector<DocumentSymbol> document_symbols(const grammar::GrammarParse& parse, std::string_view /*text*/) {
  if (!parse.program) return {};
  Groups groups = collect(*parse.program);
  std::vector<DocumentSymbol> out;
  // Schema declarations only mean something in a file that uses the schema.
  if (groups.use_schema) {
    const std::string detail = std::to_string(groups.schema.size()) + " items";
    if (groups.schema.empty()) {
      // Nothing declared: the group stands on the `use schema;` line.
      DocumentSymbol schema = symbol("Schema", detail, SymbolKind::Namespace, *groups.use_schema, *groups.use_schema);
      schema.children.emplace();
      out.push_back(std::move(schema));
    } else {
      DocumentSymbol schema = group("Schema", detail, std::move(groups.schema));
      schema.range.start = std::min(schema.range.start, start_of(*groups.use_schema));
      out.push_back(std::move(schema));
    }
  }
  if (!groups.rules.empty()) {
    const std::string detail = std::to_string(groups.rules.size()) + " rules";
    out.push_back(group("Rules", detail, std::move(groups.rules)));
  }
  if (!groups.tests.empty()) {
    const std::string detail = std::to_string(groups.tests.size()) + " tests";
    out.push_back(group("Tests", detail, std::move(groups.tests)));
  }
  for (DocumentSymbol& symbol : out) clamp_selection_range(symbol);
  return out;
}

std::vector<DocumentSymbol> document_symbols(std::string_view text) {
  return document_symbols(grammar::parse_grammar(text), text);
}

}  // namespace lirn
