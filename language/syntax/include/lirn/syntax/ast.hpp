// The syntax tree of one Lirn file: program, rules, conditions, patterns,
// paths and inline tests. Plain owning values with deep copy (recursive
// children through Box). Built by the parsers and the Cedar conversion, only
// read afterwards. Records carry no source positions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lirn/util/box.hpp"

namespace lirn {

using Json = nlohmann::json;

enum class EffectAst { Allow, Deny };

// "Allow" / "Deny".
std::string_view debug_text(EffectAst effect);

// The operator of a comparison. The Lirn front ends produce the first six;
// the others come from the Cedar conversion (set, IP and decimal methods).
enum class CompareOpAst {
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  ContainsAll,
  ContainsAny,
  IsInRange,
  IsIpv4,
  IsIpv6,
  IsLoopback,
  IsMulticast,
  DecimalLessThan,
  DecimalLessThanOrEqual,
  DecimalGreaterThan,
  DecimalGreaterThanOrEqual,
};

struct PathSegmentAst {
  struct Field {
    std::string name;
  };
  struct Index {
    std::uint64_t index = 0;
  };
  // `[name]`, or `@path:a.b.0` for a dotted reference inside brackets.
  struct Variable {
    std::string name;
  };
  std::variant<Field, Index, Variable> node;
};

struct PathAst {
  std::vector<PathSegmentAst> segments;  // front ends give at least one, the first a Field
};

struct PatternAst {
  struct Literal {
    Json value;
  };
  struct Capture {
    std::string name;
  };
  struct Wildcard {};
  // The special members are defined in ast.cpp, where PatternAst is complete:
  // defined here, they would make clang (with libstdc++) instantiate the
  // entry pair while PatternAst is still incomplete.
  struct Object {
    std::vector<std::pair<std::string, PatternAst>> entries;  // source order, duplicates kept

    Object();
    explicit Object(std::vector<std::pair<std::string, PatternAst>> entries);
    Object(const Object&);
    Object(Object&&) noexcept;
    Object& operator=(const Object&);
    Object& operator=(Object&&) noexcept;
    ~Object();
  };
  struct Array {
    std::vector<PatternAst> items;
  };
  struct PathRef {
    PathAst path;
  };
  std::variant<Literal, Capture, Wildcard, Object, Array, PathRef> node;
};

struct ExprAst {
  struct And {
    std::vector<ExprAst> operands;  // two or more
  };
  struct Or {
    std::vector<ExprAst> operands;  // two or more
  };
  struct Not {
    Box<ExprAst> operand;
  };
  struct Compare {
    PathAst path;
    PatternAst pattern;
    CompareOpAst op = CompareOpAst::Eq;
  };
  struct In {
    PathAst container;
    PatternAst element;
  };
  struct InList {
    PathAst path;
    std::vector<PatternAst> values;
  };
  struct Has {
    PathAst path;
  };
  struct Like {
    PathAst path;
    std::string pattern;
  };
  struct Forall {
    std::string variable;
    PathAst path;
    Box<ExprAst> body;
  };
  struct Exists {
    std::string variable;
    PathAst path;
    Box<ExprAst> body;
  };
  struct Ref {
    std::string name;
    std::optional<std::string> qualifier;
  };
  struct IsType {
    PathAst path;
    std::string type_name;
  };
  std::variant<And, Or, Not, Compare, In, InList, Has, Like, Forall, Exists, Ref, IsType> node;
};

struct RuleAst {
  std::string name;  // "allow"/"deny" when the source gave none
  std::optional<ExprAst> body;
  EffectAst effect = EffectAst::Allow;
};

struct TestEntity {
  std::string name;
  std::vector<std::pair<std::string, Json>> fields;  // source order
  bool shorthand = false;  // `name value`; fields then holds ("id", value)
};

struct ExpectedOutcome {
  struct Overall {
    EffectAst effect = EffectAst::Allow;
  };
  struct PerRule {
    std::vector<std::pair<EffectAst, std::string>> rules;
  };
  std::variant<Overall, PerRule> node;
};

struct TestDef {
  std::string name;
  std::vector<TestEntity> entities;
  ExpectedOutcome expected;
};

struct ModuleDef;
struct AssertDef;

}  // namespace lirn

#include "lirn/syntax/schema.hpp"

namespace lirn {

struct Program {
  std::vector<std::string> imports;
  std::vector<ModuleDef> modules;
  std::vector<AssertDef> asserts;
  std::vector<RuleAst> rules;
  std::vector<TestDef> tests;
  bool uses_schema = false;
};

}  // namespace lirn
