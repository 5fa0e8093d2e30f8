// Syntax diagnostics of Lirn files: unterminated strings, grammar errors with
// the comment filter (comments and strings told apart by a lexical scan), the cap of five plus a summary, and positions.
#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/text/positions.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace lirn {
namespace {

std::string repeat_lines(std::string_view line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(line) + "\n";
  return out;
}

// "L:C-L:C severity message", severity E for Error and H for Hint.
std::string describe(const Diagnostic& d) {
  auto pos = [](Position p) { return std::to_string(p.line) + ":" + std::to_string(p.character); };
  return pos(d.range.start) + "-" + pos(d.range.end) + " " +
         (d.severity == DiagnosticSeverity::Hint ? "H " : "E ") + d.message;
}

TEST(SyntaxDiagnostics, Table) {
  struct Case {
    std::string source;
    std::vector<std::string> expected;
  };
  const std::string bad = "allow r if a ==;";
  const Case cases[] = {
      {"allow r if x == \"abc;", {"0:16-0:21 E Unterminated string literal"}},
      // A quote in a comment is comment; a string left open is reported once.
      {"// don't say \"hi\nallow r;\nx \"", {"2:2-2:3 E Unterminated string literal"}},
      // Strings span lines, and `//` inside one is text: the error after it counts.
      {"allow r if x == \"a\nb\";", {}},
      {"allow r if context.u == \"http://x\" and ;", {"0:35-0:38 E Parse error"}},
      {"allow r if x == \"a\\\";", {"0:16-0:21 E Unterminated string literal"}},
      {"allow r if x == \"a\\\\\";", {}},
      // Columns count bytes.
      {"allow r if x == \"é", {"0:16-0:19 E Unterminated string literal"}},
      {"allow r if x == \"é\" y;", {"0:21-0:22 E Parse error"}},
      {"// this is a comment\n", {}},
      // A comment that ends the text, quote and all.
      {"allow r if a == 1; // \"x", {}},
      {"mod { // x y z\n};\n// }}} ((\n", {}},
      {"allow r", {"0:7-0:7 E Missing: ;"}},
      {repeat_lines(bad, 5),
       {"0:13-0:15 E Parse error", "1:13-1:15 E Parse error", "2:13-2:15 E Parse error",
        "3:13-3:15 E Parse error", "4:13-4:15 E Parse error"}},
      {repeat_lines(bad, 6),
       {"0:13-0:15 E Parse error", "1:13-1:15 E Parse error", "2:13-2:15 E Parse error",
        "3:13-3:15 E Parse error", "4:13-4:15 E Parse error",
        "4:13-4:15 H ...and 1 more error (fix the errors above first)"}},
      {repeat_lines(bad, 7),
       {"0:13-0:15 E Parse error", "1:13-1:15 E Parse error", "2:13-2:15 E Parse error",
        "3:13-3:15 E Parse error", "4:13-4:15 E Parse error",
        "4:13-4:15 H ...and 2 more errors (fix the errors above first)"}},
      {"", {}},
      // Shapes the grammar takes so that its error recovery stays linear: the
      // compiler's error is reported instead.
      {"allow r if;", {"0:10-0:11 E Expected path identifier"}},
      {"assert A if;", {"0:11-0:12 E Expected path identifier"}},
      {"allow r if a == b == c;", {"0:18-0:19 E Expected ;, found =="}},
      {"allow r if (a has b has c);", {"0:20-0:21 E Expected ), found has"}},
      {"allow r if a not b;", {"0:13-0:14 E Expected ;, found not"}},
      {"allow r if (a == 1 not b);", {"0:19-0:20 E Expected ), found not"}},
      {"allow r if a.b c.d;", {"0:15-0:16 E Expected ;, found c"}},
      {"allow r if (a) (b or c);", {"0:15-0:16 E Expected ;, found ("}},
      // A lone name after a condition is no part of it: a rule missing its
      // `;` ends before the next one.
      {"allow r if a == 1\ndeny \"b\";", {"0:17-0:17 E Missing: ;"}},
      // Beside an error of the grammar's own, the records' refusal speaks.
      {"allow r if a in b in c; allow s",
       {"0:31-0:31 E Missing: ;",
        "0:18-0:22 E Failed to extract Expr :: PathIn.extra: another operator after a complete condition; "
        "conditions are joined with `and` or `or`"}},
      // The grammar accepts `use schema;` anywhere; the schema checks report the
      // hand-written parser's error.
      {"allow r if a and b;\nuse schema;\n",
       {"1:0-1:1 E Expected 'allow', 'deny', 'mod', 'assert', or 'test', found use"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<std::string> got;
    for (const auto& d : parse_diagnostics(c.source)) {
      EXPECT_EQ(d.source, "lirn");
      EXPECT_FALSE(d.code.has_value());
      got.push_back(describe(d));
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(SyntaxDiagnostics, ErrorPositionsClampToText) {
  grammar::GrammarError error;
  error.kind = grammar::GrammarErrorKind::Missing;
  error.node_kind = "LirnIdent";
  error.start_byte = 3;
  error.end_byte = 400;
  const Diagnostic d = ts_error_to_diagnostic(error, "é\nab");
  EXPECT_EQ(describe(d), "1:0-1:2 E Missing: LirnIdent");

  // Ends on the start's line, on a later one, and before the start.
  const std::string text = "ab\ncé d\n\nxyz";
  for (const auto& [start, end] : {std::pair{4, 7}, {4, 12}, {0, 10}, {7, 5}}) {
    error.start_byte = start;
    error.end_byte = end;
    const Range range = ts_error_to_diagnostic(error, text).range;
    EXPECT_EQ(range.start, byte_offset_to_position(text, start)) << start << "-" << end;
    EXPECT_EQ(range.end, byte_offset_to_position(text, std::max(start, end))) << start << "-" << end;
  }
}

}  // namespace
}  // namespace lirn
