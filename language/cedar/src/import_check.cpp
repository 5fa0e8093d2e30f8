// Whether a converted rule can be written as Lirn text that the Lirn parser
// reads back with the same meaning: names it can spell, integers it reads
// exactly, operators it has syntax for, and nesting within its limit.
#include <algorithm>
#include <array>
#include <cmath>

#include "import_internal.hpp"

#include "lirn/syntax/json/text.hpp"
#include "lirn/syntax/keywords.hpp"

namespace lirn::cedar::detail {
namespace {

bool is_keyword(std::string_view word) { return find_keyword(word) != nullptr; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || (c >= '0' && c <= '9'); }

// One Lirn identifier token. Only ASCII names are accepted: they are all a
// Cedar identifier can be, and they lex the same under every Unicode version.
bool is_lirn_identifier(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '_') {
    if (name.size() < 2 || !is_ascii_alnum(name[1])) return false;  // `_`, `__x` lex differently
  } else if (!is_ascii_alpha(name[0])) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) { return is_ascii_alnum(c) || c == '_'; });
}

// Every character but NUL can stand in a Lirn string, escaped or as it is;
// a NUL has no escape, and the editor's grammar reads a raw one as the end
// of the text.
std::optional<std::string> unwritable_string(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return std::nullopt;
  return "A string holding the character U+0000 cannot be written as Lirn";
}

// Integers whose magnitude is at most 2^53 survive Lirn's reading of numbers
// as 64-bit floats; larger ones may come back as a different integer.
constexpr std::uint64_t kExactIntegerLimit = 1ULL << 53;

constexpr std::size_t kLirnMaxDepth = 256;

class WritableCheck {
 public:
  std::optional<ImportError> run(const ExprAst& body) {
    expr(body, 1);
    return std::move(error_);
  }

 private:
  void fail(std::string message) {
    if (!error_) error_ = ImportError{std::move(message), std::nullopt};
  }

  void depth(std::size_t d) {
    if (d > kLirnMaxDepth) {
      fail("Condition nested too deeply to write as Lirn (max " + std::to_string(kLirnMaxDepth) + ")");
    }
  }

  void path(const PathAst& p) {
    for (const auto& segment : p.segments) {
      const auto* f = std::get_if<PathSegmentAst::Field>(&segment.node);
      if (!f) {
        fail("Path segment cannot be written as Lirn");
      } else if (f->name.rfind("@lit:", 0) == 0) {
        fail("A method on the literal \"" + f->name.substr(5) +
             "\" has no Lirn form: Lirn tests attributes, not constants");
      } else if (!is_lirn_path_name(f->name)) {
        fail("Name '" + f->name + "' cannot be written as a Lirn path segment");
      }
      if (error_) return;
    }
  }

  void literal(const Json& value) {
    if (value.is_string()) {
      string(value.get_ref<const std::string&>());
    } else if (value.is_number_integer()) {
      const bool exact = value.is_number_unsigned()
                             ? value.get<std::uint64_t>() <= kExactIntegerLimit
                             : value.get<std::int64_t>() >= -static_cast<std::int64_t>(kExactIntegerLimit);
      if (!exact) fail("Integer " + json_text(value) + " cannot be written exactly as Lirn");
    } else if (value.is_number_float() || value.is_array() || value.is_object()) {
      fail("Literal " + json_text(value) + " cannot be written as Lirn");
    }
  }

  void string(std::string_view text) {
    if (auto problem = unwritable_string(text)) fail(std::move(*problem));
  }

  // d is the Lirn parser's depth where the pattern starts; each pattern
  // level counts one.
  void pattern(const PatternAst& p, std::size_t d, bool element) {
    if (const auto* ref = std::get_if<PatternAst::PathRef>(&p.node)) {
      path(ref->path);
      // As a value, a one-name path other than these reads back as a capture.
      static constexpr std::array<std::string_view, 5> kRoots = {"principal", "action", "resource",
                                                                 "context", "actor"};
      const auto& first = std::get<PathSegmentAst::Field>(ref->path.segments[0].node).name;
      if (!error_ && !element && ref->path.segments.size() == 1 &&
          std::find(kRoots.begin(), kRoots.end(), first) == kRoots.end()) {
        fail("Variable '" + first + "' cannot be used as a value in Lirn");
      }
      if (!element) depth(d + 1);
      return;
    }
    depth(d + 1);
    if (const auto* lit = std::get_if<PatternAst::Literal>(&p.node)) {
      literal(lit->value);
    } else if (const auto* array = std::get_if<PatternAst::Array>(&p.node)) {
      for (const auto& item : array->items) pattern(item, d + 1, false);
    } else if (const auto* object = std::get_if<PatternAst::Object>(&p.node)) {
      for (const auto& entry : object->entries) {
        string(entry.first);
        pattern(entry.second, d + 1, false);
      }
    } else if (std::holds_alternative<PatternAst::Capture>(p.node)) {
      fail("Capture pattern cannot be written as Lirn");
    }
  }

  void expr(const ExprAst& e, std::size_t d) {
    if (error_) return;
    depth(d);
    if (const auto* c = std::get_if<ExprAst::Compare>(&e.node)) {
      path(c->path);
      pattern(c->pattern, d, false);
    } else if (const auto* in = std::get_if<ExprAst::In>(&e.node)) {
      pattern(in->element, d, true);
      path(in->container);
    } else if (const auto* list = std::get_if<ExprAst::InList>(&e.node)) {
      path(list->path);
      for (const auto& value : list->values) pattern(value, d, true);
    } else if (const auto* has = std::get_if<ExprAst::Has>(&e.node)) {
      path(has->path);
    } else if (const auto* like = std::get_if<ExprAst::Like>(&e.node)) {
      path(like->path);
      string(like->pattern);
    } else if (const auto* a = std::get_if<ExprAst::And>(&e.node)) {
      for (const auto& op : a->operands) expr(op, d);
    } else if (const auto* o = std::get_if<ExprAst::Or>(&e.node)) {
      for (const auto& op : o->operands) expr(op, d + 1);  // inside parentheses
    } else if (const auto* n = std::get_if<ExprAst::Not>(&e.node)) {
      const bool grouped = std::holds_alternative<ExprAst::And>(n->operand->node);
      expr(*n->operand, d + (grouped ? 2 : 1));
    } else if (const auto* all = std::get_if<ExprAst::Forall>(&e.node)) {
      path(all->path);
      expr(*all->body, d + 2);  // inside parentheses, then the quantifier's body
    } else {
      fail("Condition cannot be written as Lirn");
    }
  }

  std::optional<ImportError> error_;
};

}  // namespace

std::string quote_lirn_string(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

bool is_lirn_path_name(std::string_view name) {
  if (name == "schema" || name == "actor" || name == "resource" || name == "action") return true;
  return is_lirn_identifier(name) && !is_keyword(name);
}

std::string write_rule_name(std::string_view name) {
  const bool bare = name == "actor" || name == "resource" || name == "action" ||
                    (is_lirn_identifier(name) && !is_keyword(name));
  return bare ? std::string(name) : quote_lirn_string(name);
}

std::optional<ImportError> check_writable(const RuleAst& rule) {
  if (auto problem = unwritable_string(rule.name)) return ImportError{"Rule name: " + *problem, std::nullopt};
  if (!rule.body) return std::nullopt;
  return WritableCheck{}.run(*rule.body);
}

}  // namespace lirn::cedar::detail
