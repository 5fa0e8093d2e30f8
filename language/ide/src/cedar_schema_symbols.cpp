// Outline of Cedar schema files. Declarations are placed by searching the
// text's lines for their keyword and name, as the grammar records keep no
// positions.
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

std::uint32_t saturate(std::size_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

bool contains(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

namespace schema = cedar_schema_grammar;

class SchemaOutline {
 public:
  explicit SchemaOutline(std::string_view text) : lines_(split_lines(text)) {}

  DocumentSymbol entity(const schema::EntityDecl& decl) const {
    return symbol(decl.name, "entity", SymbolKind::Class, "entity");
  }
  DocumentSymbol action(const schema::ActionDecl& decl) const {
    return symbol(decl.name, "action", SymbolKind::Event, "action");
  }
  DocumentSymbol type_alias(const schema::TypeAliasDecl& decl) const {
    return symbol(decl.name, "type alias", SymbolKind::TypeParameter, "type");
  }

  DocumentSymbol item(const schema::SchemaItem& item) const {
    return std::visit(
        [&](const auto& alt) -> DocumentSymbol {
          using Alt = std::decay_t<decltype(alt)>;
          if constexpr (std::is_same_v<Alt, schema::SchemaItem::Namespace>) return name_space(alt.decl);
          if constexpr (std::is_same_v<Alt, schema::SchemaItem::Entity>) return entity(alt.decl);
          if constexpr (std::is_same_v<Alt, schema::SchemaItem::Action>) return action(alt.decl);
          if constexpr (std::is_same_v<Alt, schema::SchemaItem::TypeDecl>) return type_alias(alt.decl);
        },
        item.node);
  }

 private:
  DocumentSymbol name_space(const schema::NamespaceDecl& decl) const {
    DocumentSymbol s = symbol(decl.path, "namespace", SymbolKind::Namespace, "namespace");
    if (decl.decls.empty()) return s;
    std::vector<DocumentSymbol> children;
    for (const schema::NamespaceInnerDecl& inner : decl.decls) {
      children.push_back(std::visit(
          [&](const auto& alt) -> DocumentSymbol {
            using Alt = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<Alt, schema::NamespaceInnerDecl::Entity>) return entity(alt.decl);
            if constexpr (std::is_same_v<Alt, schema::NamespaceInnerDecl::Action>) return action(alt.decl);
            if constexpr (std::is_same_v<Alt, schema::NamespaceInnerDecl::TypeDecl>) return type_alias(alt.decl);
          },
          inner.node));
    }
    s.children = std::move(children);
    return s;
  }

  // The symbol sits on the first line of the whole text holding both the
  // keyword and the name, or at (0, 0) when there is none.
  DocumentSymbol symbol(const std::string& name, std::string_view detail, SymbolKind kind,
                        std::string_view keyword) const {
    Range range;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (contains(lines_[i], keyword) && contains(lines_[i], name)) {
        range = {{saturate(i), 0}, {saturate(i), saturate(lines_[i].size())}};
        break;
      }
    }
    DocumentSymbol s;
    s.name = name;
    s.detail = std::string(detail);
    s.kind = kind;
    s.range = range;
    s.selection_range = range;
    return s;
  }

  std::vector<std::string_view> lines_;
};

}  // namespace

std::vector<DocumentSymbol> cedarschema_document_symbols(std::string_view text) {
  const auto parsed = cedar_schema_grammar::parse_schema(text);
  if (!parsed.errors.empty() || !parsed.value) return {};
  const SchemaOutline outline(text);
  std::vector<DocumentSymbol> symbols;
  for (const cedar_schema_grammar::SchemaItem& item : parsed.value->items) {
    DocumentSymbol s = outline.item(item);
    clamp_selection_range(s);
    symbols.push_back(std::move(s));
  }
  return symbols;
}

}  // namespace lirn
