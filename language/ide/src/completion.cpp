// Completion by context: the scan of the current text says where the cursor
// is, the catalogue says what is declared.
#include "lirn/ide/completion.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "completion_scan.hpp"
#include "lirn/ide/keywords.hpp"

namespace lirn {
namespace {

using completion_detail::ItemScan;
using ScanToken = completion_detail::Token;

// The tokens of the cursor's item and the text they point into.
struct Site {
  // The whole document; the scan tokens hold byte offsets into it.
  std::string_view text;
  // This is a reference, so a Site must not outlive the ItemScan it points to.
  const ItemScan& scan;
  // This may be null, and each context that reads it checks first.
  const CompletionCatalogue* catalogue;

  std::string_view word(std::size_t index) const {
    const ScanToken& token = scan.tokens[index];
    return text.substr(token.begin, token.end - token.begin);
  }
  bool is(std::size_t index, std::string_view spelling) const {
    // The check is bounded, so callers may probe indexes past the last token and simply get false.
    // String tokens never match, so a quoted "assert" is not taken as the keyword.
    return index < scan.tokens.size() && word(index) == spelling && scan.tokens[index].kind != ScanToken::Kind::String;
  }
  // The token just before the partial word, if any.
  std::optional<std::size_t> previous() const {
    // scan.before counts the tokens that come before the partial word, so a value of 0 means the
    // cursor word is the item's first token.
    if (scan.before == 0) return std::nullopt;
    return scan.before - 1;
  }
};

std::vector<CompletionEntry> keyword_entries() {
  std::vector<CompletionEntry> out;
  for (const auto& item : keyword_completions()) {
    CompletionEntry entry;
    entry.label = std::string(item.label);
    entry.kind = static_cast<CompletionKind>(static_cast<int>(item.kind));
    entry.detail = std::string(item.detail);
    if (item.insert_text) {
      entry.insert_text = std::string(*item.insert_text);
      // Only keywords that carry insert text become snippets.
      entry.snippet = true;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

CompletionEntry field_entry(const CatalogueField& field, std::string_view on) {
  CompletionEntry entry{field.name, CompletionKind::Field, field.type, {}, {}, false};
  entry.documentation = "Field of `" + std::string(on) + "`";
  // The documentation names the type the field was reached through, and it adds the owner only
  // when the owner differs from that type.
  if (field.owner != on) entry.documentation += ", declared by `" + field.owner + "`";
  return entry;
}

// When abstract_only is set, which items_at does after `is` in a `mod` item, only abstract types
// are offered.
std::vector<CompletionEntry> type_entries(const CompletionCatalogue& catalogue, bool abstract_only) {
  std::vector<CompletionEntry> out;
  for (const auto& [name, type] : catalogue.types) {
    const bool abstract = type.kind == CatalogueTypeKind::Abstract;
    if (abstract_only && !abstract) continue;
    out.push_back({name, abstract ? CompletionKind::Interface : CompletionKind::Class, std::string(kind_word(type.kind)),
                   describe_type(catalogue, type), {}, false});
  }
  return out;
}

// ---- guards ------------------------------------------------------------------

// `<A, B>` after an assertion's name: each parameter naming a declared type
// tells what principal (an actor type) or resource (a resource or abstract
// type) is inside the assertion.
void assert_guards(const Site& site, std::map<std::string, std::string>& guards) {
  // This needs `assert` at token 0 and `<` at token 2, with the assertion's name between them, and
  // it reads up to `>`. Every kind other than actor fills the resource key, so a later parameter
  // of the same key overwrites an earlier one.
  if (!site.is(0, "assert") || !site.is(2, "<")) return;
  for (std::size_t i = 3; i < site.scan.tokens.size() && !site.is(i, ">"); ++i) {
    const CatalogueType* type = site.catalogue->type(site.word(i));
    if (type == nullptr) continue;
    guards[type->kind == CatalogueTypeKind::Actor ? "actor" : "resource"] = type->name;
  }
}

// `HEAD is T` at the top level of the condition. A top-level `or` means no
// operand holds for the whole condition, so it gives no guard at all.
std::map<std::string, std::string> guards_of(const Site& site) {
  std::map<std::string, std::string> guards;
  assert_guards(site, guards);
  // Only tokens at parenthesis depth 0 are considered; anything nested is skipped.
  int parens = 0;
  const auto& tokens = site.scan.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (site.is(i, "(")) ++parens;
    if (site.is(i, ")")) --parens;
    if (parens != 0) continue;
    // This also throws away any guards already taken from the assertion's parameters.
    if (site.is(i, "or")) return {};
    const auto key = guard_key(site.word(i));
    // A head word right after `.` is a field name and not a head. A guard also needs `is` after
    // the head and one more token after that, which must be a word.
    if (key.empty() || (i > 0 && site.is(i - 1, ".")) || !site.is(i + 1, "is") || i + 2 >= tokens.size()) continue;
    if (tokens[i + 2].kind == ScanToken::Kind::Word) guards[std::string(key)] = std::string(site.word(i + 2));
  }
  return guards;
}

// ---- contexts ----------------------------------------------------------------

// After `HEAD.a.b.`: the fields of the type the path has reached.
std::vector<CompletionEntry> path_fields(const Site& site, std::size_t dot) {
  std::vector<std::string_view> words;
  std::size_t i = dot;
  // This walks backwards through alternating words and dots. With tokens actor . team . lead . and
  // the dot at index 5, words becomes [actor, team, lead]. A token before the first word that is
  // not a dot ends the walk.
  while (i > 0 && site.scan.tokens[i - 1].kind == ScanToken::Kind::Word) {
    words.insert(words.begin(), site.word(i - 1));
    if (i < 2 || !site.is(i - 2, ".")) break;
    i -= 2;
  }
  if (words.empty() || site.catalogue == nullptr) return {};
  const auto key = guard_key(words.front());
  if (key.empty()) return {};
  const auto guards = guards_of(site);
  const auto guard = guards.find(std::string(key));
  if (guard == guards.end()) return {};
  std::string type = guard->second;
  // Each later word steps from the current type through its field's type. Once a step yields an
  // empty type, the walk stops.
  for (std::size_t k = 1; k < words.size() && !type.empty(); ++k) {
    type = entity_type_of(*site.catalogue, site.catalogue->field_type(type, words[k]));
  }
  std::vector<CompletionEntry> out;
  for (const auto& field : site.catalogue->fields_of(type)) out.push_back(field_entry(field, type));
  return out;
}

std::vector<CompletionEntry> rule_entries(const Site& site, std::optional<std::string_view> effect) {
  std::vector<CompletionEntry> out;
  if (site.catalogue == nullptr) return out;
  // Only the first rule of each name is kept; later rules with the same name are skipped.
  std::vector<std::string> seen;
  for (const auto& rule : site.catalogue->rules) {
    if (effect && rule.effect != *effect) continue;
    if (std::find(seen.begin(), seen.end(), rule.name) != seen.end()) continue;
    seen.push_back(rule.name);
    CompletionEntry entry{rule.name, CompletionKind::Function, rule.effect, {}, {}, false};
    // Without the effect typed yet, the entry brings its own.
    if (!effect) entry.insert_text = rule.effect + " " + rule.name;
    out.push_back(std::move(entry));
  }
  return out;
}

// The action a test names: `action "view"` or `action { id: "view" }`.
std::string test_action(const Site& site) {
  const auto& tokens = site.scan.tokens;
  // The first `action` followed by a string gives that string's value. Otherwise the following
  // tokens are searched for `id: "..."` until a `}`. When nothing matches, the result is an empty
  // name.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!site.is(i, "action")) continue;
    if (tokens[i + 1].kind == ScanToken::Kind::String) return grammar::string_value(site.word(i + 1));
    for (std::size_t k = i + 2; k + 2 < tokens.size() && !site.is(k, "}"); ++k) {
      if (site.is(k, "id") && site.is(k + 1, ":") && tokens[k + 2].kind == ScanToken::Kind::String) {
        return grammar::string_value(site.word(k + 2));
      }
    }
  }
  return {};
}

// The types the entity block of `kind` in a test describes: those its
// action applies to when the test names a declared action, else the only
// type of that kind when the schema has exactly one.
std::vector<std::string> test_entity_types(const Site& site, std::string_view kind) {
  // Both `principal` and `actor` blocks describe actor types.
  const bool actor = kind == "principal" || kind == "actor";
  const auto action = site.catalogue->actions.find(test_action(site));
  if (action != site.catalogue->actions.end()) return actor ? action->second.actor_types : action->second.resource_types;
  std::vector<std::string> out;
  for (const auto& [name, type] : site.catalogue->types) {
    if (type.kind == (actor ? CatalogueTypeKind::Actor : CatalogueTypeKind::Resource)) out.push_back(name);
  }
  // With zero candidates or more than one, the block's type is unknown, so nothing is offered.
  if (out.size() != 1) out.clear();
  return out;
}

std::vector<CompletionEntry> test_fields(const Site& site, std::string_view kind) {
  std::vector<CompletionEntry> out;
  if (site.catalogue == nullptr) return out;
  std::vector<std::string> seen;
  // Fields are deduplicated by name across all the types, and the first type that has a field
  // keeps it.
  const auto add = [&](const CatalogueField& field, std::string_view on) {
    if (std::find(seen.begin(), seen.end(), field.name) != seen.end()) return;
    seen.push_back(field.name);
    out.push_back(field_entry(field, on));
  };
  if (kind == "context") {
    const auto action = site.catalogue->actions.find(test_action(site));
    if (action == site.catalogue->actions.end()) return out;
    for (const auto& field : action->second.context_fields) add(field, field.owner);
    return out;
  }
  for (const auto& type : test_entity_types(site, kind)) {
    for (const auto& field : site.catalogue->fields_of(type)) add(field, type);
  }
  return out;
}

// The word before each open brace around the cursor, innermost last.
std::vector<std::string_view> brace_openers(const Site& site) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < site.scan.before; ++i) {
    // A brace at token 0 records an empty opener. A `}` with no open brace is ignored.
    if (site.is(i, "{")) out.push_back(i > 0 ? site.word(i - 1) : std::string_view());
    if (site.is(i, "}") && !out.empty()) out.pop_back();
  }
  return out;
}

std::optional<std::vector<CompletionEntry>> test_context(const Site& site, std::optional<std::size_t> previous) {
  const auto openers = brace_openers(site);
  // With fewer than two openers, the cursor is not inside a block within a test, and items_at
  // falls back to keywords. For `test t { principal { na`, the openers are t and principal.
  if (openers.size() < 2) return std::nullopt;
  if (openers.back() == "expect") {
    std::optional<std::string_view> effect;
    if (previous && (site.is(*previous, "allow") || site.is(*previous, "deny"))) effect = site.word(*previous);
    return rule_entries(site, effect);
  }
  static constexpr std::string_view kKinds[] = {"principal", "actor", "resource", "context"};
  if (openers.size() != 2 || std::find(std::begin(kKinds), std::end(kKinds), openers.back()) == std::end(kKinds)) {
    return std::vector<CompletionEntry>{};  // inside a value: nothing sensible to offer
  }
  // After `:` the cursor is at a value, not a field name.
  if (previous && site.is(*previous, ":")) return std::vector<CompletionEntry>{};
  return test_fields(site, openers.back());
}

std::vector<CompletionEntry> items_at(const Site& site) {
  const auto previous = site.previous();
  // The contexts are tried in a fixed order: a path after `.`, then types after `is`, then test
  // blocks, then keywords.
  if (previous && site.is(*previous, ".")) return path_fields(site, *previous);
  if (previous && site.is(*previous, "is")) {
    if (site.catalogue == nullptr) return {};
    return type_entries(*site.catalogue, site.is(0, "mod"));
  }
  if (site.is(0, "test")) {
    if (auto items = test_context(site, previous)) return std::move(*items);
  }
  return keyword_entries();
}

std::size_t word_start(std::string_view text, std::size_t offset) {
  while (offset > 0 && completion_detail::is_word_byte(text[offset - 1])) --offset;
  return offset;
}

// Inside `import "dir/par`: the folder typed so far, and the partial name.
Completions import_context(std::string_view text, std::size_t offset, const ScanToken& string) {
  // The text runs from just after the opening quote up to the cursor. For `import "lib/po`, typed
  // is "lib/po", the slash is at 3 and name_begin is 4, so the folder is "lib/" and only "po" is
  // replaced.
  const std::string_view typed = text.substr(string.begin + 1, offset - string.begin - 1);
  const auto slash = typed.rfind('/');
  const std::size_t name_begin = slash == std::string_view::npos ? 0 : slash + 1;
  Completions out;
  out.replace_begin = string.begin + 1 + name_begin;
  out.replace_end = offset;
  out.import_folder = std::string(typed.substr(0, name_begin));
  return out;
}

}  // namespace

