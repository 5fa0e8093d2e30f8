// The index of names of one file, made from its grammar records: every
// record that names a rule, a type or a field carries the span of that name.
#include <algorithm>

#include "lirn/ide/references.hpp"
#include "lirn/ide/semantic_diagnostics.hpp"

namespace lirn {
namespace {

// The guard key of a path head, as the schema checks read it.
std::optional<std::string> head_key(const std::string& head) {
  if (head == "principal" || head == "actor") return std::string("actor");
  if (head == "resource") return std::string("resource");
  return std::nullopt;
}

class IndexBuilder {
 public:
  explicit IndexBuilder(const VisibleDeclarations& declarations) : declarations_(declarations) {}

  NameIndex finish() {
    std::stable_sort(index_.occurrences.begin(), index_.occurrences.end(),
                     [](const NameOccurrence& a, const NameOccurrence& b) { return a.start < b.start; });
    return std::move(index_);
  }

  void rule(const grammar::RuleDef& def) {
    // A rule without a name is named after its effect's keyword: nothing to
    // navigate to, but its body still reads types and fields.
    if (def.name) add_rule(def.name->value, def.name->span, true);
    if (def.body) expr(def.body->expr, collect_grammar_is_type_guards(def.body->expr));
  }

  void test(const grammar::TestBlock& block) {
    for (const auto& item : block.items) {
      const auto* expect = std::get_if<grammar::TestItem::ExpectBlock>(&item.node);
      if (expect == nullptr) continue;
      for (const auto& entry : expect->expect.entries) add_rule(entry.name.value, entry.name.span, false);
    }
  }

  void mod(const grammar::ModDef& def) {
    for (const auto& item : def.items) {
      if (const auto* entity = std::get_if<grammar::ModItem::Entity>(&item.node)) {
        type_name(entity->def.name.value, entity->def.name.span, true);
        if (entity->def.in_clause) type_name(entity->def.in_clause->parent, entity->def.in_clause->parent_span, false);
        if (entity->def.is_clause) type_name(entity->def.is_clause->trait_name, entity->def.is_clause->trait_span, false);
        fields(entity->def.name.value, entity->def.fields);
      } else if (const auto* abstract_def = std::get_if<grammar::ModItem::Abstract>(&item.node)) {
        type_name(abstract_def->def.name.value, abstract_def->def.name.span, true);
        fields(abstract_def->def.name.value, abstract_def->def.fields);
      } else if (const auto* action = std::get_if<grammar::ModItem::Action>(&item.node)) {
        for (const auto& clause : action->def.clauses) {
          if (const auto* types = std::get_if<grammar::ActionClause::TypesClause>(&clause.node)) {
            const auto& names = types->clause.types;
            for (std::size_t i = 0; i < names.size() && i < types->clause.type_spans.size(); ++i) {
              type_name(names[i], types->clause.type_spans[i], false);
            }
          } else if (const auto* context = std::get_if<grammar::ActionClause::ContextClause>(&clause.node)) {
            for (const auto& field : context->clause.fields) type_ref(field.ty);
          }
        }
      }
    }
  }

  void assertion(const grammar::AssertDef& def) {
    if (def.type_params) {
      type_name(def.type_params->first.name, def.type_params->first.name_span, false);
      for (const auto& tail : def.type_params->rest) type_name(tail.name, tail.name_span, false);
    }
    expr(def.body.expr, assert_guards(def));
  }

 private:
  void add(NameKind kind, std::string key, std::string declared_in, const grammar::SourceSpan& span, bool declaration) {
    index_.occurrences.push_back(
        NameOccurrence{kind, std::move(key), std::move(declared_in), span.start_byte, span.end_byte, declaration});
  }

  // A rule named by a string is renamed between its quotes.
  void add_rule(const std::string& token, grammar::SourceSpan span, bool declaration) {
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
      ++span.start_byte;
      --span.end_byte;
    }
    add(NameKind::Rule, grammar::string_value(token), "", span, declaration);
  }

