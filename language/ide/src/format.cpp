#include "lirn/ide/format.hpp"

#include <algorithm>
#include <cctype>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "lirn/syntax/keywords.hpp"

namespace lirn {

namespace {

constexpr std::string_view kIndent = "    ";
constexpr std::string_view kSyntaxErrors = "Cannot format: file has syntax errors";

std::string_view trim(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string indent(std::size_t depth) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += kIndent;
  return out;
}

std::string_view effect_text(const grammar::Effect& effect) {
  return std::holds_alternative<grammar::Effect::Allow>(effect.node) ? "allow" : "deny";
}

// In the order of the record's alternatives: the symbols, then the words.
std::string_view op_text(const grammar::CompareOp& op) {
  static constexpr std::string_view kSymbols[] = {"==", "!=", "<=", ">=", "<", ">"};
  const std::size_t index = op.node.index();
  if (index < std::size(kSymbols)) return kSymbols[index];
  return kOperatorWords[index - std::size(kSymbols)].word;
}

// Whole numbers within the signed 64-bit range print as integers, others in
// the shortest form that reads back to the same double. Infinities (from
// literals too large for a double) print as a literal that overflows again,
// so the output still parses.
std::string number_text(double value) {
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
  if (std::isnan(value)) return "0";
  if (value == std::trunc(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string test_value_text(const grammar::TestValue& value) {
  using V = grammar::TestValue;
  if (const auto* s = std::get_if<V::StringLit>(&value.node)) return s->text;
  if (const auto* n = std::get_if<V::NumberLit>(&value.node)) return number_text(n->value);
  if (std::holds_alternative<V::True>(value.node)) return "true";
  if (std::holds_alternative<V::False>(value.node)) return "false";
  if (std::holds_alternative<V::Null>(value.node)) return "null";
  // Commas stay where the text has them.
  std::string out;
  if (const auto* o = std::get_if<V::Object>(&value.node)) {
    if (o->fields.empty()) return "{}";
    for (const auto& field : o->fields) {
      out += (out.empty() ? "" : " ") + field.key + ": " + test_value_text(*field.value) + (field.comma ? "," : "");
    }
    return "{ " + out + " }";
  }
  for (const auto& item : std::get<V::Array>(value.node).items) {
    out += (out.empty() ? "" : " ") + test_value_text(item.value) + (item.comma ? "," : "");
  }
  return "[" + out + "]";
}

std::string rule_text(const grammar::RuleDef& rule) {
  std::string out(effect_text(rule.effect));
  if (rule.name) out += " " + rule.name->value;
  if (!rule.body) return out + ";\n";
  return out + " if\n" + std::string(kIndent) + format_expr(rule.body->expr, 0) + ";\n";
}

std::string test_text(const grammar::TestBlock& test) {
  std::string out = "test " + test.name.value + " {\n";
  const std::string in1(kIndent);
  const std::string in2 = in1 + in1;
  for (const auto& item : test.items) {
    if (const auto* e = std::get_if<grammar::TestItem::Entity>(&item.node)) {
      if (e->entity.value) {
        out += in1 + e->entity.kind + " " + test_value_text(*e->entity.value) + "\n";
        continue;
      }
      out += in1 + e->entity.kind + " {\n";
      for (const auto& field : e->entity.fields) {
        out += in2 + field.key + ": " + test_value_text(*field.value) + (field.comma ? ",\n" : "\n");
      }
      out += in1 + "}\n";
    } else if (const auto* s = std::get_if<grammar::TestItem::ExpectSimple>(&item.node)) {
      out += in1 + "expect " + std::string(effect_text(s->expect.effect)) + "\n";
    } else {
      const auto& block = std::get<grammar::TestItem::ExpectBlock>(item.node).expect;
      out += in1 + "expect {\n";
      for (const auto& entry : block.entries) {
        out += in2 + std::string(effect_text(entry.effect)) + " " + entry.name.value + (entry.comma ? ",\n" : "\n");
      }
      out += in1 + "}\n";
    }
  }
  return out + "}\n";
}

// The item's source text, for items copied as written.
std::string copied_text(std::string_view text, const grammar::SourceSpan& span) {
  const std::size_t start = std::min<std::size_t>(span.start_byte, text.size());
  const std::size_t end = std::min<std::size_t>(span.end_byte, text.size());
  return std::string(text.substr(start, end - start)) + "\n";
}

bool is_copied(const grammar::TopLevelItem& item) {
  return std::holds_alternative<grammar::TopLevelItem::Mod>(item.node) ||
         std::holds_alternative<grammar::TopLevelItem::Assert>(item.node);
}

std::string item_text(std::string_view text, const grammar::TopLevelItem& item) {
  if (const auto* r = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) return rule_text(r->def);
  if (const auto* t = std::get_if<grammar::TopLevelItem::Test>(&item.node)) return test_text(t->def);
  if (std::holds_alternative<grammar::TopLevelItem::UseSchema>(item.node)) return "use schema;\n";
  if (const auto* i = std::get_if<grammar::TopLevelItem::Import>(&item.node)) return "import " + i->def.path + ";\n";
  return copied_text(text, item.span);
}

bool uses_schema(const grammar::Program& program) {
  for (const auto& item : program.items) {
    if (std::holds_alternative<grammar::TopLevelItem::UseSchema>(item.node)) return true;
  }
  return false;
}

// Comments inside the items copied as written travel with the copy and are
// not emitted again. Items and comments both come in text order, so one
// forward walk over the items serves all comments.
std::vector<SourceComment> comments_outside_copied_items(std::string_view text, const grammar::Program& program) {
  std::vector<SourceComment> out;
  const auto& items = program.items;
  std::size_t item = 0;
  for (auto& comment : source_comments(text)) {
    while (item < items.size() && items[item].span.end_byte <= comment.offset) ++item;
    const bool copied =
        item < items.size() && is_copied(items[item]) && items[item].span.start_byte <= comment.offset;
    if (!copied) out.push_back(std::move(comment));
  }
  return out;
}

}  // namespace

std::vector<SourceComment> source_comments(std::string_view text) {
  std::vector<SourceComment> out;
  std::uint32_t line = 0;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      line_start = i + 1;
    } else if (c == '"') {
      // A string runs to the next unescaped quote; it may span lines.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
          ++i;
        } else if (text[i] == '\n') {
          ++line;
          line_start = i + 1;
        }
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const std::size_t end = std::min(text.find('\n', i), text.size());
      out.push_back(SourceComment{std::string(trim(text.substr(i, end - i))), line,
                                  static_cast<std::uint32_t>(i), trim(text.substr(line_start, i - line_start)).empty()});
      i = end - 1;  // the loop's step lands on the line feed
    }
  }
  return out;
}

std::string format_path(const grammar::Path& path) {
  std::string out = path.head.value;
  for (const auto& segment : path.segments) {
    if (const auto* f = std::get_if<grammar::PathSegment::Field>(&segment.node)) {
      out += "." + f->name;
    } else if (const auto* d = std::get_if<grammar::PathSegment::DotIndex>(&segment.node)) {
      out += "." + number_text(d->index);
    } else if (const auto* i = std::get_if<grammar::PathSegment::Index>(&segment.node)) {
      out += "[" + number_text(i->index) + "]";
    } else {
      const auto& variable = std::get<grammar::PathSegment::Variable>(segment.node);
      out += "[" + variable.name;
      for (const auto& part : variable.rest) out += "." + part;
      out += "]";
    }
  }
  return out;
}

std::string format_pattern(const grammar::Pattern& pattern) {
  using P = grammar::Pattern;
  if (const auto* s = std::get_if<P::StringLit>(&pattern.node)) return s->text;
  if (const auto* n = std::get_if<P::NumberLit>(&pattern.node)) return number_text(n->value);
  if (std::holds_alternative<P::True>(pattern.node)) return "true";
  if (std::holds_alternative<P::False>(pattern.node)) return "false";
  if (std::holds_alternative<P::Null>(pattern.node)) return "null";
  if (std::holds_alternative<P::Wildcard>(pattern.node)) return "_";
  if (const auto* p = std::get_if<P::PathRef>(&pattern.node)) return format_path(*p->path);
  std::string out;
  if (const auto* o = std::get_if<P::Object>(&pattern.node)) {
    if (o->fields.empty()) return "{}";
    for (const auto& field : o->fields) {
      out += (out.empty() ? "" : ", ") + field.key + ": " + format_pattern(*field.value);
    }
    return "{ " + out + " }";
  }
  for (const auto& item : std::get<P::Array>(pattern.node).items) {
    out += (out.empty() ? "" : ", ") + format_pattern(item);
  }
  return "[" + out + "]";
}

namespace {

// One operand per line, the operator ending each line but the last. Built by
// appending, so a chain of any length takes linear time.
std::string format_chain(const std::vector<grammar::Expr>& operands, std::string_view op, std::size_t depth) {
  const std::string separator = " " + std::string(op) + "\n" + indent(depth) + std::string(kIndent);
  std::string out;
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (i > 0) out += separator;
    out += format_expr(operands[i], depth);
  }
  return out;
}

}  // namespace

