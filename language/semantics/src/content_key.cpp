// Keys are built by one walk per tree that feeds every node's kind and
// contents into a 64-bit mixing state. Each variant feeds its index and each
// list its length first, so differently shaped trees do not feed the same
// words. The walk is recursive but stops at kMaxKeyDepth.
#include "lirn/semantics/content_key.hpp"

#include <bit>
#include <cstring>
#include <variant>

#include "lirn/util/overloaded.hpp"

namespace lirn {
namespace {

// splitmix64's finaliser: a bijection that spreads every input bit.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Feeds words into one running state and hands back a key; each walk serves one tree, since
// nothing here resets state_ or too_deep_. Equal content must feed the same words in the same
// order, because the state depends on order.
class KeyWalk {
 public:
  // With rules_ null, IsType checks and assertion references add only their own text; entities_key
  // and type_key walk this way.
  explicit KeyWalk(RuleKeys* rules = nullptr) : rules_(rules) {}

  // Once a node was too deep or a merged key failed, the key is absent whatever was fed after;
  // otherwise one more mix spreads the last word like the others.
  std::optional<ContentKey> key() const {
    if (too_deep_) return std::nullopt;
    return mix(state_);
  }

  // Xor then mix makes the result depend on order: feeding 1 then 2 differs from 2 then 1. The
  // added constant keeps a zero state fed a zero word from staying zero, since mix(0) is 0.
  void word(std::uint64_t value) { state_ = mix(state_ ^ value) + 0x9E3779B97F4A7C15ULL; }

  // Length first, then whole 8-byte chunks, then a zero-padded tail fed even when empty: an
  // 11-byte string feeds 11, bytes 0–7 and bytes 8–10; a 16-byte one feeds 16, two chunks and a
  // zero tail. The length keeps strings differing only by trailing zero bytes apart.
  void text(std::string_view s) {
    word(s.size());
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t chunk = 0;
      std::memcpy(&chunk, s.data() + i, 8);
      word(chunk);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    word(tail);
  }

  // The JSON type goes first, so true, 1 and "1" differ. Floats feed their bit pattern, so 0.0 and
  // -0.0 give different keys; types with no case below, such as null, feed their type alone.
  void json(const Json& value, std::size_t depth) {
    if (!enter(depth)) return;
    word(static_cast<std::uint64_t>(value.type()));
    switch (value.type()) {
      case Json::value_t::boolean: word(value.get<bool>() ? 1 : 0); break;
      case Json::value_t::number_integer: word(static_cast<std::uint64_t>(value.get<std::int64_t>())); break;
      case Json::value_t::number_unsigned: word(value.get<std::uint64_t>()); break;
      case Json::value_t::number_float: word(std::bit_cast<std::uint64_t>(value.get<double>())); break;
      case Json::value_t::string: text(value.get_ref<const std::string&>()); break;
      case Json::value_t::array:
        word(value.size());
        for (const Json& item : value) json(item, depth + 1);
        break;
      case Json::value_t::object:
        word(value.size());
        for (const auto& [key, item] : value.items()) {
          text(key);
          json(item, depth + 1);
        }
        break;
      case Json::value_t::binary:
        for (const auto byte : value.get_binary()) word(byte);
        break;
      default: break;
    }
  }

  // Paths take no depth check since segments are a flat list; the variant index keeps a Field and
  // a Variable of the same name apart.
  void path(const PathAst& path) {
    word(path.segments.size());
    for (const auto& segment : path.segments) {
      word(segment.node.index());
      std::visit(Overloaded{
                     [&](const PathSegmentAst::Field& s) { text(s.name); },
                     [&](const PathSegmentAst::Index& s) { word(s.index); },
                     [&](const PathSegmentAst::Variable& s) { text(s.name); },
                 },
                 segment.node);
    }
  }

