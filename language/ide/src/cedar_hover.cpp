// Hover for Cedar files. Words are read from the text around the cursor, so
// hover works on a file that does not parse; only the schema's declarations
// need the schema grammar's records, and a broken schema just shows fewer.
#include "lirn/ide/cedar_hover.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/text/line_index.hpp"
#include "lirn/text/unicode.hpp"

namespace lirn {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Keywords and request variables of the policy language. policy_words consults this table last,
// after method calls, template slots, entity literals, type names and extension functions have
// been tried.
constexpr std::array<Entry, 17> kPolicyWords{{
    {"permit", "**permit** - Starts a policy that allows a request matching its scope and conditions."},
    {"forbid",
     "**forbid** - Starts a policy that denies a request matching its scope and conditions; a matching "
     "forbid overrides every permit."},
    {"when", "**when** - Condition: the policy applies only when the expression is true."},
    {"unless", "**unless** - Condition: the policy applies only when the expression is false."},
    {"if", "**if** - `if c then a else b` is `a` when `c` is true and `b` otherwise."},
    {"then", "**then** - `if c then a else b` is `a` when `c` is true and `b` otherwise."},
    {"else", "**else** - `if c then a else b` is `a` when `c` is true and `b` otherwise."},
    {"in",
     "**in** - Hierarchy membership: the entity on the left is the entity on the right (or one of a set "
     "of entities) or a descendant of it."},
    {"has",
     "**has** - Attribute test: the record or entity on the left has the attribute (or the chain of "
     "attributes, `a has b.c`) on the right."},
    {"like", "**like** - String pattern: `*` matches any run of characters, `\\*` a literal star."},
    {"is",
     "**is** - Entity type test: `principal is User`; `principal is User in Group::\"g\"` also tests "
     "membership."},
    {"true", "**true** - Boolean literal."},
    {"false", "**false** - Boolean literal."},
    {"principal", "**principal** - The entity making the request (e.g. a user)."},
    {"action", "**action** - The action being requested, an entity of type `Action`."},
    {"resource", "**resource** - The entity the request acts on (e.g. a document)."},
    {"context", "**context** - The request's record of additional attributes (e.g. address, time)."},
}};

// Extension constructors, written as calls: `ip("10.0.0.1")`.
constexpr std::array<Entry, 4> kFunctions{{
    {"ip", "**ip(string)** - An IP address or range (`\"10.0.0.0/8\"`), IPv4 or IPv6."},
    {"decimal", "**decimal(string)** - A decimal number with up to four digits after the point."},
    {"datetime", "**datetime(string)** - A point in time (`\"2024-10-15T11:35:00Z\"`)."},
    {"duration", "**duration(string)** - A span of time (`\"1d2h3m4s5ms\"`)."},
}};

// Methods, written after a dot and before a parenthesis: `x.contains(y)`.
constexpr std::array<Entry, 24> kMethods{{
    {"contains", "**contains(x)** - The set holds `x`."},
    {"containsAll", "**containsAll(set)** - The set holds every element of the argument."},
    {"containsAny", "**containsAny(set)** - The set holds at least one element of the argument."},
    {"isEmpty", "**isEmpty()** - The set has no elements."},
    {"hasTag", "**hasTag(key)** - The entity has the tag `key`."},
    {"getTag", "**getTag(key)** - The value of the entity's tag `key` (an error when it has none)."},
    {"isIpv4", "**isIpv4()** - The address is an IPv4 address."},
    {"isIpv6", "**isIpv6()** - The address is an IPv6 address."},
    {"isLoopback", "**isLoopback()** - The address is a loopback address."},
    {"isMulticast", "**isMulticast()** - The address is a multicast address."},
    {"isInRange", "**isInRange(range)** - The address lies in the range (`ip(\"10.0.0.0/8\")`)."},
    {"lessThan", "**lessThan(d)** - The decimal is less than `d`."},
    {"lessThanOrEqual", "**lessThanOrEqual(d)** - The decimal is at most `d`."},
    {"greaterThan", "**greaterThan(d)** - The decimal is greater than `d`."},
    {"greaterThanOrEqual", "**greaterThanOrEqual(d)** - The decimal is at least `d`."},
    {"offset", "**offset(duration)** - The datetime moved by the duration."},
    {"durationSince", "**durationSince(datetime)** - The duration from the argument to the datetime."},
    {"toDate", "**toDate()** - The datetime's day, at midnight."},
    {"toTime", "**toTime()** - The duration since midnight of the datetime's day."},
    {"toDays", "**toDays()** - The duration in whole days."},
    {"toHours", "**toHours()** - The duration in whole hours."},
    {"toMinutes", "**toMinutes()** - The duration in whole minutes."},
    {"toSeconds", "**toSeconds()** - The duration in whole seconds."},
    {"toMilliseconds", "**toMilliseconds()** - The duration in milliseconds."},
}};

// Schema keywords and built-in type names. schema_hover reaches this table only when no
// declaration of the schema matches the word, and an attribute name other than the three appliesTo
// names never reaches it.
constexpr std::array<Entry, 20> kSchemaWords{{
    {"namespace", "**namespace** - Groups declarations under a name: `namespace App { ... }`."},
    {"entity",
     "**entity** - Declares entity types: parents with `in`, attributes in `{ ... }`, tags with `tags`, or "
     "a fixed set of ids with `enum`."},
    {"action",
     "**action** - Declares actions: groups with `in`, and the principal, resource and context types "
     "with `appliesTo`."},
    {"type", "**type** - Declares a common type, a name for a type: `type Address = { street: String };`."},
    {"appliesTo", "**appliesTo** - The principal and resource types, and the context type, of an action."},
    {"principal", "**principal** - The entity types that may make requests with this action."},
    {"resource", "**resource** - The entity types this action may act on."},
    {"context", "**context** - The record type of the context of requests with this action."},
    {"in", "**in** - The parent types of an entity type, or the groups of an action."},
    {"enum", "**enum** - An entity type whose entities are exactly the listed ids."},
    {"tags", "**tags** - The type of the values of the entity's tags."},
    {"Set", "**Set<T>** - A set of values of type `T`."},
    {"String", "**String** - A string."},
    {"Long", "**Long** - A 64-bit signed integer."},
    {"Bool", "**Bool** - `true` or `false`."},
    {"Boolean", "**Boolean** - `true` or `false`."},
    {"ipaddr", "**ipaddr** - An IP address or range, built with `ip(\"...\")`."},
    {"decimal", "**decimal** - A decimal number, built with `decimal(\"...\")`."},
    {"datetime", "**datetime** - A point in time, built with `datetime(\"...\")`."},
    {"duration", "**duration** - A span of time, built with `duration(\"...\")`."},
}};

// Linear scan where the first match wins. The tables hold at most 24 entries. Comparison is exact
// and case-sensitive, so "Bool" matches but "bool" does not.
template <std::size_t N>
std::optional<std::string_view> lookup(const std::array<Entry, N>& table, std::string_view word) {
  for (const auto& [key, markdown] : table) {
    if (key == word) return markdown;
  }
  return std::nullopt;
}

// Only ASCII space, tab, LF and CR count as blank. Any other byte stops skip_forward and
// skip_back.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Half-open byte range [begin, end) into the document text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The word holding the byte at `offset`, or ending just before it.
std::optional<Span> word_at(std::string_view text, std::size_t offset) {
  // An offset equal to the size is allowed; it is a cursor at the very end of the text.
  if (offset > text.size()) return std::nullopt;
  const bool after_word = offset > 0 && is_ascii_word_char(text[offset - 1]);
  // A cursor just behind a word (on a non-word byte, or at the end) steps back one byte onto the
  // word. For "permit (" with offset 6, on the space, the offset becomes 5, the 't', and the word
  // is "permit".
  if ((offset == text.size() || !is_ascii_word_char(text[offset])) && after_word) --offset;
  // No word here: the cursor sits between non-word bytes, or the text is empty.
  if (offset >= text.size() || !is_ascii_word_char(text[offset])) return std::nullopt;
  Span word{offset, offset};
  while (word.begin > 0 && is_ascii_word_char(text[word.begin - 1])) --word.begin;
  while (word.end < text.size() && is_ascii_word_char(text[word.end])) ++word.end;
  // The word covers the maximal run of bytes for which is_ascii_word_char holds, grown in both
  // directions from the chosen byte.
  return word;
}

// The offsets of the first non-blank byte at or after `i`, and of the last
// non-blank byte before `i` (npos for none).
std::size_t skip_forward(std::string_view text, std::size_t i) {
  while (i < text.size() && is_blank(text[i])) ++i;
  // Returns text.size() when only blanks remain.
  return i;
}
// Returns the index of the byte itself, not one past it. npos means only blanks, or nothing at
// all, lie before i.
std::size_t skip_back(std::string_view text, std::size_t i) {
  while (i > 0 && is_blank(text[i - 1])) --i;
  return i == 0 ? std::string_view::npos : i - 1;
}

// '\0' stands for "no byte there", so comparisons with '(' or ':' simply fail.
char char_after(std::string_view text, std::size_t i) {
  i = skip_forward(text, i);
  return i < text.size() ? text[i] : '\0';
}
// Mirrors char_after but looks backwards; '\0' again means nothing before the word.
char char_before(std::string_view text, std::size_t i) {
  i = skip_back(text, i);
  return i == std::string_view::npos ? '\0' : text[i];
}

// Compares two bytes. When only one byte is left, the shorter substring compares unequal.
bool at_colons(std::string_view text, std::size_t i) { return text.substr(i, 2) == "::"; }

// The end of the string literal starting at `i` (a quote), or npos.
std::size_t string_end(std::string_view text, std::size_t i) {
  // Scanning starts after the opening quote, and a backslash skips the byte after it. For `"a\"b"`
  // at 0: k=2 is the backslash, so k jumps past the escaped quote at 3, and the closing quote at 5
  // gives the result 6, one past it.
  for (std::size_t k = i + 1; k < text.size(); ++k) {
    if (text[k] == '\\') {
      ++k;
    } else if (text[k] == '"') {
      return k + 1;
    }
  }
  // An unterminated string yields npos, and entity_literal then reports no entity.
  return std::string_view::npos;
}

// `A::B::"id"` around a word of its type path: the path as written between
// the words, and the id token.
struct EntityLiteral {
  // The path rebuilt with "::" between its words, so any blanks written around the colons are
  // dropped.
  std::string type;
  // The id token including its quotes, viewing the document text.
  std::string_view id;
};

// Works in two phases. It first walks back over `Word ::` pairs to the first word of the path,
// then walks forward over `:: Word` pairs until a quoted id. Blanks between tokens are allowed in
// both directions. For `Ns :: User::"alice"` with the word `User`, the type is "Ns::User" and the
// id is `"alice"`.
std::optional<EntityLiteral> entity_literal(std::string_view text, Span word) {
  // Back to the first word of the path.
  Span first = word;
  for (;;) {
    const std::size_t colon = skip_back(text, first.begin);
    // colon is the index of the second ':', so the pair starts at colon-1. colon < 1 keeps that
    // subtraction from wrapping.
    if (colon == std::string_view::npos || colon < 1 || !at_colons(text, colon - 1)) break;
    const std::size_t prev = skip_back(text, colon - 1);
    if (prev == std::string_view::npos || !is_ascii_word_char(text[prev])) break;
    // prev holds a word byte, so word_at finds a word here every time.
    first = *word_at(text, prev);
  }
  std::string type(text.substr(first.begin, first.end - first.begin));
  std::size_t i = first.end;
  for (;;) {
    i = skip_forward(text, i);
    // A path that is not followed by `::` is no entity literal; a plain `principal` ends here.
    if (!at_colons(text, i)) return std::nullopt;
    i = skip_forward(text, i + 2);
    // A quote right after `::` ends the path and begins the id.
    if (i < text.size() && text[i] == '"') {
      const std::size_t end = string_end(text, i);
      if (end == std::string_view::npos) return std::nullopt;
      return EntityLiteral{std::move(type), text.substr(i, end - i)};
    }
    const auto next = word_at(text, i);
    // The path continues only with a word starting exactly at i. Anything else, such as `::{`,
    // means no literal.
    if (!next || next->begin != i) return std::nullopt;
    type += "::" + std::string(text.substr(next->begin, next->end - next->begin));
    i = next->end;
  }
}

// `Ns::User` with the word `User`: a type named inside a namespace.
bool follows_colons(std::string_view text, Span word) {
  // Blanks may sit between the `::` and the word. policy_words tries entity_literal first, so this
  // catches paths without an id, such as `principal is Ns::User`.
  const std::size_t prev = skip_back(text, word.begin);
  return prev != std::string_view::npos && prev >= 1 && at_colons(text, prev - 1);
}

// The whole previous word must be `is`, so `this User` does not count, because word_at returns all
// of "this".
bool follows_is(std::string_view text, Span word) {
  const std::size_t prev = skip_back(text, word.begin);
  if (prev == std::string_view::npos || !is_ascii_word_char(text[prev])) return false;
  const Span before = *word_at(text, prev);
  return text.substr(before.begin, before.end - before.begin) == "is";
}

// The order of the checks fixes the meaning of a word. After a dot, only a method call has a
// meaning. Next come the `?principal` and `?resource` template slots, then entity literals, then
// type names after `is` or `::`, then extension functions before `(`, and finally keywords. For
// example, `context.ip` yields nothing, while `ip(` yields the function text.
std::optional<std::string> policy_words(std::string_view text, Span word) {
  const std::string_view name = text.substr(word.begin, word.end - word.begin);
  const char before = char_before(text, word.begin);
  const char after = char_after(text, word.end);
  if (before == '.') {
    // An attribute has no meaning of its own; a method call has.
    if (after != '(') return std::nullopt;
    if (auto method = lookup(kMethods, name)) return std::string(*method);
    return std::nullopt;
  }
  // before is the nearest non-blank byte, so `? principal` also counts as a slot.
  if (before == '?' && (name == "principal" || name == "resource")) {
    return "**?" + std::string(name) + "** - Template slot: the " + std::string(name) +
           " entity given when the template is linked.";
  }
  // For `Action::"view"` the result is the action `Action::"view"`. For `User::"alice"` it is the
  // entity `"alice"` of type `User`. The id keeps its quotes.
  if (auto entity = entity_literal(text, word)) {
    // A namespaced action type such as `App::Action` also counts as an action.
    const bool is_action = entity->type == "Action" || entity->type.ends_with("::Action");
    if (is_action) return "**action** `" + entity->type + "::" + std::string(entity->id) + "`";
    return "**entity** `" + std::string(entity->id) + "` of type `" + entity->type + "`";
  }
  if (follows_is(text, word) || follows_colons(text, word)) {
    return "**entity type** `" + std::string(name) + "`";
  }
  // A word such as `if` followed by `(` is not a function, so it falls through to the keyword
  // table.
  if (after == '(') {
    if (auto function = lookup(kFunctions, name)) return std::string(*function);
  }
  if (auto keyword = lookup(kPolicyWords, name)) return std::string(*keyword);
  return std::nullopt;
}

namespace schema = cedar_schema_grammar;

// A declaration of the schema, with the namespace it sits in.
struct Declaration {
  std::string_view what;  // "entity type", "action", "common type"
  std::string name;       // without quotes
  // Empty for a top-level declaration; otherwise the namespace path as it is stored in the parsed
  // schema.
  std::string_view name_space;
  // The span of the whole declaration, shared by every name of a multi-name declaration;
  // declaration_markdown uses it to show the source.
  grammar::SourceSpan span;
};

// Strips one pair of surrounding quotes and leaves any escapes inside as written. A lone `"` of
// size 1 is returned unchanged.
std::string unquoted(std::string_view name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return std::string(name.substr(1, name.size() - 2));
  return std::string(name);
}

// Each overload pushes one entry per declared name, so `entity A, B` yields two entries that show
// the same declaration. Entity and common type names are kept as written; action names are
// unquoted.
void add(const schema::EntityDecl& decl, std::string_view ns, std::vector<Declaration>& out) {
  out.push_back({"entity type", decl.name.value, ns, decl.span});
  for (const auto& extra : decl.extra_names) out.push_back({"entity type", extra.name.value, ns, decl.span});
}
void add(const schema::ActionDecl& decl, std::string_view ns, std::vector<Declaration>& out) {
  out.push_back({"action", unquoted(decl.name.value), ns, decl.span});
  for (const auto& extra : decl.extra_names) out.push_back({"action", unquoted(extra.name.value), ns, decl.span});
}
void add(const schema::TypeAliasDecl& decl, std::string_view ns, std::vector<Declaration>& out) {
  out.push_back({"common type", decl.name.value, ns, decl.span});
}

// Flattens top-level items and namespace members into one list in document order. Namespace
// members get the namespace path; top-level items get an empty namespace.
std::vector<Declaration> declarations(const schema::Schema& parsed) {
  std::vector<Declaration> out;
  for (const schema::SchemaItem& item : parsed.items) {
    std::visit(
        [&](const auto& alt) {
          using Alt = std::decay_t<decltype(alt)>;
          if constexpr (std::is_same_v<Alt, schema::SchemaItem::Namespace>) {
            for (const auto& inner : alt.decl.decls) {
              std::visit([&](const auto& d) { add(d.decl, alt.decl.path.value, out); }, inner.node);
            }
          } else {
            // A top-level declaration, which has no namespace.
            add(alt.decl, {}, out);
          }
        },
        item.node);
  }
  return out;
}

// Long declarations are cut: a hover is a reminder, not the file.
constexpr std::size_t kMaxShownBytes = 600;

// Builds a header such as "**entity type** `User` in namespace `App`", followed by the
// declaration's source in a cedarschema block. Span offsets are clamped to the text, so a span
// past the end gives a short or empty snippet. A 1000-byte declaration shows its first 600 bytes
// and then a "..." line.
std::string declaration_markdown(std::string_view text, const Declaration& d) {
  std::string out = "**" + std::string(d.what) + "** `" + d.name + "`";
  if (!d.name_space.empty()) out += " in namespace `" + std::string(d.name_space) + "`";
  const std::size_t begin = std::min<std::size_t>(d.span.start_byte, text.size());
  // end is kept between begin and the text size, so end - begin never wraps.
  const std::size_t end = std::clamp<std::size_t>(d.span.end_byte, begin, text.size());
  std::string source(text.substr(begin, std::min(end - begin, kMaxShownBytes)));
  if (end - begin > kMaxShownBytes) source += "\n...";
  return out + "\n\n```cedarschema\n" + source + "\n```";
}

// Unless the word follows a dot, every declaration whose name equals the word is listed, separated
// by horizontal rules. Because action names are unquoted, `view` matches both an entity type and
// an action named view. When nothing matches, or the schema does not parse into a value, the
// keyword table is the fallback.
std::optional<std::string> schema_hover(std::string_view text, Span word, const TSTree* tree) {
  const std::string_view name = text.substr(word.begin, word.end - word.begin);
  if (char_before(text, word.begin) != '.') {
    // Reuses the caller's syntax tree when one is given; otherwise it parses the text again.
    const auto parsed = tree != nullptr ? schema::extract_schema(text, tree) : schema::parse_schema(text);
    if (parsed.value) {
      std::string out;
      for (const Declaration& d : declarations(*parsed.value)) {
        if (d.name != name) continue;
        if (!out.empty()) out += "\n\n---\n\n";
        out += declaration_markdown(text, d);
      }
      if (!out.empty()) return out;
    }
  }
  // An attribute name (`type: String`) is not a keyword, except the three
  // names of `appliesTo`.
  if (char_after(text, word.end) == ':' && !at_colons(text, skip_forward(text, word.end))) {
    // Only `principal`, `resource` and `context` written as `name:` go on to the keyword lookup.
    if (name != "principal" && name != "resource" && name != "context") return std::nullopt;
  }
  if (auto keyword = lookup(kSchemaWords, name)) return std::string(*keyword);
  return std::nullopt;
}

// What a policy's entity type or action reference names: the type path
// (`Ns::User`, `Action` for actions) and the declared name.
struct Reference {
  // Either "entity type" or "action", compared with Declaration::what.
  std::string_view what;
  // Empty when the reference has no path prefix; schema_declarations then accepts a declaration
  // from any namespace.
  std::string name_space;
  std::string name;
};

// Splits at the last "::": "A::B::User" gives {"A::B", "User"}, and "User" gives {"", "User"}.
std::pair<std::string, std::string> split_type(std::string_view type) {
  const auto colons = type.rfind("::");
  if (colons == std::string_view::npos) return {std::string(), std::string(type)};
  return {std::string(type.substr(0, colons)), std::string(type.substr(colons + 2))};
}

// Only entity literals and type names after `is` or `::` are references; keywords and methods are
// not. `Ns::Action::"view"` names the action view in namespace Ns, and `User::"alice"` names the
// entity type User.
std::optional<Reference> reference_at(std::string_view text, Span word) {
  if (char_before(text, word.begin) == '.') return std::nullopt;
  if (auto entity = entity_literal(text, word)) {
    auto [ns, last] = split_type(entity->type);
    if (last == "Action") return Reference{"action", ns, unquoted(entity->id)};
    return Reference{"entity type", ns, last};
  }
  if (follows_is(text, word) || follows_colons(text, word)) {
    // `Ns::User`: the word and the path before it.
    std::size_t begin = word.begin;
    // Only `::` written directly between words extends the path here. In `A :: User` the loop
    // stops at once, so the namespace stays empty and any namespace matches.
    while (begin >= 2 && at_colons(text, begin - 2)) {
      const auto previous = word_at(text, begin - 3);
      if (!previous || previous->end != begin - 2) break;
      begin = previous->begin;
    }
    auto [ns, last] = split_type(text.substr(begin, word.end - begin));
    return Reference{"entity type", ns, last};
  }
  return std::nullopt;
}

// Every schema source is parsed again on each hover, and sources that fail to parse are skipped. A
// declaration must match in kind and name, and in namespace only when the reference has one. Each
// match starts with a rule and ends with the name of its source. The result is empty when nothing
// matches.
std::string schema_declarations(const std::vector<CedarSchemaSource>& schemas, const Reference& reference) {
  std::string out;
  for (const auto& source : schemas) {
    const auto parsed = schema::parse_schema(source.text);
    if (!parsed.value) continue;
    for (const Declaration& d : declarations(*parsed.value)) {
      if (d.what != reference.what || d.name != reference.name) continue;
      if (!reference.name_space.empty() && d.name_space != reference.name_space) continue;
      out += "\n\n---\n\n" + declaration_markdown(source.text, d) + "\n\nDeclared in `" + source.name + "`";
    }
  }
  return out;
}

std::optional<std::string> policy_hover(std::string_view text, Span word, const std::vector<CedarSchemaSource>& schemas) {
  auto markdown = policy_words(text, word);
  // Schema declarations are only appended to text that policy_words produced, so a declared name
  // with no hover text of its own, such as an attribute, still gets nothing.
  if (!markdown || schemas.empty()) return markdown;
  if (const auto reference = reference_at(text, word)) *markdown += schema_declarations(schemas, *reference);
  return markdown;
}

// Positions use the UTF-8 encoding, matching the byte offsets that word spans are measured in.
Position library_position(const LineIndex& lines, std::size_t offset) {
  return lines.position(offset, PositionEncoding::Utf8);
}

}  // namespace

// Forwards the call with an empty list of schema sources.
std::optional<CedarHover> cedar_hover_at(DocumentKind kind, std::string_view text, Position position) {
  return cedar_hover_at(kind, text, position, {});
}

std::optional<CedarHover> cedar_hover_at(DocumentKind kind, std::string_view text, Position position,
                                         const std::vector<CedarSchemaSource>& schemas, const TSTree* tree) {
  // Every kind other than Lirn is treated as Cedar; anything that is not a policy goes to
  // schema_hover.
  if (kind == DocumentKind::Lirn) return std::nullopt;
  const LineIndex lines(text, LineBreaks::Newline);
  // The cursor becomes a byte offset in UTF-8 units, the units word_at scans in.
  const auto word = word_at(text, lines.offset(position, PositionEncoding::Utf8));
  if (!word) return std::nullopt;
  auto markdown = kind == DocumentKind::CedarPolicy ? policy_hover(text, *word, schemas) : schema_hover(text, *word, tree);
  if (!markdown) return std::nullopt;
  // The range covers the whole word, not just the cursor position.
  return CedarHover{std::move(*markdown),
                    Range{library_position(lines, word->begin), library_position(lines, word->end)}};
}

}  // namespace lirn