  // Only names of declared types: `String` or an unknown name has nowhere to go.
  void type_name(const std::string& name, const grammar::SourceSpan& span, bool declaration) {
    const DeclaredType* type = declarations_.find(name);
    if (type == nullptr) return;
    // A second declaration of a name that a later one replaced still names
    // that type, so renaming it keeps the file consistent.
    add(NameKind::Type, name, uri_of(*type), span, declaration);
  }

  void type_ref(const grammar::SchemaTypeRef& ref) {
    // Type references nest as deep as the text (`Set<Set<…>>`): an explicit stack.
    std::vector<const grammar::SchemaTypeRef*> stack{&ref};
    while (!stack.empty()) {
      const grammar::SchemaTypeRef* current = stack.back();
      stack.pop_back();
      if (const auto* named = std::get_if<grammar::SchemaTypeRef::Named>(&current->node)) {
        type_name(named->name, named->name_span, false);
      } else if (const auto* set = std::get_if<grammar::SchemaTypeRef::SetOf>(&current->node)) {
        if (set->element.has_value()) stack.push_back(&*set->element);
      } else if (const auto* record = std::get_if<grammar::SchemaTypeRef::Record>(&current->node)) {
        for (const auto& field : record->fields) stack.push_back(&field.ty);
      } else if (const auto* either = std::get_if<grammar::SchemaTypeRef::Union>(&current->node)) {
        if (either->first.has_value()) stack.push_back(&*either->first);
        for (std::size_t i = 0; i < either->rest.size() && i < either->rest_spans.size(); ++i) {
          type_name(either->rest[i], either->rest_spans[i], false);
        }
      }
    }
  }

  void fields(const std::string& owner, const std::vector<grammar::SchemaField>& declared) {
    const DeclaredType* type = declarations_.find(owner);
    for (const auto& field : declared) {
      if (type != nullptr) add(NameKind::Field, owner + "." + field.name, uri_of(*type), field.name_span, true);
      type_ref(field.ty);
    }
  }

  std::string uri_of(const DeclaredType& type) const {
    return type.file < declarations_.files.size() ? declarations_.files[type.file].uri : std::string();
  }

  // The guards an assertion's type parameters give, as the schema checks read them.
  TypeGuards assert_guards(const grammar::AssertDef& def) const {
    TypeGuards guards;
    if (!def.type_params) return guards;
    std::vector<const std::string*> names{&def.type_params->first.name};
    for (const auto& tail : def.type_params->rest) names.push_back(&tail.name);
    for (const std::string* name : names) {
      const DeclaredType* type = declarations_.find(*name);
      if (type == nullptr) continue;
      guards[type->kind == DeclaredTypeKind::Actor ? "actor" : "resource"] = *name;
    }
    return guards;
  }

  // The fields a path reads, while the type of each step is known: the
  // head's guard, then each field's declared type.
  void path(const grammar::Path& path, const TypeGuards& guards, const grammar::Path* continued = nullptr) {
    const auto key = head_key(path.head.value);
    if (!key) return;
    const auto guard = guards.find(*key);
    if (guard == guards.end()) return;
    std::string current = guard->second;
    const auto step = [&](const std::string& name, const grammar::SourceSpan& span) {
      const DeclaredField found = declarations_.field(current, name);
      if (found.owner == nullptr) return false;
      add(NameKind::Field, found.owner->name + "." + name, uri_of(*found.owner), span, false);
      const auto* named = std::get_if<grammar::SchemaTypeRef::Named>(&found.field->ty.node);
      if (named == nullptr || declarations_.find(named->name) == nullptr) return false;
      current = named->name;
      return true;
    };
    const auto walk = [&](const std::vector<grammar::PathSegment>& segments) {
      for (const auto& segment : segments) {
        const auto* field = std::get_if<grammar::PathSegment::Field>(&segment.node);
        if (field == nullptr || !step(field->name, field->name_span)) return false;
      }
      return true;
    };
    // `p has f.g`: the path after `has` goes on from the one before it.
    if (walk(path.segments) && continued != nullptr && step(continued->head.value, continued->head.span)) {
      walk(continued->segments);
    }
  }