Completions complete_at(std::string_view text, std::size_t offset, const CompletionCatalogue* catalogue) {
  // An offset past the end of the text is pulled back to the end.
  offset = std::min(offset, text.size());
  const std::size_t begin = word_start(text, offset);
  const ItemScan scan = completion_detail::scan_item(text, begin);
  // Inside a comment, nothing is offered and the range is empty at the cursor.
  if (scan.in_comment) return Completions{offset, offset, {}, std::nullopt};
  if (scan.string) {
    const ScanToken& string = scan.tokens[*scan.string];
    const Site site{text, scan, catalogue};
    // Only a string right after `import` completes as a path; any other string offers nothing.
    if (*scan.string > 0 && site.is(*scan.string - 1, "import")) return import_context(text, offset, string);
    return Completions{offset, offset, {}, std::nullopt};
  }
  const Site site{text, scan, catalogue};
  return Completions{begin, offset, items_at(site), std::nullopt};
}

std::vector<CompletionEntry> import_completions(const std::vector<FolderEntry>& entries) {
  std::vector<CompletionEntry> out;
  for (const auto& entry : entries) {
    // Empty names and names starting with a dot are skipped. Folders get a trailing slash, only
    // `.lirn` files are listed, and all entries are sorted by label.
    if (entry.name.empty() || entry.name.front() == '.') continue;
    if (entry.directory) {
      out.push_back({entry.name + "/", CompletionKind::Folder, "folder", {}, {}, false});
    } else if (entry.name.ends_with(".lirn")) {
      out.push_back({entry.name, CompletionKind::File, "Lirn file", {}, {}, false});
    }
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
  return out;
}

}  // namespace lirn
