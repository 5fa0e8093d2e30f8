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

// The range covers the whole record and the selection covers only its name. Children are left
// absent, so the entry is a leaf unless a caller fills them in later.
DocumentSymbol symbol(std::string name, std::optional<std::string> detail, SymbolKind kind, const SourceSpan& whole,
                      const SourceSpan& selection) {
  return {std::move(name), std::move(detail), kind, range_of(whole), range_of(selection), std::nullopt};
}

DocumentSymbol rule_symbol(const grammar::RuleDef& rule) {
  // Any effect that does not hold the Allow alternative is shown as a deny rule.
  const bool allow = std::holds_alternative<grammar::Effect::Allow>(rule.effect.node);
  return symbol(grammar::rule_name(rule), allow ? "Allow rule" : "Deny rule", SymbolKind::Function, rule.span,
                grammar::name_span(rule));
}

DocumentSymbol test_symbol(const grammar::TestBlock& test) {
  // The shown name drops the quotes, but the selection still spans the quoted literal as the
  // grammar gave it.
  return symbol(std::string(grammar::strip_quotes(test.name.value)), "test", SymbolKind::Method, test.span,
                test.name.span);
}

// A member is shown as its keyword and name ("actor User"); a quoted action
// name is shown without its quotes.
DocumentSymbol member_symbol(const grammar::ModItem& item) {
  // Entities and abstracts are tested first. Any other member is read as an Action, and std::get
  // throws std::bad_variant_access if it holds something else.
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
  // A block with no items keeps its children absent rather than empty. Otherwise it gets one child
  // per item, in item order.
  if (mod.items.empty()) return block;
  block.children.emplace();
  block.children->reserve(mod.items.size());
  for (const auto& item : mod.items) block.children->push_back(member_symbol(item));
  return block;
}

DocumentSymbol assert_symbol(const grammar::AssertDef& def) {
  return symbol("assert " + def.name.value, std::nullopt, SymbolKind::Constant, def.span, def.name.span);
}

// One group's entries: the items of one kind, in text order.
struct GroupItems {
  // first and last point into program.items and stay null while count is 0. group_symbol
  // dereferences both, so it is only called for a count above 0.
  std::size_t count = 0;
  const grammar::TopLevelItem* first = nullptr;
  const grammar::TopLevelItem* last = nullptr;
};

enum class Group { None, Schema, Rules, Tests };

Group group_of(const grammar::TopLevelItem& item) {
  // Mods and asserts share the Schema group. Every other item kind, including `use schema;`, gets
  // None and is never listed as an entry.
  if (std::holds_alternative<grammar::TopLevelItem::Rule>(item.node)) return Group::Rules;
  if (std::holds_alternative<grammar::TopLevelItem::Test>(item.node)) return Group::Tests;
  if (std::holds_alternative<grammar::TopLevelItem::Mod>(item.node) ||
      std::holds_alternative<grammar::TopLevelItem::Assert>(item.node)) {
    return Group::Schema;
  }
  return Group::None;
}

DocumentSymbol entry_symbol(const grammar::TopLevelItem& item) {
  if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) return rule_symbol(rule->def);
  if (const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node)) return test_symbol(test->def);
  if (const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node)) return mod_symbol(mod->def);
  // Anything that is not a rule, test or mod is read as an assert, so callers pass only items
  // whose group is not None.
  return assert_symbol(*std::get<grammar::TopLevelItem::Assert>(item.node).def);
}

// A group spans its entries and selects its first entry's name.
DocumentSymbol group_symbol(std::string name, std::string detail, const GroupItems& items) {
  // The first and last entries are built here and built again when write_group walks the items.
  const DocumentSymbol first = entry_symbol(*items.first);
  const DocumentSymbol last = entry_symbol(*items.last);
  return DocumentSymbol{std::move(name), std::move(detail), SymbolKind::Namespace, Range{first.range.start, last.range.end},
                        first.selection_range, std::nullopt};
}