std::string format_expr(const grammar::Expr& expr, std::size_t depth) {
  using E = grammar::Expr;
  if (const auto* e = std::get_if<E::Or>(&expr.node)) return format_chain(e->operands, "or", depth);
  if (const auto* e = std::get_if<E::And>(&expr.node)) return format_chain(e->operands, "and", depth);
  if (const auto* e = std::get_if<E::Not>(&expr.node)) return "not " + format_expr(*e->operand, depth);
  if (const auto* e = std::get_if<E::Group>(&expr.node)) return "(" + format_expr(*e->inner, depth) + ")";
  if (const auto* e = std::get_if<E::Compare>(&expr.node)) {
    return format_path(e->path) + " " + std::string(op_text(e->op)) + " " + format_pattern(e->pattern);
  }
  if (const auto* e = std::get_if<E::InExpr>(&expr.node)) {
    return format_pattern(e->element) + " in " + format_path(e->container);
  }
  if (const auto* e = std::get_if<E::PathIn>(&expr.node)) {
    return format_path(e->element) + " in " + format_path(*e->container);
  }
  if (const auto* e = std::get_if<E::InList>(&expr.node)) {
    std::string values;
    for (const auto& item : e->values) {
      values += (values.empty() ? "" : " ") + format_pattern(item.value) + (item.comma ? "," : "");
    }
    return format_path(e->path) + " in [" + values + "]";
  }
  if (const auto* e = std::get_if<E::Forall>(&expr.node)) {
    return "forall " + e->variable + " in " + format_path(e->path) + ": " + format_expr(*e->body, depth + 1);
  }
  if (const auto* e = std::get_if<E::Exists>(&expr.node)) {
    return "exists " + e->variable + " in " + format_path(e->path) + ": " + format_expr(*e->body, depth + 1);
  }
  if (const auto* e = std::get_if<E::IsType>(&expr.node)) return format_path(e->path) + " is " + e->type_name;
  if (const auto* e = std::get_if<E::Has>(&expr.node)) return format_path(e->path) + " has " + format_path(*e->field);
  if (const auto* e = std::get_if<E::HasPrefix>(&expr.node)) return "has " + format_path(e->path);
  if (const auto* e = std::get_if<E::Like>(&expr.node)) return format_path(e->path) + " like " + e->pattern;
  if (const auto* e = std::get_if<E::QualifiedRef>(&expr.node)) return e->qualifier + ": " + e->name;
  return format_path(std::get<E::Ref>(expr.node).path);
}