  // A Wildcard feeds only its variant index; each nested pattern and literal value is walked one
  // level deeper.
  void pattern(const PatternAst& pattern, std::size_t depth) {
    if (!enter(depth)) return;
    word(pattern.node.index());
    std::visit(Overloaded{
                   [&](const PatternAst::Literal& p) { json(p.value, depth + 1); },
                   [&](const PatternAst::Capture& p) { text(p.name); },
                   [&](const PatternAst::Wildcard&) {},
                   [&](const PatternAst::Object& p) {
                     word(p.entries.size());
                     for (const auto& [key, sub] : p.entries) {
                       text(key);
                       this->pattern(sub, depth + 1);
                     }
                   },
                   [&](const PatternAst::Array& p) {
                     word(p.items.size());
                     for (const auto& item : p.items) this->pattern(item, depth + 1);
                   },
                   [&](const PatternAst::PathRef& p) { path(p.path); },
               },
               pattern.node);
  }

  void expr(const ExprAst& expr, std::size_t depth) {
    if (!enter(depth)) return;
    word(expr.node.index());
    std::visit(Overloaded{
                   [&](const ExprAst::And& e) { operands(e.operands, depth); },
                   [&](const ExprAst::Or& e) { operands(e.operands, depth); },
                   [&](const ExprAst::Not& e) { this->expr(*e.operand, depth + 1); },
                   [&](const ExprAst::Compare& e) { compare(e, depth); },
                   [&](const ExprAst::In& e) {
                     path(e.container);
                     pattern(e.element, depth + 1);
                   },
                   [&](const ExprAst::InList& e) {
                     path(e.path);
                     word(e.values.size());
                     for (const auto& value : e.values) pattern(value, depth + 1);
                   },
                   [&](const ExprAst::Has& e) { path(e.path); },
                   [&](const ExprAst::Like& e) {
                     path(e.path);
                     text(e.pattern);
                   },
                   [&](const ExprAst::Forall& e) { quantifier(e.variable, e.path, *e.body, depth); },
                   [&](const ExprAst::Exists& e) { quantifier(e.variable, e.path, *e.body, depth); },
                   [&](const ExprAst::Ref& e) {
                     text(e.name);
                     // Presence goes before the optional text, as counts go before lists, so the
                     // word stream reads one way only.
                     word(e.qualifier ? 1 : 0);
                     if (e.qualifier) text(*e.qualifier);
                   },
                   [&](const ExprAst::IsType& e) {
                     path(e.path);
                     text(e.type_name);
                     // With rules, the key also takes in the shape registered under that name, so
                     // two conditions with the same text but differently declared types get
                     // different keys.
                     if (rules_ != nullptr) word(rules_->type_key(e.type_name));
                   },
               },
               expr.node);
  }

  // Each entity feeds name, shorthand flag and field count, then each field name and value; every
  // value starts again at depth 0, so depth is counted within one value only.
  void entities(const std::vector<TestEntity>& entities) {
    word(entities.size());
    for (const auto& entity : entities) {
      text(entity.name);
      word(entity.shorthand ? 1 : 0);
      word(entity.fields.size());
      for (const auto& [field, value] : entity.fields) {
        text(field);
        json(value, 0);
      }
    }
  }

  // An absent key means the sub-walk went too deep, so this walk is marked too deep too and its
  // own key becomes absent.
  void merge(const std::optional<ContentKey>& key) {
    if (!key) {
      too_deep_ = true;
      return;
    }
    word(*key);
  }

 private:
  // Too deep is sticky: after the first node at kMaxKeyDepth or deeper, every later enter returns
  // false and the rest of the tree feeds nothing.
  bool enter(std::size_t depth) {
    if (depth >= kMaxKeyDepth) too_deep_ = true;
    return !too_deep_;
  }

  void operands(const std::vector<ExprAst>& list, std::size_t depth) {
    word(list.size());
    for (const auto& operand : list) expr(operand, depth + 1);
  }

  void quantifier(const std::string& variable, const PathAst& over, const ExprAst& body, std::size_t depth) {
    text(variable);
    path(over);
    expr(body, depth + 1);
  }

