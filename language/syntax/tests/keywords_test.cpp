// The keyword table against the lexer and the generated grammar.
#include "lirn/syntax/keywords.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace lirn {
namespace {

TEST(Keywords, TheLexerReadsEachAndShowsItAsWritten) {
  for (const Keyword& keyword : kKeywords) {
    SCOPED_TRACE(keyword.word);
    const Token token = keyword_or_ident(keyword.word);
    EXPECT_EQ(token.kind, keyword.kind);
    EXPECT_EQ(display_text(token), keyword.word);
    EXPECT_EQ(token_kind_name(token.kind), keyword.kind_name);
    EXPECT_EQ(keyword_text(keyword.kind), keyword.word);
    // Case matters: a capitalised keyword is a name.
    std::string capital(keyword.word);
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    EXPECT_EQ(keyword_or_ident(capital).kind, TokenKind::Ident);
  }
  EXPECT_EQ(find_keyword("principal"), nullptr);
  EXPECT_EQ(find_keyword(TokenKind::Ident), nullptr);
  EXPECT_EQ(keyword_text(TokenKind::Semicolon), "");
}

// Every word the grammar's rules spell out (as its own token, or aliased
// to a node of its own such as `Effect_Allow`).
void collect_words(const nlohmann::json& rule, std::set<std::string>& words) {
  if (rule.is_object() && rule.value("type", "") == "STRING") {
    const std::string text = rule.at("value");
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) &&
        std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      words.insert(text);
    return;
  }
  if (rule.is_structured()) {
    for (const auto& part : rule) collect_words(part, words);
  }
}

// The generated grammar spells its keywords in grammar.js, which the
// generator writes out as grammar.json. Both name the same words, apart from
// the known differences below: the grammar's contextual words, which the
// hand-written parser reads as identifiers in their one place, and reserved
// words the grammar does not use.
TEST(Keywords, AgreeWithTheGeneratedGrammar) {
  std::ifstream in(std::string(LIRN_SOURCE_DIR) + "/language/grammars/lirn/src/grammar.json");
  ASSERT_TRUE(in) << "grammar.json of the Lirn grammar not found";
  std::set<std::string> grammar_words;
  collect_words(nlohmann::json::parse(in).at("rules"), grammar_words);
  std::set<std::string> table_words;
  for (const Keyword& keyword : kKeywords) table_words.emplace(keyword.word);
  for (const OperatorWord& word : kOperatorWords) table_words.emplace(word.word);

  std::set<std::string> only_in_grammar;
  for (const auto& word : grammar_words)
    if (!table_words.contains(word)) only_in_grammar.insert(word);
  std::set<std::string> only_in_table;
  for (const auto& word : table_words)
    if (!grammar_words.contains(word)) only_in_table.insert(word);

  EXPECT_EQ(only_in_grammar, (std::set<std::string>{"Set", "appliesTo", "context"}));
  // `on` is reserved without a construct yet; a change shows up here.
  EXPECT_EQ(only_in_table, (std::set<std::string>{"on"}));
}

}  // namespace
}  // namespace lirn
