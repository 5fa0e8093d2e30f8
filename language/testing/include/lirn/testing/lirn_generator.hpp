// Generator of large, realistic Lirn files for benchmarks: a `use schema;`
// header and imports, then repeated sections of a `mod` block (actors,
// resources, an abstract type, actions), asserts, rules with nested
// conditions, and inline tests naming those rules. Deterministic for a seed.
// The text stays inside what both the hand-written parser and the generated
// grammar accept, so every front end can be measured on the same input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lirn::bench {

class LirnGenerator {
 public:
  explicit LirnGenerator(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  // A file of at least `target_bytes` bytes (it ends after a whole section).
  std::string generate(std::size_t target_bytes) {
    std::string out;
    out.reserve(target_bytes + 4096);
    out += "// Generated policy set for benchmarks.\nuse schema;\n";
    out += "import \"common/base.lirn\";\nimport \"common/roles.lirn\";\n\n";
    for (std::size_t section = 0; out.size() < target_bytes; ++section) append_section(out, section);
    return out;
  }

 private:
  std::uint64_t next() {
    // xorshift64*: fast, and the same sequence on every platform.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  template <std::size_t N>
  std::string_view pick_of(const std::string_view (&options)[N]) {
    return options[pick(N)];
  }

  static void append_schema(std::string& out, const std::string& s) {
    out += "mod Tenant" + s + " {\n";
    out += "  actor User" + s + " in Group" + s + " is Named" + s +
           " {\n    name String,\n    age Long,\n    department String,\n    roles Set<String>,\n  };\n";
    out += "  actor Group" + s + " {\n    name String,\n  };\n";
    out += "  resource Document" + s + " is Owned" + s +
           " {\n    title String,\n    archived Boolean,\n    tags Set<String>,\n    level Long,\n  };\n";
    out += "  abstract Owned" + s + " {\n    owner String,\n  };\n";
    out += "  abstract Named" + s + " {\n    display String,\n  };\n";
    out += "  action \"read" + s + "\" appliesTo {\n    actor User" + s + " | Group" + s +
           ",\n    resource Document" + s + ",\n  };\n";
    out += "  action \"write" + s + "\" appliesTo {\n    actor User" + s + ",\n    resource Document" + s +
           ",\n  };\n";
    out += "};\n\n";
    out += "assert IsOwner" + s + "<User" + s + ", Document" + s + "> if resource.owner == principal.id;\n";
    out += "assert Adult" + s + "<User" + s + "> if principal.age >= 18 and not principal.department == \"minors\";\n\n";
  }

  // One leaf comparison over the section's declared fields.
  std::string leaf(const std::string& s) {
    static constexpr std::string_view kLeaves[] = {
        "principal.age >= 18",
        "principal.department == \"engineering\"",
        "resource.owner == principal.id",
        "resource.level < 4",
        "resource.archived == false",
        "\"admin\" in principal.roles",
        "\"public\" in resource.tags",
        "context.ip != \"10.0.0.1\"",
        "context.time.hour >= 9",
        "action.id == \"read\"",
        "principal has department",
        "resource.tags[0] == \"draft\"",
    };
    std::string text(pick_of(kLeaves));
    if (pick(6) == 0) text = "principal is User" + s + " and " + text;
    return text;
  }

  // A condition of the given depth: and/or chains, groups, `not`, and
  // quantifiers over the section's sets.
  std::string condition(const std::string& s, int depth) {
    if (depth == 0) return leaf(s);
    switch (pick(5)) {
      case 0: return condition(s, depth - 1) + " and " + condition(s, depth - 1);
      case 1: return "(" + condition(s, depth - 1) + " or " + condition(s, depth - 1) + ")";
      case 2: return "not (" + condition(s, depth - 1) + ")";
      case 3: return "forall t in resource.tags: (t != \"secret\" and " + condition(s, depth - 1) + ")";
      default: return "exists r in principal.roles: (r == \"editor\" or " + condition(s, depth - 1) + ")";
    }
  }

  void append_rules(std::string& out, const std::string& s, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = "rule" + s + "_" + std::to_string(i);
      out += (pick(4) == 0 ? "deny " : "allow ") + name + " if principal is User" + s + " and " +
             condition(s, 1 + static_cast<int>(pick(3))) + ";\n";
    }
    out += "\n";
  }

  void append_tests(std::string& out, const std::string& s, std::size_t rules) {
    for (std::size_t i = 0; i < 3; ++i) {
      out += "test \"section " + s + " case " + std::to_string(i) + "\" {\n";
      out += "  principal { id: \"user" + std::to_string(i) + "\", age: " + std::to_string(16 + pick(40)) +
             ", department: \"engineering\", }\n";
      out += "  resource { id: \"doc" + std::to_string(i) + "\", owner: \"user" + std::to_string(i) +
             "\", level: " + std::to_string(pick(6)) + ", archived: false, }\n";
      out += "  action { id: \"read\", }\n";
      out += "  context { ip: \"192.168.0." + std::to_string(pick(255)) + "\", }\n";
      if (i == 0) {
        out += "  expect allow\n";
      } else {
        out += "  expect { allow rule" + s + "_" + std::to_string(pick(rules)) + ", deny rule" + s + "_" +
               std::to_string(pick(rules)) + ", }\n";
      }
      out += "}\n\n";
    }
  }

  void append_section(std::string& out, std::size_t section) {
    const std::string s = std::to_string(section);
    constexpr std::size_t kRules = 12;
    append_schema(out, s);
    append_rules(out, s, kRules);
    append_tests(out, s, kRules);
  }

  std::uint64_t state_;
};

// A generated file of at least `target_bytes` bytes.
inline std::string generate_lirn(std::size_t target_bytes, std::uint64_t seed = 1) {
  return LirnGenerator(seed).generate(target_bytes);
}

}  // namespace lirn::bench
