// workspace/symbol: the named items of each file's records.
#include "lirn/ide/workspace_symbols.hpp"

#include <cctype>
#include <set>

#include "lirn/ide/imports.hpp"

namespace lirn {
namespace {

// Lowercases ASCII letters only; casting through unsigned char keeps bytes above 127 a valid
// argument to std::tolower, and such bytes come back unchanged.
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The query's characters appear in the name in order (ASCII case folded;
// other bytes compare exactly), as editors filter symbol lists.
bool matches(std::string_view name, std::string_view query) {
  // at counts how many query characters have been matched so far, and each name character can
  // advance it by at most one. Example: name "readers" and query "rds" match r, then the d at
  // index 3, then the final s, so at reaches 3 and the result is true. An empty query matches
  // every name.
  std::size_t at = 0;
  for (const char c : name) {
    if (at < query.size() && fold(c) == fold(query[at])) ++at;
  }
  return at == query.size();
}

// Appends the symbols that match the query to a vector the caller owns. It keeps only a view and a
// reference, so the query text and the vector must outlive it. container_ is reset on each file()
// call.
class SymbolCollector {
 public:
  SymbolCollector(std::string_view query, std::vector<WorkspaceSymbol>& out) : query_(query), out_(out) {}

  void file(const std::string& uri, const std::shared_ptr<const std::string>& text, const grammar::Program& program) {
    const std::size_t slash = uri.find_last_of('/');
    container_ = slash == std::string::npos ? uri : uri.substr(slash + 1);
    for (const auto& item : program.items) {
      if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
        // A rule without a name adds no symbol.
        if (rule->def.name) add(grammar::rule_name(rule->def), SymbolKind::Function, uri, text, rule->def.name->span);
      } else if (const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node)) {
        add(grammar::string_value(test->def.name.value), SymbolKind::Method, uri, text, test->def.name.span);
      } else if (const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node)) {
        // types() looks only at the mod's own items and does not recurse.
        types(mod->def, uri, text);
      }
    }
  }

 private:
  void types(const grammar::ModDef& mod, const std::string& uri, const std::shared_ptr<const std::string>& text) {
    for (const auto& item : mod.items) {
      if (const auto* entity = std::get_if<grammar::ModItem::Entity>(&item.node)) {
        // Actor entities are reported as Class and every other entity kind as Struct.
        const bool actor = std::holds_alternative<grammar::EntityKind::Actor>(entity->def.kind.node);
        add(entity->def.name.value, actor ? SymbolKind::Class : SymbolKind::Struct, uri, text, entity->def.name.span);
      } else if (const auto* abstract_def = std::get_if<grammar::ModItem::Abstract>(&item.node)) {
        add(abstract_def->def.name.value, SymbolKind::Interface, uri, text, abstract_def->def.name.span);
      }
    }
  }

  void add(std::string name, SymbolKind kind, const std::string& uri, const std::shared_ptr<const std::string>& text,
           const grammar::SourceSpan& span) {
    // The cap is checked before matching. Once kMaxWorkspaceSymbols entries exist, every later add
    // returns at once, although file() still walks the remaining items.
    if (out_.size() >= kMaxWorkspaceSymbols || !matches(name, query_)) return;
    out_.push_back(WorkspaceSymbol{std::move(name), kind, uri, text, span.start_byte, span.end_byte, container_});
  }

  std::string_view query_;
  std::vector<WorkspaceSymbol>& out_;
  std::string container_;
};

}  // namespace

std::vector<WorkspaceSymbol> workspace_symbols(const std::vector<std::shared_ptr<const DocumentAnalysis>>& open,
                                               std::string_view query) {
  std::vector<WorkspaceSymbol> out;
  SymbolCollector collect(query, out);
  // seen holds the URIs already collected, so a file that is both open and imported, or imported
  // by several documents, is listed once. Open documents are walked first, so their own text and
  // parse are used rather than an imported copy.
  std::set<std::string> seen;
  for (const auto& analysis : open) {
    const grammar::GrammarParse* records = analysis ? analysis->grammar() : nullptr;
    // A null analysis or one without a parse or program is skipped before its URI is inserted. An
    // imported copy of that same URI can therefore still be collected in the second loop.
    if (records == nullptr || !records->program || !seen.insert(analysis->uri()).second) continue;
    collect.file(analysis->uri(), analysis->shared_text(), *records->program);
  }
  for (const auto& analysis : open) {
    if (!analysis) continue;
    for (const auto& file : analysis->imported_files()) {
      // Imported files go through the same URI check, so the first occurrence across all open
      // documents wins.
      if (!file->records.program || !seen.insert(file->uri).second) continue;
      collect.file(file->uri, file->text, *file->records.program);
    }
  }
  return out;
}

}  // namespace lirn
