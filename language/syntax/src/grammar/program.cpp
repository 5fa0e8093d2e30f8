// The Lirn grammar's record descriptions and `parse_grammar`. Each record is
// described once (node kind, display name, fields); the generic engine of
// lirn/syntax/grammar/extract.hpp does the walking.
#include "lirn/syntax/grammar/program.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace lirn::grammar {

// Shorthands for the descriptions below.
#define LIRN_ENUM(T) \
  template <>        \
  struct Describe<T> { static constexpr auto desc = enumeration<T>(#T); }
#define LIRN_RECORD(T, ...) \
  template <>               \
  struct Describe<T> { static constexpr auto desc = structure<T>(#T, #T __VA_OPT__(, ) __VA_ARGS__); }
#define LIRN_VARIANT(E, V, ...)                                                         \
  template <>                                                                           \
  struct Describe<E::V> {                                                               \
    static constexpr auto desc = structure<E::V>(#E "_" #V, #E " :: " #V __VA_OPT__(, ) __VA_ARGS__); \
  }

LIRN_ENUM(Effect);
LIRN_VARIANT(Effect, Allow);
LIRN_VARIANT(Effect, Deny);

LIRN_ENUM(CompareOp);
LIRN_VARIANT(CompareOp, Eq);
LIRN_VARIANT(CompareOp, Ne);
LIRN_VARIANT(CompareOp, Le);
LIRN_VARIANT(CompareOp, Ge);
LIRN_VARIANT(CompareOp, Lt);
LIRN_VARIANT(CompareOp, Gt);
LIRN_VARIANT(CompareOp, ContainsAll);
LIRN_VARIANT(CompareOp, ContainsAny);
LIRN_VARIANT(CompareOp, IsInRange);
LIRN_VARIANT(CompareOp, IsIpv4);
LIRN_VARIANT(CompareOp, IsIpv6);
LIRN_VARIANT(CompareOp, IsLoopback);
LIRN_VARIANT(CompareOp, IsMulticast);
LIRN_VARIANT(CompareOp, LessThan);
LIRN_VARIANT(CompareOp, LessThanOrEqual);
LIRN_VARIANT(CompareOp, GreaterThan);
LIRN_VARIANT(CompareOp, GreaterThanOrEqual);

LIRN_ENUM(PathSegment);
LIRN_VARIANT(PathSegment, Field, field("1", &PathSegment::Field::name),
             field("1", &PathSegment::Field::name_span));
LIRN_VARIANT(PathSegment, DotIndex, field("1", &PathSegment::DotIndex::index));
LIRN_VARIANT(PathSegment, Index, field("1", &PathSegment::Index::index));
LIRN_VARIANT(PathSegment, Variable, field("1", &PathSegment::Variable::name),
             field("rest", &PathSegment::Variable::rest));

LIRN_RECORD(Path, field("head", &Path::head), field("segments", &Path::segments));
LIRN_RECORD(ObjectField, field("key", &ObjectField::key), field("value", &ObjectField::value));

LIRN_ENUM(Pattern);
LIRN_VARIANT(Pattern, StringLit, field("0", &Pattern::StringLit::text));
LIRN_VARIANT(Pattern, NumberLit, field("0", &Pattern::NumberLit::value));
LIRN_VARIANT(Pattern, True);
LIRN_VARIANT(Pattern, False);
LIRN_VARIANT(Pattern, Null);
LIRN_VARIANT(Pattern, Wildcard);
LIRN_VARIANT(Pattern, Object, field("1", &Pattern::Object::fields));
LIRN_VARIANT(Pattern, Array, field("1", &Pattern::Array::items));
LIRN_VARIANT(Pattern, PathRef, field("0", &Pattern::PathRef::path));

// An operator and operand after a complete condition (`a == b == c`, or
// `a not b` with its `and` missing): the grammar takes them so that a long
// run of them parses in linear time, and the records refuse them (see
// ExtraOperand in the grammar).
constexpr std::string_view kExtraOperand =
    "another operator after a complete condition; conditions are joined with `and` or `or`";
#define LIRN_EXTRA refused("extra", kExtraOperand)
// The `;` that ends a rule or an assert, which the grammar lets go missing so
// that a file of items without it parses in linear time (see
// bodyThenSemicolon in the grammar).
#define LIRN_SEMI required("_semi", ";")

LIRN_ENUM(Expr);
LIRN_VARIANT(Expr, Or, field("operands", &Expr::Or::operands));
LIRN_VARIANT(Expr, And, field("operands", &Expr::And::operands));
LIRN_VARIANT(Expr, Not, field("1", &Expr::Not::operand));
LIRN_VARIANT(Expr, Group, field("1", &Expr::Group::inner), LIRN_EXTRA);
LIRN_VARIANT(Expr, Compare, field("0", &Expr::Compare::path), field("1", &Expr::Compare::op),
             field("2", &Expr::Compare::pattern), LIRN_EXTRA);
LIRN_VARIANT(Expr, InExpr, field("0", &Expr::InExpr::element), field("2", &Expr::InExpr::container), LIRN_EXTRA);
LIRN_VARIANT(Expr, PathIn, field("0", &Expr::PathIn::element), field("2", &Expr::PathIn::container), LIRN_EXTRA);
LIRN_VARIANT(Expr, InList, field("0", &Expr::InList::path), field("values", &Expr::InList::values), LIRN_EXTRA);
LIRN_VARIANT(Expr, Forall, field("1", &Expr::Forall::variable), field("3", &Expr::Forall::path),
             field("5", &Expr::Forall::body));
LIRN_VARIANT(Expr, Exists, field("1", &Expr::Exists::variable), field("3", &Expr::Exists::path),
             field("5", &Expr::Exists::body));
LIRN_VARIANT(Expr, IsType, field("0", &Expr::IsType::path), field("2", &Expr::IsType::type_name),
             field("2", &Expr::IsType::type_span), LIRN_EXTRA);
LIRN_VARIANT(Expr, Has, field("0", &Expr::Has::path), field("2", &Expr::Has::field), LIRN_EXTRA);
LIRN_VARIANT(Expr, HasPrefix, field("1", &Expr::HasPrefix::path), LIRN_EXTRA);
LIRN_VARIANT(Expr, Like, field("0", &Expr::Like::path), field("2", &Expr::Like::pattern), LIRN_EXTRA);
LIRN_VARIANT(Expr, QualifiedRef, field("0", &Expr::QualifiedRef::qualifier), field("2", &Expr::QualifiedRef::name),
             LIRN_EXTRA);
LIRN_VARIANT(Expr, Ref, field("0", &Expr::Ref::path), LIRN_EXTRA);

LIRN_RECORD(ListItem, field("value", &ListItem::value), field("comma", &ListItem::comma));
LIRN_RECORD(RuleBody, field("expr", &RuleBody::expr));
LIRN_RECORD(RuleDef, field("effect", &RuleDef::effect), field("name", &RuleDef::name),
            field("body", &RuleDef::body), LIRN_SEMI);
LIRN_RECORD(ImportDef, field("path", &ImportDef::path), field("path", &ImportDef::path_span));
LIRN_RECORD(UseSchema);

LIRN_ENUM(SchemaTypeRef);
LIRN_VARIANT(SchemaTypeRef, Named, field("0", &SchemaTypeRef::Named::name),
             field("0", &SchemaTypeRef::Named::name_span));
LIRN_VARIANT(SchemaTypeRef, SetOf, field("2", &SchemaTypeRef::SetOf::element));
LIRN_VARIANT(SchemaTypeRef, Record, field("fields", &SchemaTypeRef::Record::fields));
LIRN_VARIANT(SchemaTypeRef, Union, field("first", &SchemaTypeRef::Union::first),
             field("rest", &SchemaTypeRef::Union::rest), field("rest", &SchemaTypeRef::Union::rest_spans));
LIRN_RECORD(SchemaField, field("name", &SchemaField::name), field("name", &SchemaField::name_span), field("optional", &SchemaField::optional),
            field("ty", &SchemaField::ty));

LIRN_ENUM(EntityKind);
LIRN_VARIANT(EntityKind, Actor);
LIRN_VARIANT(EntityKind, Resource);
LIRN_RECORD(InClause, field("parent", &InClause::parent), field("parent", &InClause::parent_span));
LIRN_RECORD(IsClause, field("trait_name", &IsClause::trait_name),
            field("trait_name", &IsClause::trait_span));
LIRN_RECORD(EntityDef, field("kind", &EntityDef::kind), field("name", &EntityDef::name),
            field("in_clause", &EntityDef::in_clause), field("is_clause", &EntityDef::is_clause),
            field("fields", &EntityDef::fields));
LIRN_RECORD(AbstractDef, field("name", &AbstractDef::name), field("fields", &AbstractDef::fields));

LIRN_RECORD(ActionTypesClause, field("kind", &ActionTypesClause::kind),
            field("types", &ActionTypesClause::types), field("types", &ActionTypesClause::type_spans));
LIRN_RECORD(ActionContextClause, field("fields", &ActionContextClause::fields));
LIRN_ENUM(ActionClause);
LIRN_VARIANT(ActionClause, TypesClause, field("0", &ActionClause::TypesClause::clause));
LIRN_VARIANT(ActionClause, ContextClause, field("0", &ActionClause::ContextClause::clause));
LIRN_RECORD(ActionDef, field("name", &ActionDef::name), field("clauses", &ActionDef::clauses));

LIRN_ENUM(ModItem);
LIRN_VARIANT(ModItem, Entity, field("0", &ModItem::Entity::def));
LIRN_VARIANT(ModItem, Abstract, field("0", &ModItem::Abstract::def));
LIRN_VARIANT(ModItem, Action, field("0", &ModItem::Action::def));
LIRN_RECORD(ModDef, field("name", &ModDef::name), field("items", &ModDef::items));

LIRN_RECORD(AssertTypeParam, field("name", &AssertTypeParam::name),
            field("name", &AssertTypeParam::name_span));
LIRN_RECORD(AssertTypeParamTail, field("name", &AssertTypeParamTail::name),
            field("name", &AssertTypeParamTail::name_span));
LIRN_RECORD(AssertTypeParams, field("first", &AssertTypeParams::first),
            field("rest", &AssertTypeParams::rest));
LIRN_RECORD(AssertDef, field("name", &AssertDef::name), field("type_params", &AssertDef::type_params),
            field("body", &AssertDef::body), LIRN_SEMI);

LIRN_ENUM(TestValue);
LIRN_VARIANT(TestValue, StringLit, field("0", &TestValue::StringLit::text));
LIRN_VARIANT(TestValue, NumberLit, field("0", &TestValue::NumberLit::value));
LIRN_VARIANT(TestValue, True);
LIRN_VARIANT(TestValue, False);
LIRN_VARIANT(TestValue, Null);
LIRN_VARIANT(TestValue, Object, field("fields", &TestValue::Object::fields));
LIRN_VARIANT(TestValue, Array, field("items", &TestValue::Array::items));
LIRN_RECORD(TestField, field("key", &TestField::key), field("key", &TestField::key_span), field("value", &TestField::value),
            field("comma", &TestField::comma));
LIRN_RECORD(TestArrayItem, field("value", &TestArrayItem::value), field("comma", &TestArrayItem::comma));
LIRN_RECORD(TestEntity, field("kind", &TestEntity::kind), field("fields", &TestEntity::fields),
            field("value", &TestEntity::value));
LIRN_RECORD(ExpectSimple, field("effect", &ExpectSimple::effect));
LIRN_RECORD(ExpectEntry, field("effect", &ExpectEntry::effect), field("name", &ExpectEntry::name),
            field("comma", &ExpectEntry::comma));
LIRN_RECORD(ExpectBlock, field("entries", &ExpectBlock::entries));
LIRN_ENUM(TestItem);
LIRN_VARIANT(TestItem, Entity, field("0", &TestItem::Entity::entity));
LIRN_VARIANT(TestItem, ExpectSimple, field("0", &TestItem::ExpectSimple::expect));
LIRN_VARIANT(TestItem, ExpectBlock, field("0", &TestItem::ExpectBlock::expect));
LIRN_RECORD(TestBlock, field("name", &TestBlock::name), field("items", &TestBlock::items));

LIRN_ENUM(TopLevelItem);
LIRN_VARIANT(TopLevelItem, Rule, field("0", &TopLevelItem::Rule::def));
LIRN_VARIANT(TopLevelItem, Test, field("0", &TopLevelItem::Test::def));
LIRN_VARIANT(TopLevelItem, UseSchema, field("0", &TopLevelItem::UseSchema::def));
LIRN_VARIANT(TopLevelItem, Mod, field("0", &TopLevelItem::Mod::def));
LIRN_VARIANT(TopLevelItem, Assert, field("0", &TopLevelItem::Assert::def));
LIRN_VARIANT(TopLevelItem, Import, field("0", &TopLevelItem::Import::def));

// The root rule is `source_file`; its record is displayed as `Program`.
template <>
struct Describe<Program> {
  static constexpr auto desc = structure<Program>("source_file", "Program", field("items", &Program::items));
};

#undef LIRN_ENUM
#undef LIRN_RECORD
#undef LIRN_VARIANT
#undef LIRN_EXTRA
#undef LIRN_SEMI

namespace {

// The compiler's parser allows 256 levels each of conditions, patterns,
// values and types, and one level of a text can take up to four records
// (`not (` is Expr, Not, Expr, Group; an object pattern three): every text it
// accepts must fit.
constexpr int kLirnMaxRecordDepth = 1536;

}  // namespace

GrammarParse parse_grammar(std::string_view text) {
  auto parsed = parse_typed<Program>(tree_sitter_lirn(), text, kLirnMaxRecordDepth);
  return GrammarParse{std::move(parsed.value), std::move(parsed.errors)};
}

GrammarParse extract_grammar(std::string_view text, const TSTree* tree) {
  auto parsed = extract_typed<Program>(text, tree, kLirnMaxRecordDepth);
  return GrammarParse{std::move(parsed.value), std::move(parsed.errors)};
}

namespace {

using Edits = std::vector<TSInputEdit>;

// Whether `edit` reaches the bytes [start, end] (a touching edit counts:
// text typed right at an item's edge may join it).
bool touches(const TSInputEdit& edit, std::uint32_t start, std::uint32_t end) {
  return edit.start_byte <= end && start <= edit.old_end_byte;
}

// A place after `edit` moved to where the edit puts it; tree-sitter points
// count rows and byte columns from 0, spans lines and columns from 1.
void shift_point(const TSInputEdit& edit, std::uint32_t& byte, std::uint32_t& line, std::uint32_t& column) {
  byte = byte - edit.old_end_byte + edit.new_end_byte;
  if (line - 1 == edit.old_end_point.row) column = column - edit.old_end_point.column + edit.new_end_point.column;
  line = line - edit.old_end_point.row + edit.new_end_point.row;
}

void shift_span(const TSInputEdit& edit, SourceSpan& span) {
  shift_point(edit, span.start_byte, span.start_line, span.start_column);
  shift_point(edit, span.end_byte, span.end_line, span.end_column);
}

// Where an earlier item stands after the edits, or nothing when one touches it.
std::optional<SourceSpan> moved_span(SourceSpan span, const Edits& edits) {
  for (const auto& edit : edits) {
    if (touches(edit, span.start_byte, span.end_byte)) return std::nullopt;
    if (span.start_byte > edit.old_end_byte) shift_span(edit, span);
  }
  return span;
}

// Moves every span of an item that lies after some of the edits.
void shift_item(TopLevelItem& item, const Edits& edits) {
  for (const auto& edit : edits) {
    if (item.span.start_byte <= edit.old_end_byte) continue;
    for_each_span(item, [&edit](SourceSpan& span) { shift_span(edit, span); });
  }
}

// The subtrees at the top of the edited earlier tree, by start. tree-sitter
// puts a subtree it reuses into the new tree as it is, so a new item that is
// the very same subtree has the same structure; an item it parsed again, or
// that the edit reached, is a new one. Cheaper than asking tree-sitter for
// the changed ranges, which walks both whole trees.
class EarlierSubtrees {
 public:
  explicit EarlierSubtrees(const TSTree* edited_tree) {
    const TSNode root = ts_tree_root_node(edited_tree);
    subtrees_.reserve(ts_node_child_count(root));
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      do {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        subtrees_.emplace_back(ts_node_start_byte(node), node.id);
      } while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    ts_tree_cursor_delete(&cursor);
  }

  // Whether `node` is the subtree that stood at its start before; asked in
  // document order.
  bool unchanged(TSNode node) {
    const std::uint32_t start = ts_node_start_byte(node);
    while (next_ < subtrees_.size() && subtrees_[next_].first < start) ++next_;
    return next_ < subtrees_.size() && subtrees_[next_].first == start && subtrees_[next_].second == node.id;
  }

 private:
  std::vector<std::pair<std::uint32_t, const void*>> subtrees_;
  std::size_t next_ = 0;
};

// The syntax errors under the root, child by child: the same list as
// collect_syntax_errors(root) when the root itself is sound, without
// visiting the children that hold none.
void collect_child_errors(const detail::Child& child, std::vector<GrammarError>& out) {
  const TSNode node = child.node;
  if (!ts_node_is_error(node) && !ts_node_is_missing(node) && !ts_node_has_error(node)) return;
  auto errors = collect_syntax_errors(node);
  out.insert(out.end(), std::make_move_iterator(errors.begin()), std::make_move_iterator(errors.end()));
}

// The places of the earlier records' extraction errors, sorted by start.
// An item that had one is extracted again, since its refusals come from
// extraction alone and must be reported again. Looked up by place: a file
// of many items that each refuse something must not compare every item
// with every error on each edit.
class RefusedPlaces {
 public:
  explicit RefusedPlaces(const std::vector<GrammarError>& errors) {
    for (const auto& error : errors) {
      // A Missing error may come from the records (a required `;`) as well
      // as from the tree; one from the tree only costs a needless extraction.
      if (error.kind != GrammarErrorKind::Unexpected) places_.emplace_back(error.start_byte, error.end_byte);
    }
    std::sort(places_.begin(), places_.end());
  }

  // Whether one lies inside the earlier place `span`.
  bool inside(const SourceSpan& span) const {
    auto it = std::lower_bound(places_.begin(), places_.end(), std::pair{span.start_byte, std::uint32_t{0}});
    for (; it != places_.end() && it->first <= span.end_byte; ++it) {
      if (it->second <= span.end_byte) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> places_;
};

// The earlier items, each with its place after the edits (none when it
// cannot be reused), consumed in document order.
class ReusableItems {
 public:
  ReusableItems(std::vector<TopLevelItem>& items, const std::vector<GrammarError>& errors, const Edits& edits)
      : items_(items), refused_(errors), edits_(edits) {}

  // The earlier item that stands exactly at [start, end) now, if reusable.
  TopLevelItem* at(std::uint32_t start, std::uint32_t end) {
    while (next_ < items_.size()) {
      const auto moved = moved_span(items_[next_].span, edits_);
      if (moved && moved->start_byte >= start) {
        if (moved->start_byte != start || moved->end_byte != end) return nullptr;
        TopLevelItem& item = items_[next_++];
        return refused_.inside(item.span) ? nullptr : &item;
      }
      ++next_;
    }
    return nullptr;
  }

 private:
  std::vector<TopLevelItem>& items_;
  const RefusedPlaces refused_;
  const Edits& edits_;
  std::size_t next_ = 0;
};

}  // namespace

GrammarParse extract_grammar(std::string_view text, const TSTree* tree, RecordBase base) {
  if (!base.records || !base.records->program || base.edited_tree == nullptr || base.edits == nullptr ||
      tree == nullptr) {
    return extract_grammar(text, tree);
  }
  const bool owned = base.records.use_count() == 1;
  GrammarParse out;
  const TSNode root = ts_tree_root_node(tree);
  // A root that is itself an error or missing has no children to go by.
  const bool whole_root_errors = ts_node_is_error(root) || ts_node_is_missing(root);
  if (whole_root_errors) out.errors = collect_syntax_errors(root);
  EarlierSubtrees subtrees(base.edited_tree);
  ReusableItems earlier(base.records->program->items, base.records->errors, *base.edits);
  detail::Extractor ex(text, root, kLirnMaxRecordDepth);
  ex.depth = 1;  // the items sit one level below the Program record, as in a full extraction
  const TSFieldId items = detail::resolve_field(ts_tree_language(tree), "items");
  Program program;
  // Items are large records: growing the list would move them all several times.
  program.items.reserve(ts_node_child_count(root));
  // Every child, not only the items: the syntax errors are gathered in the
  // same walk, and an error may stand between the items.
  const std::size_t begin = ex.push_children(root, false);
  if (!whole_root_errors && ts_node_has_error(root)) {
    for (std::size_t i = begin; i < ex.child_count(); ++i) collect_child_errors(ex.child(i), out.errors);
  }
  for (std::size_t i = begin; i < ex.child_count(); ++i) {
    const detail::Child child = ex.child(i);
    if (child.field != items || !ts_node_is_named(child.node) || detail::is_skipped(child.node)) continue;
    const std::uint32_t start = ts_node_start_byte(child.node);
    const std::uint32_t end = ts_node_end_byte(child.node);
    TopLevelItem* reused = subtrees.unchanged(child.node) ? earlier.at(start, end) : nullptr;
    if (reused != nullptr) {
      if (owned) {
        program.items.push_back(std::move(*reused));
      } else {
        program.items.push_back(*reused);
      }
      shift_item(program.items.back(), *base.edits);
      continue;
    }
    program.items.emplace_back();
    if (!detail::extract_value(ex, child.node, Describe<Program>::desc.display, "items", program.items.back())) {
      ex.take_refusals(out.errors);
      if (auto error = ex.take_error()) out.errors.push_back(std::move(*error));
      return out;
    }
  }
  ex.take_refusals(out.errors);
  out.program = std::move(program);
  return out;
}

std::vector<SourceSpan> spans_of(const Program& program) {
  std::vector<SourceSpan> out;
  for_each_span(program, [&out](const SourceSpan& span) { out.push_back(span); });
  return out;
}

std::string_view strip_quotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::string string_value(std::string_view token) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::string(token);
  const std::string_view inner = token.substr(1, token.size() - 2);
  std::string out;
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '\\' || i + 1 == inner.size()) {
      out += inner[i];
      continue;
    }
    const char escaped = inner[++i];
    switch (escaped) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: out += escaped; break;  // multi-byte characters follow byte by byte
    }
  }
  return out;
}

SourceSpan name_span(const RuleDef& rule) { return rule.name ? rule.name->span : rule.effect.span; }

SourceSpan header_span(const RuleDef& rule) {
  SourceSpan span = rule.effect.span;
  const SourceSpan name = name_span(rule);
  span.end_byte = name.end_byte;
  span.end_line = name.end_line;
  span.end_column = name.end_column;
  return span;
}

std::string rule_name(const RuleDef& rule) {
  if (rule.name) return string_value(rule.name->value);
  return std::holds_alternative<Effect::Allow>(rule.effect.node) ? "allow" : "deny";
}

}  // namespace lirn::grammar
