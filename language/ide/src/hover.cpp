// Lirn hover: the grammar records place rules, expectation entries, paths
// and declarations; the catalogue gives their declared types; the test
// results give a rule's coverage.
#include "lirn/ide/hover.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <type_traits>
#include <variant>
#include <vector>

#include "expr_walk.hpp"
#include "lirn/ide/completion_catalogue.hpp"
#include "lirn/ide/keywords.hpp"
#include "lirn/ide/semantic_diagnostics.hpp"

namespace lirn {
namespace {

using Guards = std::map<std::string, std::string>;

// Holds when the offset lies within the span, counting both ends, so a cursor just after the last
// byte still hits; an empty span never holds. For example, a span of 10..14 holds offsets 10 to 14
// but not 15.
bool holds(const grammar::SourceSpan& span, std::size_t offset) {
  return span.start_byte <= offset && offset <= span.end_byte && span.start_byte < span.end_byte;
}

// A rule's text is shown up to this many bytes: a hover is a reminder.
constexpr std::size_t kMaxShownBytes = 600;

// Looks first at the coverage entry with the rule's own index and uses it if its name matches,
// then falls back to the first entry of that name. With no run or no match the text says there are
// no results; otherwise the has_positive and has_negative pair chooses one of four texts.
std::string coverage_text(const std::optional<InlineTestRun>& run, const CatalogueRule& rule) {
  const RuleCoverage* found = nullptr;
  if (run) {
    const auto& coverage = run->coverage;
    if (rule.index < coverage.size() && coverage[rule.index].name == rule.name) found = &coverage[rule.index];
    for (std::size_t i = 0; found == nullptr && i < coverage.size(); ++i) {
      if (coverage[i].name == rule.name) found = &coverage[i];
    }
  }
  if (found == nullptr) return "no test results (the file has no tests, or they could not run)";
  const bool applies = found->has_positive;
  const bool not_applies = found->has_negative;
  if (applies && not_applies) return "covered both ways (a test makes it apply, another makes it not apply)";
  if (applies) return "partly covered: no test makes it not apply";
  if (not_applies) return "partly covered: no test makes it apply";
  return "not covered: no test makes it apply";
}

// Clamps the rule's span to the text so a stale span cannot read past it, and cuts the body at
// kMaxShownBytes. For example, a span of 100..900 shows 600 bytes followed by a line of "...". The
// coverage line comes from the document's latest test run.
std::string rule_markdown(const DocumentAnalysis& analysis, const CatalogueRule& rule) {
  const std::string_view text = analysis.text();
  const std::size_t begin = std::min<std::size_t>(rule.span.start_byte, text.size());
  const std::size_t end = std::clamp<std::size_t>(rule.span.end_byte, begin, text.size());
  std::string body(text.substr(begin, std::min(end - begin, kMaxShownBytes)));
  if (end - begin > kMaxShownBytes) body += "\n...";
  return "**" + rule.effect + "** rule `" + rule.name + "`\n\n```lirn\n" + body + "\n```\n\nCoverage: " +
         coverage_text(analysis.test_run(), rule);
}

// Linear scan that returns the first catalogue rule with this name, or nullptr when there is none.
const CatalogueRule* rule_named(const CompletionCatalogue& catalogue, std::string_view name) {
  for (const auto& rule : catalogue.rules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// Only expect blocks are searched. The first entry whose name span holds the cursor decides the
// result: if its name matches no catalogue rule, the search stops with no hover rather than trying
// later entries.
std::optional<LirnHover> expect_entry_hover(const DocumentAnalysis& analysis, const CompletionCatalogue& catalogue,
                                            const grammar::TestBlock& test, std::size_t offset) {
  for (const auto& item : test.items) {
    const auto* block = std::get_if<grammar::TestItem::ExpectBlock>(&item.node);
    if (block == nullptr) continue;
    for (const auto& entry : block->expect.entries) {
      if (!holds(entry.name.span, offset)) continue;
      const CatalogueRule* rule = rule_named(catalogue, grammar::string_value(entry.name.value));
      if (rule == nullptr) return std::nullopt;
      return LirnHover{rule_markdown(analysis, *rule), entry.name.span.start_byte, entry.name.span.end_byte};
    }
  }
  return std::nullopt;
}

// ---- paths -------------------------------------------------------------------

// Every path of a condition.
std::vector<const grammar::Path*> paths_of(const grammar::Expr& root) {
  // The pointers refer to paths inside `root`, so the result is only usable while that expression
  // lives.
  std::vector<const grammar::Path*> out;
  walk_conditions(root, [&](const grammar::Expr& current) {
    for_each_path(current, [&](const grammar::Path& path) { out.push_back(&path); });
    return true;
  });
  return out;
}

// The lookup tells assert_type_guards three things about a name: true for an actor type, false for
// any other type in the catalogue, and nullopt when the catalogue does not know the name.
Guards assert_guards(const grammar::AssertDef& def, const CompletionCatalogue& catalogue) {
  return assert_type_guards(def, [&](const std::string& name) -> std::optional<bool> {
    const CatalogueType* type = catalogue.type(name);
    if (type == nullptr) return std::nullopt;
    return type->kind == CatalogueTypeKind::Actor;
  });
}

// Only these four ASCII bytes count as space here; other whitespace ends a scan.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The field segment of `path` under the cursor: its index and bytes.
struct SegmentAt {
  std::size_t index = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Rescans the text from the end of the path head. For each segment it skips spaces, requires a
// '.', skips spaces again and requires the segment's name bytes. For example, in "user . name"
// with the head ending at byte 4, the '.' is at 5 and "name" spans 7..11, so an offset of 9 gives
// {0, 7, 11}. A non-field segment or text that does not match gives no result.
std::optional<SegmentAt> segment_at(std::string_view text, const grammar::Path& path, std::size_t offset) {
  std::size_t i = path.head.span.end_byte;
  for (std::size_t k = 0; k < path.segments.size(); ++k) {
    const auto* field = std::get_if<grammar::PathSegment::Field>(&path.segments[k].node);
    if (field == nullptr) return std::nullopt;
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || text[i] != '.') return std::nullopt;
    ++i;
    while (i < text.size() && is_space(text[i])) ++i;
    if (text.substr(i, field->name.size()) != field->name) return std::nullopt;
    const std::size_t end = i + field->name.size();
    // Both ends are inclusive, so a cursor just after the name still selects it.
    if (i <= offset && offset <= end) return SegmentAt{k, i, end};
    i = end;
  }
  return std::nullopt;
}

// Names the owning type and its kind when the owner is known, and adds the declaring type only
// when it differs, as happens for a field that comes from another type.
std::string field_markdown(std::string_view name, std::string_view type, const CatalogueType* owner,
                           std::string_view declared_by) {
  std::string out = "**field** `" + std::string(name) + "`: `" + std::string(type) + "`";
  if (owner != nullptr) {
    out += "\n\nOn " + std::string(kind_word(owner->kind)) + " `" + owner->name + "`";
    if (declared_by != owner->name) out += ", declared by `" + std::string(declared_by) + "`";
  } else {
    out += "\n\nDeclared by `" + std::string(declared_by) + "`";
  }
  return out;
}

// The head's guard gives the type of the first segment. Each earlier segment moves `owner` to the
// entity type of the matching field, and the segment under the cursor is described against the
// owner reached at that point. A head with no guard gives no hover, and so does an empty entity
// type part way along.
std::optional<LirnHover> path_hover(std::string_view text, const CompletionCatalogue& catalogue,
                                    const grammar::Path& path, const Guards& guards, std::size_t offset) {
  const auto at = segment_at(text, path, offset);
  if (!at) return std::nullopt;
  const auto guard = guards.find(std::string(guard_key(path.head.value)));
  if (guard == guards.end()) return std::nullopt;
  std::string owner = guard->second;
  for (std::size_t k = 0; k <= at->index; ++k) {
    const auto& name = std::get<grammar::PathSegment::Field>(path.segments[k].node).name;
    for (const auto& field : catalogue.fields_of(owner)) {
      if (field.name != name) continue;
      if (k == at->index) {
        return LirnHover{field_markdown(name, field.type, catalogue.type(owner), field.owner), at->begin, at->end};
      }
      owner = entity_type_of(catalogue, field.type);
      break;
    }
    // An empty owner means the previous field's type names no entity, so there is nothing further
    // to look up.
    if (owner.empty()) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<LirnHover> condition_hover(std::string_view text, const CompletionCatalogue& catalogue,
                                         const grammar::Expr& condition, const Guards& guards, std::size_t offset) {
  // Only paths whose span holds the cursor are tried, and the first one that yields a hover wins.
  for (const grammar::Path* path : paths_of(condition)) {
    if (!holds(path->span, offset)) continue;
    if (auto found = path_hover(text, catalogue, *path, guards, offset)) return found;
  }
  return std::nullopt;
}

// Only types declared in this document are searched, not imported ones. The field's name is taken
// to start at its span's start, so the cursor must fall in start..start+name length; for example,
// a span starting at 40 with the name "age" takes offsets 40 to 43.
std::optional<LirnHover> declared_field_hover(const CompletionCatalogue& catalogue, std::size_t offset) {
  for (const auto& [name, type] : catalogue.types) {
    if (type.imported) continue;
    for (const auto& field : type.fields) {
      if (!holds(field.span, offset) || offset > field.span.start_byte + field.name.size()) continue;
      return LirnHover{field_markdown(field.name, field.type, &type, field.owner), field.span.start_byte,
                       field.span.start_byte + field.name.size()};
    }
  }
  return std::nullopt;
}

// ---- items -------------------------------------------------------------------

std::optional<LirnHover> item_hover(const DocumentAnalysis& analysis, const CompletionCatalogue& catalogue,
                                    const grammar::TopLevelItem& item, std::size_t offset) {
  const std::string_view text = analysis.text();
  if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
    for (const auto& placed : catalogue.rules) {
      // A placed rule is matched to this item by an equal definition span. Only a named rule whose
      // name span holds the cursor shows the rule card; otherwise the body is searched for a field
      // path.
      if (placed.named && placed.span == rule->def.span && holds(placed.name_span, offset)) {
        return LirnHover{rule_markdown(analysis, placed), placed.name_span.start_byte, placed.name_span.end_byte};
      }
    }
    if (!rule->def.body) return std::nullopt;
    // Guards come from the `is` type checks inside the rule body itself.
    return condition_hover(text, catalogue, rule->def.body->expr, collect_grammar_is_type_guards(rule->def.body->expr), offset);
  }
  if (const auto* assert_item = std::get_if<grammar::TopLevelItem::Assert>(&item.node)) {
    const auto& def = *assert_item->def;
    // An assert's guards also use the catalogue to tell actor types from other types.
    return condition_hover(text, catalogue, def.body.expr, assert_guards(def, catalogue), offset);
  }
  if (const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node)) {
    return expect_entry_hover(analysis, catalogue, test->def, offset);
  }
  // Any module item checks the field declarations of every non-imported catalogue type, not only
  // those inside this item.
  if (std::holds_alternative<grammar::TopLevelItem::Mod>(item.node)) return declared_field_hover(catalogue, offset);
  return std::nullopt;
}

// The word at (or just before) `offset`: letters, digits, `_` and any
// non-ASCII byte.
bool is_word_byte(char c) {
  // The cast to unsigned char keeps std::isalnum defined for bytes above 127, and counting those
  // bytes as word bytes keeps UTF-8 names whole.
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 || byte == '_' || byte >= 0x80;
}

// Extends left and right from the offset, so a cursor just after a word still finds it. For
// example, with the cursor at the end of "x is User", begin moves back to 'U' and end stays put,
// which gives "User".
std::optional<LirnHover> type_name_hover(std::string_view text, const CompletionCatalogue& catalogue,
                                         std::size_t offset) {
  std::size_t begin = offset;
  while (begin > 0 && is_word_byte(text[begin - 1])) --begin;
  std::size_t end = offset;
  while (end < text.size() && is_word_byte(text[end])) ++end;
  if (begin == end) return std::nullopt;
  std::size_t before = begin;
  while (before > 0 && is_space(text[before - 1])) --before;
  // A name that directly follows a '.', with spaces allowed between, is a path segment and not a
  // type.
  if (before > 0 && text[before - 1] == '.') return std::nullopt;  // a field that happens to share the name
  const CatalogueType* type = catalogue.type(text.substr(begin, end - begin));
  if (type == nullptr) return std::nullopt;
  return LirnHover{describe_type(catalogue, *type), begin, end};
}

std::optional<LirnHover> keyword_hover(std::string_view text, std::size_t offset) {
  // When there is no earlier newline, rfind gives npos and adding 1 wraps to 0, which is the start
  // of the text.
  const std::size_t line_begin = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;  // npos + 1 == 0
  std::size_t line_end = text.find('\n', offset);
  if (line_end == std::string_view::npos) line_end = text.size();
  std::string_view line = text.substr(line_begin, line_end - line_begin);
  // A cursor at the end of a CRLF line is past the line, as at the end of
  // any other line.
  if (line.ends_with('\r')) line.remove_suffix(1);
  const auto found = keyword_hover_at(line, Position{0, static_cast<std::uint32_t>(offset - line_begin)});
  if (!found) return std::nullopt;
  return LirnHover{std::string(found->markdown), line_begin + found->range.start.character,
                   line_begin + found->range.end.character};
}

}  // namespace

// Checks in a fixed order: the grammar items that contain the offset, then a type name at the
// cursor, then keywords. Keywords are tried even when there are no grammar records. An offset
// equal to the text size is accepted, since it is the end of the last word.
std::optional<LirnHover> lirn_hover_at(const DocumentAnalysis& analysis, std::size_t offset) {
  const std::string_view text = analysis.text();
  if (offset > text.size()) return std::nullopt;
  const auto* records = analysis.grammar();
  if (records != nullptr && records->program) {
    const CompletionCatalogue& catalogue = analysis.completion_catalogue();
    for (const auto& item : records->program->items) {
      if (!holds(item.span, offset)) continue;
      if (auto found = item_hover(analysis, catalogue, item, offset)) return found;
    }
    if (auto found = type_name_hover(text, catalogue, offset)) return found;
  }
  return keyword_hover(text, offset);
}

}  // namespace lirn
