// Both readers of Lirn against each other. The input is either a text as it
// is (odd first byte: seeds and their mutations) or a stream of choices for
// a generator that writes programs from every construct the compiler reads,
// with odd spacing, comments and, now and then, a broken token. Fails when
//   * the compiler's parser accepts a text and the grammar reports an error
//     (the editor would show red on code that compiles), or
//   * the parser rejects a text and the syntax diagnostics publish nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parser.hpp"

namespace {

// Writes a program from the choices in `in`; every branch is bounded (an
// exhausted input gives 0, which ends every loop), and
// nesting stops at a small depth so the texts stay readable when minimised.
class ProgramWriter {
 public:
  // The writer keeps only a reference to the provider, so the provider must outlive it. Every
  // choice consumes bytes from it.
  explicit ProgramWriter(FuzzedDataProvider& in) : in_(in) {}

  // `use schema;` is appended with no leading gap, so when present it always starts the text.
  std::string program() {
    if (in_.ConsumeBool()) out_ += "use schema;";
    while (in_.ConsumeIntegralInRange(0, 3) == 3) item("import"), string_literal(), item(";");
    // Once input is spent every draw returns 0 and would pick mod_block, so the remaining-bytes
    // check ends the program instead.
    for (int items = 0; items < 6 && in_.remaining_bytes() > 0; ++items) {
      switch (in_.ConsumeIntegralInRange(0, 4)) {
        case 0: mod_block(); break;
        case 1: assert_def(); break;
        case 2: test_block(); break;
        // Draws 3 and 4 both land here, so a rule is twice as likely as each other item.
        default: rule(); break;
      }
    }
    // Moving out empties the buffer, so each writer produces one program.
    return std::move(out_);
  }

