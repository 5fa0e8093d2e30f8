// Outline of Cedar schema files: namespaces, entity types (with their enum
// values and tags in the detail), actions and common types, each placed at
// its name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"
#include "lirn/ide/selection_range.hpp"
#include "lirn/text/lines.hpp"

namespace lirn {
namespace {

// Clamps a size to the 32-bit range of editor positions, so a count above UINT32_MAX becomes
// UINT32_MAX instead of wrapping round to a small value.
std::uint32_t saturate(std::size_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

namespace schema = cedar_schema_grammar;

Range range_of(const grammar::SourceSpan& span, const std::vector<std::string_view>& lines) {
  // Spans count bytes from 1; the editor wants 0-based UTF-16 columns, which
  // equal byte columns on the ASCII that names are made of.
  auto position = [&](std::uint32_t line, std::uint32_t column) {
    // A line or column of 0 maps to 0 rather than wrapping to UINT32_MAX when 1 is subtracted.
    const std::uint32_t l = line == 0 ? 0 : line - 1;
    std::uint32_t c = column == 0 ? 0 : column - 1;
    // The column is capped at the line's byte length only when the line exists. For example,
    // column 10 on the line "abc" becomes 9 and is then capped to 3. A line past the end of the
    // text keeps its column.
    if (l < lines.size()) c = std::min<std::uint32_t>(c, saturate(lines[l].size()));
    return Position{l, c};
  };
  return {position(span.start_line, span.start_column), position(span.end_line, span.end_column)};
}

// Holds the text split into lines, so every range is built against the same text that was parsed.
// It only turns parsed declarations into symbols and does no parsing of its own.
class SchemaOutline {
 public:
  explicit SchemaOutline(std::string_view text) : lines_(split_lines(text)) {}

  DocumentSymbol entity(const schema::EntityDecl& decl) const {
    std::string detail = "entity";
    // The detail is "entity", "enum entity", "entity with tags" or "enum entity with tags". Enum
    // entities show as Enum and all others as Class.
    if (decl.enumeration) detail = "enum entity";
    if (decl.tags) detail += " with tags";
    return symbol(decl.name, detail, decl.enumeration ? SymbolKind::Enum : SymbolKind::Class, decl.span);
  }
  DocumentSymbol action(const schema::ActionDecl& decl) const {
    return symbol(decl.name, "action", SymbolKind::Event, decl.span);
  }
  DocumentSymbol type_alias(const schema::TypeAliasDecl& decl) const {
    return symbol(decl.name, "common type", SymbolKind::TypeParameter, decl.span);
  }

  // One symbol per declared name: `entity A, B;` declares two types.
  void item(const schema::SchemaItem& item, std::vector<DocumentSymbol>& out) const {
    // A namespace becomes one symbol with its declarations as children. Every other alternative
    // goes to the declaration overload that matches the type of its decl.
    std::visit(
        [&](const auto& alt) {
          using Alt = std::decay_t<decltype(alt)>;
          if constexpr (std::is_same_v<Alt, schema::SchemaItem::Namespace>) {
            out.push_back(name_space(alt.decl));
          } else {
            declaration(alt.decl, out);
          }
        },
        item.node);
  }

 private:
  void declaration(const schema::EntityDecl& decl, std::vector<DocumentSymbol>& out) const {
    out.push_back(entity(decl));
    // This is a copy and not a reference, because push_back in the loop below may reallocate out
    // and leave a reference to back() dangling.
    const DocumentSymbol first = out.back();
    // Extra names reuse the first symbol's detail and kind and share the range of the whole
    // declaration, but each one selects its own name.
    for (const auto& extra : decl.extra_names) out.push_back(symbol(extra.name, first.detail.value_or("entity"), first.kind, decl.span));
  }
  void declaration(const schema::ActionDecl& decl, std::vector<DocumentSymbol>& out) const {
    out.push_back(action(decl));
    for (const auto& extra : decl.extra_names) out.push_back(symbol(extra.name, "action", SymbolKind::Event, decl.span));
  }
  void declaration(const schema::TypeAliasDecl& decl, std::vector<DocumentSymbol>& out) const {
    out.push_back(type_alias(decl));
  }

  DocumentSymbol name_space(const schema::NamespaceDecl& decl) const {
    DocumentSymbol s = symbol(decl.path, "namespace", SymbolKind::Namespace, decl.span);
    // An empty namespace is returned before children is assigned.
    if (decl.decls.empty()) return s;
    std::vector<DocumentSymbol> children;
    for (const schema::NamespaceInnerDecl& inner : decl.decls) {
      // Inner declarations go only to the declaration overloads, so a namespace produces one level
      // of children.
      std::visit([&](const auto& alt) { declaration(alt.decl, children); }, inner.node);
    }
    s.children = std::move(children);
    return s;
  }

  // The symbol covers its whole declaration and selects the name.
  DocumentSymbol symbol(const grammar::Located<std::string>& name, std::string detail, SymbolKind kind,
                        const grammar::SourceSpan& declaration) const {
    DocumentSymbol s;
    s.name = name.value;
    s.detail = std::move(detail);
    s.kind = kind;
    s.range = range_of(declaration, lines_);
    s.selection_range = range_of(name.span, lines_);
    return s;
  }

  std::vector<std::string_view> lines_;
};

}  // namespace

std::vector<DocumentSymbol> cedarschema_document_symbols(std::string_view text) {
  const auto parsed = cedar_schema_grammar::parse_schema(text);
  // Any parse error gives an empty outline rather than a partial one.
  if (!parsed.errors.empty() || !parsed.value) return {};
  const SchemaOutline outline(text);
  std::vector<DocumentSymbol> symbols;
  for (const cedar_schema_grammar::SchemaItem& item : parsed.value->items) outline.item(item, symbols);
  // Selection ranges are clamped on each top-level symbol only after every item has been built.
  for (DocumentSymbol& s : symbols) clamp_selection_range(s);
  return symbols;
}

}  // namespace lirn