bool is_copied_as_written(std::string_view text) {
  // Without reading the text: any `schema` word may belong to a `use schema;`
  // item (comments may stand between the two words), so its presence is
  // enough to say yes. Saying yes too often only costs a whole-text format.
  const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  constexpr std::string_view kWord = "schema";
  for (auto at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
    const bool starts = at == 0 || !is_word(text[at - 1]);
    const bool ends = at + kWord.size() == text.size() || !is_word(text[at + kWord.size()]);
    if (starts && ends) return true;
  }
  return false;
}

namespace {

// The grammar takes a rule whose `if` has no condition (`allow r if;`), so
// that its error recovery stays cheap, and leaves the error to the compiler.
// Printed from the records such a rule would lose its `if` and allow
// everything: a rule without a body is written with nothing but comments
// and white space after its header.
bool has_empty_if(std::string_view text, const grammar::TopLevelItem& item) {
  const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node);
  if (rule == nullptr || rule->def.body) return false;
  const std::size_t from = std::min<std::size_t>(grammar::header_span(rule->def).end_byte, text.size());
  const std::size_t to = std::min<std::size_t>(rule->def.span.end_byte, text.size());
  return to > from && text.substr(from, to - from).find("if") != std::string_view::npos;
}

}  // namespace

tl::expected<std::string, std::string> format_source(const grammar::GrammarParse& parsed, std::string_view text) {
  // Text inside syntax errors belongs to no item and printing the items
  // would silently drop it, so a file with any error is left alone (one that
  // uses a schema too: its text after the newline added below may read
  // otherwise, and formatting must give what formatting again keeps).
  if (!parsed.program || !parsed.errors.empty()) return tl::unexpected(std::string(kSyntaxErrors));
  // A file that uses a schema is laid out by hand around its declarations.
  if (uses_schema(*parsed.program)) {
    std::string out(text);
    if (out.empty() || out.back() != '\n') out += '\n';
    return out;
  }
  if (std::any_of(parsed.program->items.begin(), parsed.program->items.end(),
                  [text](const grammar::TopLevelItem& item) { return has_empty_if(text, item); })) {
    return tl::unexpected(std::string(kSyntaxErrors));
  }
  const grammar::Program& program = *parsed.program;

  const std::vector<SourceComment> comments = comments_outside_copied_items(text, program);
  std::size_t next_comment = 0;
  // Emits every pending comment up to and including `last_line`, each on its
  // own line: comments are never dropped, and a comment written after code
  // moves to the line above that code.
  const auto emit_comments = [&](std::string& out, std::uint32_t last_line) {
    for (; next_comment < comments.size() && comments[next_comment].line <= last_line; ++next_comment) {
      out += comments[next_comment].text + "\n";
    }
  };

  // About the text's size: grown by doubling, a large file's result would
  // hold up to as much again in spare room for as long as it is kept.
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  const auto& items = program.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::uint32_t last_line = items[i].span.end_line - 1;
    if (i == 0) {
      // Header: everything before and within the first item, then one empty
      // line, so a second run sees the same header.
      emit_comments(out, last_line);
      if (!out.empty()) out += "\n";
    } else {
      out += "\n";
      emit_comments(out, last_line);
    }
    out += item_text(text, items[i]);
  }
  if (next_comment < comments.size()) {
    if (!out.empty()) out += "\n";
    emit_comments(out, std::numeric_limits<std::uint32_t>::max());
  }
  return out;
}

tl::expected<std::string, std::string> format_source(std::string_view text) {
  return format_source(grammar::parse_grammar(text), text);
}

}  // namespace lirn
