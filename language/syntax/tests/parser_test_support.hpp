// Shared helpers of the parser tests: a parse result as one comparable text.
#pragma once

#include <string>
#include <string_view>

#include "lirn/syntax/parser.hpp"
#include "lirn/testing/ast_text.hpp"

namespace lirn::test_support {

// The program text, or "error L:C: message" for a failed parse.
inline std::string result_text(const Parser::Result<Program>& result) {
  if (result) return program_text(*result);
  const ParseError& error = result.error();
  return "error " + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

// The body of the single rule of `allow if <condition>;`, or the error.
inline std::string condition_text(std::string_view condition) {
  auto result = Parser::parse("allow if " + std::string(condition) + ";");
  if (!result) return result_text(result);
  if (result->rules.size() != 1 || !result->rules[0].body) return "unexpected program: " + result_text(result);
  return expr_text(*result->rules[0].body);
}

}  // namespace lirn::test_support