 private:
  // Separators between tokens: plain, none where allowed, Unicode white
  // space, line breaks, comments (holding quotes and slashes).
  void gap() {
    // The two plain spaces weight the ordinary separator. The rest are non-ASCII spaces, a line
    // comment holding quotes and slashes, CRLF and U+0085, which both readers must treat alike.
    static constexpr std::string_view kGaps[] = {" ", " ", "\n", "\t", "\u00a0", "\u2003", "\u3000",
                                                 " // a \"quote\" and // more\n", "\r\n", "\u0085"};
    out_ += kGaps[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kGaps) - 1)];
  }
  // Every token passes through here, so each gets a separator before it and may get noise after
  // it.
  void item(std::string_view text) {
    gap();
    out_ += text;
    maybe_break();
  }
  // Now and then a token that should not be there, or one left out.
  void maybe_break() {
    // About one token in 61 is followed by noise. Exhausted input draws 0, so it never adds noise.
    if (in_.ConsumeIntegralInRange(0, 60) != 60) return;
    static constexpr std::string_view kNoise[] = {";", "{", "}", "(", ")", ",", "@", "\"", "==", "if", "1.2.3", "/"};
    gap();
    out_ += kNoise[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kNoise) - 1)];
  }
  void name() {
    // Non-ASCII names and words this writer uses as keywords elsewhere check that both readers
    // agree on what is a name.
    static constexpr std::string_view kNames[] = {"a", "x", "résumé", "größe", "_n", "n_1", "actor", "resource",
                                                  "action", "schema", "lessThan", "Set", "context", "appliesTo",
                                                  "principal", "ΑΒΓ", "名前"};
    item(kNames[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)]);
  }
  void string_literal() {
    // Covers an empty literal, a raw newline, a backslash before a newline, an escaped quote, a
    // tab escape and a glob.
    static constexpr std::string_view kStrings[] = {"\"\"", "\"a\"", "\"http://x\"", "\"two\nlines\"",
                                                    "\"back\\\nslash\"", "\"q\\\"q\"", "\"é\\t\"", "\"*.pdf\""};
    item(kStrings[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kStrings) - 1)]);
  }
  void number() {
    // Covers a trailing dot, exponents, an exponent beyond double range and an integer beyond 64
    // bits, on which both readers must agree.
    static constexpr std::string_view kNumbers[] = {"0", "5", "-3", "1.", "1.5", "2e3", "-0.25E-2", "1e999",
                                                    "99999999999999999999999"};
    item(kNumbers[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kNumbers) - 1)]);
  }

  void path() {
    name();
    // After the first name come 0 to 3 steps: a dotted name or number, or a bracket holding a
    // number, a name or a dotted chain.
    for (int i = in_.ConsumeIntegralInRange(0, 3); i > 0; --i) {
      switch (in_.ConsumeIntegralInRange(0, 4)) {
        case 0: item("."), name(); break;
        case 1: item("."), number(); break;
        case 2: item("["), number(), item("]"); break;
        case 3: item("["), name(), item("]"); break;
        default:
          item("["), name();
          // For example, j = 2 might give `[a.1.x]`.
          for (int j = in_.ConsumeIntegralInRange(1, 2); j > 0; --j) item("."), in_.ConsumeBool() ? name() : number();
          item("]");
          break;
      }
    }
  }

  void pattern(int depth) {
    // Past depth 2 the range 0 to 5 excludes the record and list cases, so nesting stops there.
    switch (in_.ConsumeIntegralInRange(0, depth > 2 ? 5 : 7)) {
      case 0: string_literal(); break;
      case 1: number(); break;
      // The nested ConsumeBool gives true half the time, and false and null a quarter each.
      case 2: item(in_.ConsumeBool() ? "true" : in_.ConsumeBool() ? "false" : "null"); break;
      case 3: item("_"); break;
      case 4:
      case 5: path(); break;
      case 6: {
        item("{");
        for (int i = in_.ConsumeIntegralInRange(0, 2); i > 0; --i) {
          in_.ConsumeBool() ? name() : string_literal();
          item(":"), pattern(depth + 1);
          // Commas go between entries, never after the last one.
          if (i > 1) item(",");
        }
        item("}");
        break;
      }
      default:
        item("[");
        for (int i = in_.ConsumeIntegralInRange(0, 2); i > 0; --i) {
          pattern(depth + 1);
          if (i > 1) item(",");
        }
        item("]");
        break;
    }
  }

  void condition(int depth) {
    static constexpr std::string_view kOps[] = {"==", "!=", "<", ">", "<=", ">=", "containsAll", "containsAny",
                                                "isInRange", "isIpv4", "isLoopback", "greaterThanOrEqual"};
    // Past depth 2 only cases 0 to 8 can be drawn, and none of them recurse into condition or
    // expression, so recursion ends.
    switch (in_.ConsumeIntegralInRange(0, depth > 2 ? 8 : 12)) {
      // The right side starts a new pattern at depth 0, bounded by pattern's own limit.
      case 0: path(), item(kOps[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kOps) - 1)]), pattern(0); break;
      case 1: path(); break;
      case 2: path(), item("has"), path(); break;
      case 3: item("has"), path(); break;
      case 4: path(), item("like"), string_literal(); break;
      case 5: path(), item("is"), name(); break;
      case 6: item("q"), item(":"), name(); break;
      case 7: path(), item("in"), path(); break;
      case 8: {
        path(), item("in"), item("[");
        for (int i = in_.ConsumeIntegralInRange(0, 3); i > 0; --i) {
          pattern(1);
          // The comma is optional here, so items may sit side by side, a shape the parser may
          // reject.
          if (in_.ConsumeBool()) item(",");
        }
        item("]");
        break;
      }
      case 9: item("("), expression(depth + 1), item(")"); break;
      case 10: item("not"), condition(depth + 1); break;
      case 11: item(in_.ConsumeBool() ? "forall" : "exists"), item("v"), item("in"), path(), item(":"), expression(depth + 1); break;
      default: {
        static constexpr std::string_view kValues[] = {"\"a\"", "1", "true", "null", "_", "[1]", "{k: 1}"};
        // A literal on the left of `in` is written as one token, so no gap appears inside, for
        // example, `{k: 1}`.
        item(kValues[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kValues) - 1)]), item("in"), path();
        break;
      }
    }
  }

  void expression(int depth) {
    condition(depth);
    // 0 to 3 more conditions at the same depth, each joined by `and` or `or`.
    for (int i = in_.ConsumeIntegralInRange(0, 3); i > 0; --i) {
      item(in_.ConsumeBool() ? "and" : "or");
      condition(depth);
    }
  }

  void rule() {
    item(in_.ConsumeBool() ? "allow" : "deny");
    // The rule name is a name, a string, or absent.
    switch (in_.ConsumeIntegralInRange(0, 2)) {
      case 0: name(); break;
      case 1: string_literal(); break;
      default: break;
    }
    if (in_.ConsumeBool()) item("if"), expression(0);
    item(";");
  }

  void type_ref(int depth) {
    // Past depth 1 only a keyword type or a name can be drawn. `Set<...>` and records recurse one
    // level further.
    switch (in_.ConsumeIntegralInRange(0, depth > 1 ? 1 : 3)) {
      case 0: item(in_.ConsumeBool() ? "String" : in_.ConsumeBool() ? "null" : "Set"); break;
      case 1: name(); break;
      case 2: item("Set"), item("<"), type_ref(depth + 1), item(">"); break;
      default: item("{"), fields(depth + 1), item("}"); break;
    }
    while (in_.ConsumeIntegralInRange(0, 3) == 3) item("|"), item(in_.ConsumeBool() ? "null" : "Long");
  }

  void fields(int depth) {
    for (int i = in_.ConsumeIntegralInRange(0, 3); i > 0; --i) {
      name();
      if (in_.ConsumeBool()) item("?");
      type_ref(depth);
      if (in_.ConsumeBool()) item(",");
    }
  }

  void mod_block() {
    item("mod");
    if (in_.ConsumeBool()) name();
    item("{");
    // Up to three declarations: actor or resource with optional `in`, `is` and fields, an abstract
    // type, or an action.
    for (int i = in_.ConsumeIntegralInRange(0, 3); i > 0; --i) {
      switch (in_.ConsumeIntegralInRange(0, 2)) {
        case 0:
          item(in_.ConsumeBool() ? "actor" : "resource"), name();
          if (in_.ConsumeBool()) item("in"), name();
          if (in_.ConsumeBool()) item("is"), name();
          if (in_.ConsumeBool()) item("{"), fields(0), item("}");
          break;
        case 1:
          item("abstract"), name();
          if (in_.ConsumeBool()) item("{"), fields(0), item("}");
          break;
        default:
          item("action"), in_.ConsumeBool() ? name() : string_literal();
          if (in_.ConsumeBool()) {
            item("appliesTo"), item("{");
            // Each appliesTo entry lists actor or resource types joined by `|`, or gives a context
            // record. The comma after it is optional.
            for (int j = in_.ConsumeIntegralInRange(0, 3); j > 0; --j) {
              if (in_.ConsumeBool()) {
                item(in_.ConsumeBool() ? "actor" : "resource"), name();
                while (in_.ConsumeIntegralInRange(0, 2) == 2) item("|"), name();
              } else {
                item("context"), item("{"), fields(0), item("}");
              }
              if (in_.ConsumeBool()) item(",");
            }
            item("}");
          }
          break;
      }
      if (in_.ConsumeBool()) item(";");
    }
    item("}");
    if (in_.ConsumeBool()) item(";");
  }

  void assert_def() {
    item("assert"), name();
    if (in_.ConsumeBool()) item("<"), name(), item(","), name(), item(">");
    item(in_.ConsumeBool() ? "if" : "is"), expression(0), item(";");
  }

  void test_value(int depth) {
    // Past depth 1 only scalars are drawn, which ends record and list nesting.
    switch (in_.ConsumeIntegralInRange(0, depth > 1 ? 3 : 5)) {
      case 0: string_literal(); break;
      case 1: number(); break;
      case 2: item(in_.ConsumeBool() ? "true" : "false"); break;
      case 3: item("null"); break;
      case 4:
        item("{");
        for (int i = in_.ConsumeIntegralInRange(0, 2); i > 0; --i) {
          name(), item(":"), test_value(depth + 1);
          if (in_.ConsumeBool()) item(",");
        }
        item("}");
        break;
      default:
        item("[");
        for (int i = in_.ConsumeIntegralInRange(0, 2); i > 0; --i) {
          test_value(depth + 1);
          if (in_.ConsumeBool()) item(",");
        }
        item("]");
        break;
    }
  }

  void test_block() {
    item("test"), string_literal(), item("{");
    for (int i = in_.ConsumeIntegralInRange(0, 3); i > 0; --i) {
      name();
      if (in_.ConsumeBool()) {
        item("{");
        for (int j = in_.ConsumeIntegralInRange(0, 2); j > 0; --j) {
          name(), item(":"), test_value(0);
          if (in_.ConsumeBool()) item(",");
        }
        item("}");
      } else {
        test_value(2);  // a shorthand value is never an object
      }
    }
    // The expectation is either a single decision or a braced list of decision-and-name pairs.
    item("expect");
    if (in_.ConsumeBool()) {
      item(in_.ConsumeBool() ? "allow" : "deny");
    } else {
      item("{");
      for (int i = in_.ConsumeIntegralInRange(0, 2); i > 0; --i) {
        item(in_.ConsumeBool() ? "allow" : "deny"), name();
        if (in_.ConsumeBool()) item(",");
      }
      item("}");
    }
    item("}");
  }

  FuzzedDataProvider& in_;
  std::string out_;
};

// The length-bounded `%.*s` is needed because a string_view need not end in NUL. abort makes
// libFuzzer keep the input.
[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\n---\n%.*s\n---\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no mode byte to read.
  if (size == 0) return 0;
  std::string text;
  // The low bit of the first byte picks the mode. An odd byte means the rest is raw text, an even
  // byte means the rest drives ProgramWriter.
  if ((data[0] & 1) != 0) {
    text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    FuzzedDataProvider in(data + 1, size - 1);
    text = ProgramWriter(in).program();
  }
  // parse_with_tests is used so that programs containing test blocks can count as accepted.
  const bool compiles = lirn::Parser::parse_with_tests(text).has_value();
  // Each outcome is checked in one direction only. An accepted text must get no grammar error, and
  // a rejected text must get at least one diagnostic.
  if (compiles) {
    if (!lirn::grammar::parse_grammar(text).errors.empty()) fail("the parser accepts, the grammar reports an error", text);
  } else if (lirn::parse_diagnostics(text).empty()) {
    fail("a text the parser rejects gets no diagnostic", text);
  }
  return 0;
}
