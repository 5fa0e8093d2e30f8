// The index of names of one file, made from its grammar records: every
// record that names a rule, a type or a field carries the span of that name.
#include <algorithm>
#include <map>

#include "expr_walk.hpp"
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
  explicit IndexBuilder(const VisibleDeclarations& declarations)
      : declarations_(declarations), actions_(collect_actions(declarations)) {}

  NameIndex finish() { return std::move(index_); }

  std::size_t size() const { return index_.occurrences.size(); }

  // Puts the occurrences from `first` on, one item's, in text order. The
  // items do not overlap and come in text order, so sorting each item's
  // few names sorts the whole index, without moving every name of a large
  // file through a sort on each revision.
  void sort_from(std::size_t first) {
    const auto begin = index_.occurrences.begin() + static_cast<std::ptrdiff_t>(first);
    const auto by_start = [](const NameOccurrence& a, const NameOccurrence& b) { return a.start < b.start; };
    if (!std::is_sorted(begin, index_.occurrences.end(), by_start)) {
      std::stable_sort(begin, index_.occurrences.end(), by_start);
    }
  }

  void rule(const grammar::RuleDef& def) {
    // A rule without a name is named after its effect's keyword: nothing to
    // navigate to, but its body still reads types and fields.
    if (def.name) add_rule(def.name->value, def.name->span, true);
    if (def.body) expr(def.body->expr, collect_grammar_is_type_guards(def.body->expr));
  }

  void test(const grammar::TestBlock& block) {
    const std::string action = test_action(block);
    for (const auto& item : block.items) {
      if (const auto* entity = std::get_if<grammar::TestItem::Entity>(&item.node)) {
        if (entity->entity.kind == "context") {
          context_keys(entity->entity, action);
        } else {
          test_keys(entity->entity, action);
        }
        continue;
      }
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
            for (const auto& field : context->clause.fields) {
              context_field(field.name, field.name_span, true);
              type_ref(field.ty);
            }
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
  void add(NameKind kind, std::string key, std::string_view declared_in, const grammar::SourceSpan& span,
           bool declaration) {
    index_.occurrences.push_back(
        NameOccurrence{std::move(key), declared_in, span.start_byte, span.end_byte, kind, declaration});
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

  std::string_view uri_of(const DeclaredType& type) const { return uri_of(type.file); }
  std::string_view uri_of(std::size_t file) const {
    return file < declarations_.files.size() ? std::string_view(declarations_.files[file].uri) : std::string_view();
  }

  // The guards an assertion's type parameters give, as the schema checks read them.
  TypeGuards assert_guards(const grammar::AssertDef& def) const {
    return assert_type_guards(def, [&](const std::string& name) -> std::optional<bool> {
      const DeclaredType* type = declarations_.find(name);
      if (type == nullptr) return std::nullopt;
      return type->kind == DeclaredTypeKind::Actor;
    });
  }

  // The action a test names: `action "view"` or `action { id: "view" }`.
  static std::string test_action(const grammar::TestBlock& block) {
    const auto string_of = [](const grammar::TestValue* value) {
      const auto* text = value ? std::get_if<grammar::TestValue::StringLit>(&value->node) : nullptr;
      return text ? grammar::string_value(text->text) : std::string();
    };
    for (const auto& item : block.items) {
      const auto* entity = std::get_if<grammar::TestItem::Entity>(&item.node);
      if (entity == nullptr || entity->entity.kind != "action") continue;
      if (entity->entity.value) return string_of(&*entity->entity.value);
      for (const auto& field : entity->entity.fields) {
        if (field.key == "id" && field.value.has_value()) return string_of(&*field.value);
      }
    }
    return {};
  }

  // The types a test's entity block may describe, as completion offers its
  // fields: those the named action applies to for that kind, else the one
  // declared type of that kind when there is exactly one.
  std::vector<std::string> test_entity_types(const std::string& kind, const std::string& action) const {
    const bool actor = kind == "principal" || kind == "actor";
    if (!actor && kind != "resource") return {};
    const auto declared = actions_.by_name.find(action);
    if (declared != actions_.by_name.end()) {
      return actor ? declared->second.actor_types : declared->second.resource_types;
    }
    std::vector<std::string> out;
    const DeclaredTypeKind wanted = actor ? DeclaredTypeKind::Actor : DeclaredTypeKind::Resource;
    for (const auto& [name, type] : declarations_.types) {
      if (type.kind == wanted) out.push_back(name);
    }
    if (out.size() != 1) out.clear();
    return out;
  }

  // A key of a test's entity block names the field that every type the
  // block may describe gets from the same declaration; a key that two
  // declarations could mean stays unnamed, so a rename never guesses.
  void test_keys(const grammar::TestEntity& entity, const std::string& action) {
    const auto types = test_entity_types(entity.kind, action);
    if (types.empty()) return;
    for (const auto& field : entity.fields) {
      const DeclaredType* owner = nullptr;
      bool agreed = true;
      for (const auto& type : types) {
        const DeclaredField found = declarations_.field(type, field.key);
        if (found.owner == nullptr) continue;
        agreed = agreed && (owner == nullptr || owner == found.owner);
        owner = found.owner;
      }
      if (owner != nullptr && agreed) add(NameKind::Field, owner->name + "." + field.key, uri_of(*owner), field.key_span, false);
    }
  }

  // A context field is named where one action alone declares it: a read of
  // `context.f` in a rule names no action, so with two declarations a
  // rename of one could not tell which reads to change. Returns the field's
  // declaration when named.
  const grammar::SchemaField* context_field(const std::string& name, const grammar::SourceSpan& span,
                                            bool declaration) {
    const auto* action = actions_.only_declarer(name);
    if (action == nullptr) return nullptr;
    add(NameKind::ContextField, action->first + "." + name, uri_of(action->second.file), span, declaration);
    return action->second.context_field(name);
  }

  // The keys of a test's `context` block name the context fields of the
  // action the test names.
  void context_keys(const grammar::TestEntity& entity, const std::string& action) {
    const auto declared = actions_.by_name.find(action);
    if (declared == actions_.by_name.end()) return;
    for (const auto& field : entity.fields) {
      if (declared->second.context_field(field.key) != nullptr) context_field(field.key, field.key_span, false);
    }
  }

  // The fields a path reads, while the type of each step is known: the
  // head's guard, then each field's declared type.
  void path(const grammar::Path& path, const TypeGuards& guards, const grammar::Path* continued = nullptr) {
    std::string current;  // the type of the value read so far; empty at `context`
    if (path.head.value != "context") {
      const auto key = head_key(path.head.value);
      if (!key) return;
      const auto guard = guards.find(*key);
      if (guard == guards.end()) return;
      current = guard->second;
    }
    const auto step = [&](const std::string& name, const grammar::SourceSpan& span) {
      if (current.empty()) {
        const grammar::SchemaField* field = context_field(name, span, false);
        const auto* named = field ? std::get_if<grammar::SchemaTypeRef::Named>(&field->ty.node) : nullptr;
        if (named == nullptr || declarations_.find(named->name) == nullptr) return false;
        current = named->name;
        return true;
      }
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
    if (const auto* ref = std::get_if<grammar::Pattern::PathRef>(&pattern.node)) path(*ref->path, guards);
  }

  void expr(const grammar::Expr& root, const TypeGuards& guards) {
    walk_conditions(root, [&](const grammar::Expr& current) {
      if (const auto* has = std::get_if<grammar::Expr::Has>(&current.node)) {
        path(has->path, guards, &*has->field);
      } else {
        for_each_path(current, [&](const grammar::Path& read) { path(read, guards); });
      }
      if (const auto* is_type = std::get_if<grammar::Expr::IsType>(&current.node)) {
        type_name(is_type->type_name, is_type->type_span, false);
      }
      return true;
    });
  }

  const VisibleDeclarations& declarations_;
  const DeclaredActions actions_;
  NameIndex index_;
};

}  // namespace

std::optional<NameIndex> build_name_index(const grammar::Program& program, const VisibleDeclarations& declarations,
                                          const std::function<bool()>& stop) {
  // How many items are indexed between two questions to `stop`.
  constexpr std::size_t kItemsBetweenChecks = 256;
  IndexBuilder builder(declarations);
  for (std::size_t i = 0; i < program.items.size(); ++i) {
    if (stop && i % kItemsBetweenChecks == 0 && stop()) return std::nullopt;
    const std::size_t first = builder.size();
    std::visit(
        [&](const auto& node) {
          using N = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Rule>) builder.rule(node.def);
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Test>) builder.test(node.def);
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Mod>) builder.mod(node.def);
          if constexpr (std::is_same_v<N, grammar::TopLevelItem::Assert>) builder.assertion(*node.def);
        },
        program.items[i].node);
    builder.sort_from(first);
  }
  return builder.finish();
}