  void pattern_path(const grammar::Pattern& pattern, const TypeGuards& guards) {
    if (const auto* ref = std::get_if<grammar::Pattern::PathRef>(&pattern.node)) path(ref->path, guards);
  }

  void expr(const grammar::Expr& root, const TypeGuards& guards) {
    // Conditions nest as deep as the text does: an explicit stack.
    std::vector<const grammar::Expr*> stack{&root};
    const auto push = [&](const grammar::Owned<grammar::Expr>& child) {
      if (child.has_value()) stack.push_back(&*child);
    };
    while (!stack.empty()) {
      const grammar::Expr* current = stack.back();
      stack.pop_back();
      std::visit(
          [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, grammar::Expr::Or> || std::is_same_v<E, grammar::Expr::And>) {
              for (const auto& operand : e.operands) stack.push_back(&operand);
            } else if constexpr (std::is_same_v<E, grammar::Expr::Not>) {
              push(e.operand);
            } else if constexpr (std::is_same_v<E, grammar::Expr::Group>) {
              push(e.inner);
            } else if constexpr (std::is_same_v<E, grammar::Expr::Compare>) {
              path(e.path, guards);
              pattern_path(e.pattern, guards);
            } else if constexpr (std::is_same_v<E, grammar::Expr::InExpr>) {
              path(e.container, guards);
              pattern_path(e.element, guards);
            } else if constexpr (std::is_same_v<E, grammar::Expr::PathIn>) {
              path(e.element, guards);
              path(e.container, guards);
            } else if constexpr (std::is_same_v<E, grammar::Expr::InList>) {
              path(e.path, guards);
              for (const auto& item : e.values) pattern_path(item.value, guards);
            } else if constexpr (std::is_same_v<E, grammar::Expr::Forall> || std::is_same_v<E, grammar::Expr::Exists>) {
              path(e.path, guards);
              push(e.body);
            } else if constexpr (std::is_same_v<E, grammar::Expr::IsType>) {
              path(e.path, guards);
              type_name(e.type_name, e.type_span, false);
            } else if constexpr (std::is_same_v<E, grammar::Expr::Has>) {
              path(e.path, guards, &e.field);
            } else if constexpr (std::is_same_v<E, grammar::Expr::HasPrefix> || std::is_same_v<E, grammar::Expr::Like> ||
                                 std::is_same_v<E, grammar::Expr::Ref>) {
              path(e.path, guards);
            }
          },
          current->node);
    }
  }

  const VisibleDeclarations& declarations_;
  NameIndex index_;
};

}  // namespace

NameIndex build_name_index(const grammar::Program& program, const VisibleDeclarations& declarations) {
  IndexBuilder builder(declarations);
  for (const auto& item : program.items) {
    std::visit(
        [&](const auto& node) {
          using N = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Rule>) builder.rule(node.def);
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Test>) builder.test(node.def);
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Mod>) builder.mod(node.def);
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Assert>) builder.assertion(node.def);
        },
        item.node);
  }
  return builder.finish();
}

const NameOccurrence* NameIndex::at(std::size_t offset) const {
  // The first occurrence ending at or after the offset; names never overlap.
  const auto it = std::lower_bound(occurrences.begin(), occurrences.end(), offset,
                                   [](const NameOccurrence& o, std::size_t at) { return o.end < at; });
  if (it == occurrences.end() || it->start > offset) return nullptr;
  return &*it;
}

const NameIndex& DocumentAnalysis::name_index() const {
  std::call_once(names_once_, [this] {
    const grammar::GrammarParse* records = grammar();
    names_ = records && records->program ? std::make_shared<const NameIndex>(build_name_index(*records->program, declarations()))
                                         : std::make_shared<const NameIndex>();
  });
  return *names_;
}

}  // namespace lirn