void write_group(const grammar::Program& program, Group which, DocumentSymbol group, std::size_t count,
                 OutlineWriter& out) {
  clamp_selection_range(group);
  // The writer sees open_group, then the entries, then close_group. The count matches the entries
  // written because this loop and the counting pass in write_document_symbols both filter by
  // group_of.
  out.open_group(group, count);
  // Each group walks every item again and keeps text order. An outline therefore costs one
  // counting pass plus one pass per group written.
  for (const auto& item : program.items) {
    if (group_of(item) != which) continue;
    DocumentSymbol entry = entry_symbol(item);
    clamp_selection_range(entry);
    out.entry(entry);
  }
  out.close_group();
}

// Collects the outline as document_symbols returns it.
class CollectOutline final : public OutlineWriter {
 public:
  // Appends the group with an engaged, pre-sized child list. entry() pushes onto symbols.back(),
  // so it must only follow an open_group.
  void open_group(const DocumentSymbol& group, std::size_t entries) override {
    symbols.push_back(group);
    symbols.back().children.emplace();
    // Sized ahead: the outline may be kept, and a group of thousands grown
    // by doubling would keep as much again spare.
    symbols.back().children->reserve(entries);
  }
  void entry(const DocumentSymbol& symbol) override { symbols.back().children->push_back(symbol); }
  void close_group() override {}

  std::vector<DocumentSymbol> symbols;
};

}  // namespace

void write_document_symbols(const grammar::GrammarParse& parse, OutlineWriter& out) {
  // Without a program the writer receives nothing, and the outline is empty.
  if (!parse.program) return;
  const grammar::Program& program = *parse.program;
  std::optional<SourceSpan> use_schema;  // the first `use schema;`
  GroupItems schema, rules, tests;
  for (const auto& item : program.items) {
    const Group which = group_of(item);
    GroupItems* items = which == Group::Schema ? &schema : which == Group::Rules ? &rules
                        : which == Group::Tests ? &tests : nullptr;
    if (items != nullptr) {
      ++items->count;
      if (items->first == nullptr) items->first = &item;
      items->last = &item;
    } else if (std::holds_alternative<grammar::TopLevelItem::UseSchema>(item.node) && !use_schema) {
      use_schema = item.span;
    }
  }
  // Schema declarations only mean something in a file that uses the schema.
  if (use_schema) {
    const std::string detail = std::to_string(schema.count) + " items";
    // With no schema items there are no entries to span, so the group's range and selection are
    // both the `use schema;` item's span.
    if (schema.count == 0) {
      // Nothing declared: the group stands on the `use schema;` line.
      write_group(program, Group::Schema, symbol("Schema", detail, SymbolKind::Namespace, *use_schema, *use_schema), 0,
                  out);
    } else {
      DocumentSymbol group = group_symbol("Schema", detail, schema);
      group.range.start = std::min(group.range.start, start_of(*use_schema));
      write_group(program, Group::Schema, std::move(group), schema.count, out);
    }
  }
  // Groups are written in a fixed order: Schema, then Rules, then Tests, whatever their order in
  // the text. Rule and test groups with no entries are left out.
  if (rules.count > 0) {
    write_group(program, Group::Rules, group_symbol("Rules", std::to_string(rules.count) + " rules", rules), rules.count,
                out);
  }
  if (tests.count > 0) {
    write_group(program, Group::Tests, group_symbol("Tests", std::to_string(tests.count) + " tests", tests), tests.count,
                out);
  }
}

// The text is not read. The symbols are moved out of the collector, which is discarded.
std::vector<DocumentSymbol> document_symbols(const grammar::GrammarParse& parse, std::string_view /*text*/) {
  CollectOutline outline;
  write_document_symbols(parse, outline);
  return std::move(outline.symbols);
}

std::vector<DocumentSymbol> document_symbols(std::string_view text) {
  // Parses the text, then outlines the parse exactly as the two-argument overload does.
  return document_symbols(grammar::parse_grammar(text), text);
}

}  // namespace lirn