NameIndex build_name_index(const grammar::Program& program, const VisibleDeclarations& declarations) {
  return *build_name_index(program, declarations, {});
}

const NameOccurrence* NameIndex::at(std::size_t offset) const {
  // The first occurrence ending at or after the offset; names never overlap.
  const auto it = std::lower_bound(occurrences.begin(), occurrences.end(), offset,
                                   [](const NameOccurrence& o, std::size_t at) { return o.end < at; });
  if (it == occurrences.end() || it->start > offset) return nullptr;
  return &*it;
}

const NameIndex& DocumentAnalysis::name_index() const {
  std::lock_guard lock(names_mutex_);
  if (!names_) {
    const grammar::GrammarParse* records = grammar();
    names_ = records && records->program ? std::make_shared<const NameIndex>(build_name_index(*records->program, declarations()))
                                         : std::make_shared<const NameIndex>();
  }
  return *names_;
}

void DocumentAnalysis::prepare_name_index(const std::function<bool()>& stale) const {
  std::lock_guard lock(names_mutex_);
  if (names_) return;
  const grammar::GrammarParse* records = grammar();
  if (!records || !records->program) {
    names_ = std::make_shared<const NameIndex>();
    return;
  }
  if (auto index = build_name_index(*records->program, declarations(), stale)) {
    names_ = std::make_shared<const NameIndex>(std::move(*index));
  }
}

}  // namespace lirn