  // A comparison that names an assertion compiles to the assertion's body,
  // so the key takes in what that body reads too.
  void compare(const ExprAst::Compare& e, std::size_t depth) {
    path(e.path);
    pattern(e.pattern, depth + 1);
    word(static_cast<std::uint64_t>(e.op));
    if (rules_ == nullptr) return;
    // A failed assertion key marks this walk too deep through merge; the body counts from depth +
    // 1, the depth it would have inside this comparison.
    if (const std::string* name = assertion_reference(e)) merge(rules_->assertion_key(*name, depth + 1));
  }

  // Not owned; the calls through it may start further walks on the same RuleKeys.
  RuleKeys* rules_;
  std::uint64_t state_ = 0x6A09E667F3BCC908ULL;
  bool too_deep_ = false;
};

// Feeds every bloom word, then counted (hash, tag) field pairs, then counted nested shapes by
// hash, each walked in full, and last the depth.
void shape(KeyWalk& walk, const TypeShape& shape) {
  for (const auto word : shape.bloom) walk.word(word);
  walk.word(shape.fields.size());
  for (const auto& [hash, tag] : shape.fields) {
    walk.word(hash);
    walk.word(static_cast<std::uint64_t>(tag));
  }
  walk.word(shape.nested.size());
  // Shapes nest at most kMaxShapeDepth levels.
  for (const auto& [hash, nested] : shape.nested) {
    walk.word(hash);
    lirn::shape(walk, *nested);
  }
  walk.word(static_cast<std::uint64_t>(shape.depth));
}

}  // namespace

// No RuleKeys is involved; the key is absent when some field value nests too deep for
// kMaxKeyDepth.
std::optional<ContentKey> entities_key(const std::vector<TestEntity>& entities) {
  KeyWalk walk;
  walk.entities(entities);
  return walk.key();
}

std::optional<ContentKey> RuleKeys::condition_key(const RuleAst& rule) {
  KeyWalk walk(this);
  walk.word(rule.body ? 1 : 0);
  if (rule.body) walk.expr(*rule.body, 0);
  return walk.key();
}

// Checks in order: unknown name, cached key, depth limit, cycle, then a fresh walk of the body;
// only a walk that yields a key is cached.
std::optional<ContentKey> RuleKeys::assertion_key(const std::string& name, std::size_t depth) {
  const auto found = asserts_.find(name);
  if (found == asserts_.end()) return 0;  // no such assertion: a plain comparison
  if (const auto known = assertion_keys_.find(name); known != assertion_keys_.end()) return known->second;
  // The body counts towards the depth where it is used, as when compiling.
  if (depth >= kMaxKeyDepth) return std::nullopt;
  // A cycle makes every rule that reaches it fail to compile, and failed
  // compiles are never reused, so any fixed key will do here.
  if (!visiting_.insert(name).second) return 1;
  KeyWalk walk(this);
  walk.word(2);
  walk.expr(*found->second, depth);
  // Removed after the walk so reaching the same assertion again by another, acyclic route is not
  // taken for a cycle.
  visiting_.erase(name);
  const auto key = walk.key();
  // Too deep here may be shallow enough elsewhere: only keys are kept.
  if (key) assertion_keys_.emplace(name, *key);
  return key;
}

// Cached by name, so each type's shape is walked once per RuleKeys; an undeclared type still gets
// a key, from the flag alone.
ContentKey RuleKeys::type_key(const std::string& type_name) {
  if (const auto known = type_keys_.find(type_name); known != type_keys_.end()) return known->second;
  KeyWalk walk;
  const TypeShape* declared = registry_.find(type_name);
  walk.word(declared != nullptr ? 1 : 0);
  if (declared != nullptr) shape(walk, *declared);
  return type_keys_.emplace(type_name, walk.key().value_or(0)).first->second;
}

}  // namespace lirn
