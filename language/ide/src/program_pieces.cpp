#include "lirn/ide/program_pieces.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "lirn/syntax/parser.hpp"
#include "lirn/text/positions.hpp"
#include "lirn/text/unicode.hpp"

namespace lirn {
namespace {


// The start of the line `at` stands on when only blanks precede it there.
std::optional<std::size_t> line_start_before(std::string_view text, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
  if (start > 0 && text[start - 1] != '\n') return std::nullopt;
  return start;
}

bool opens_item(std::string_view text, std::size_t at) {
  for (const std::string_view keyword : {"allow", "deny", "mod", "assert", "test"}) {
    if (text.substr(at, keyword.size()) != keyword) continue;
    const std::size_t after = at + keyword.size();
    return after >= text.size() || !is_ascii_word_char(text[after]);
  }
  return false;
}

// An error whose place the text after the piece could change: the lexer
// ran into the piece's end inside a string or comment, or the parser did
// inside an item.
bool depends_on_what_follows(const std::shared_ptr<const ParseError>& error) {
  return error && (!error->found || error->found->kind == TokenKind::Eof);
}

template <typename T>
void splice(std::vector<T>& into, std::size_t at, std::size_t removed, std::vector<T>& fresh) {
  const auto first = into.begin() + static_cast<std::ptrdiff_t>(at);
  into.erase(first, first + static_cast<std::ptrdiff_t>(removed));
  into.insert(into.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
              std::make_move_iterator(fresh.end()));
}

bool same_run(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

template <typename T>
void append(std::vector<T>& into, std::vector<T>& items) {
  into.insert(into.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

}  // namespace

std::vector<std::size_t> item_cuts(std::string_view text, const grammar::GrammarParse& records) {
  std::vector<std::size_t> cuts;
  if (!records.program) return cuts;
  cuts.reserve(records.program->items.size());
  for (const auto& item : records.program->items) {
    const std::size_t at = item.span.start_byte;
    if (at >= text.size() || !opens_item(text, at)) continue;
    const auto start = line_start_before(text, at);
    if (start && *start > 0 && (cuts.empty() || *start > cuts.back())) cuts.push_back(*start);
  }
  return cuts;
}

void ProgramPieces::read(std::shared_ptr<const std::string> text, const std::vector<std::size_t>& cuts,
                         const std::weak_ptr<const void>& previous_run) {
  if (forgot_ && !same_run(previous_run, forgotten_for_)) forget_everything();
  read_pieces(text, cuts);
  if (forgot_ && declarations_changed_) {
    forget_everything();
    read_pieces(std::move(text), cuts);
  }
}

void ProgramPieces::forget_conditions(std::weak_ptr<const void> run) {
  if (!whole_) return;
  Program& program = *whole_;
  const AssertionMap asserts = assertion_map(program);
  const TypeRegistry registry = TypeRegistry::from_modules(program.modules);
  RuleKeys keys(asserts, registry);
  for (std::size_t i = 0; i < program.rules.size(); ++i) {
    if (known_keys_[i]) continue;
    known_keys_[i] = keys.condition_key(program.rules[i]);
    if (known_keys_[i]) program.rules[i].body.reset();
  }
  forgot_ = true;
  forgotten_for_ = std::move(run);
}

void ProgramPieces::forget_everything() { *this = ProgramPieces(); }

void ProgramPieces::read_pieces(std::shared_ptr<const std::string> text, const std::vector<std::size_t>& cuts) {
  Program program = take_program();
  const std::string_view now = *text;
  std::vector<std::pair<std::size_t, std::size_t>> bounds;
  bounds.reserve(cuts.size() + 1);
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= start || cut >= now.size()) continue;
    bounds.emplace_back(start, cut - start);
    start = cut;
  }
  bounds.emplace_back(start, now.size() - start);

  // Pieces whose text is unchanged at the front and at the back keep their
  // items; the ones between are parsed again.
  const std::string_view before = text_ ? std::string_view(*text_) : std::string_view();
  const auto same = [&](const Piece& old, std::pair<std::size_t, std::size_t> piece) {
    return old.size == piece.second && before.substr(old.offset, old.size) == now.substr(piece.first, piece.second);
  };
  const std::size_t old_count = pieces_.size();
  std::size_t prefix = 0;
  while (prefix < old_count && prefix < bounds.size() && same(pieces_[prefix], bounds[prefix])) ++prefix;
  std::size_t suffix = 0;
  while (suffix < old_count - prefix && suffix < bounds.size() - prefix &&
         same(pieces_[old_count - 1 - suffix], bounds[bounds.size() - 1 - suffix])) {
    ++suffix;
  }
  const auto declares = [](const Piece& piece) { return piece.counts.modules > 0 || piece.counts.asserts > 0; };
  declarations_changed_ = std::any_of(pieces_.begin() + static_cast<std::ptrdiff_t>(prefix),
                                      pieces_.end() - static_cast<std::ptrdiff_t>(suffix), declares);
  Program fresh_items;
  std::vector<Piece> fresh;
  for (std::size_t i = prefix; i < bounds.size() - suffix; ++i) {
    fresh.push_back(parse_piece(now, bounds[i].first, bounds[i].second, fresh_items));
    declarations_changed_ = declarations_changed_ || declares(fresh.back());
  }
  parsed_last_ = fresh.size();
  replace_pieces(program, prefix, old_count - suffix, std::move(fresh), fresh_items);
  for (std::size_t i = 0; i < pieces_.size(); ++i) pieces_[i].offset = bounds[i].first;
  text_ = std::move(text);

  // From a piece whose failure the following text could change, the rest
  // of the text is one piece, parsed as the whole text's parse goes on.
  if (const auto from = unsettled_piece()) {
    const std::size_t offset = pieces_[*from].offset;
    declarations_changed_ = declarations_changed_ ||
                            std::any_of(pieces_.begin() + static_cast<std::ptrdiff_t>(*from), pieces_.end(), declares);
    Program merged_items;
    std::vector<Piece> merged{parse_piece(now, offset, now.size() - offset, merged_items)};
    declarations_changed_ = declarations_changed_ || declares(merged.front());
    ++parsed_last_;
    replace_pieces(program, *from, pieces_.size(), std::move(merged), merged_items);
  }
  first_lines_.resize(pieces_.size());
  std::uint32_t line = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    first_lines_[i] = line;
    const auto piece = now.substr(pieces_[i].offset, pieces_[i].size);
    line += static_cast<std::uint32_t>(count_newlines(piece));
  }
  finish(std::move(program));
}

Program ProgramPieces::take_program() {
  Program program;
  if (whole_) {
    program = std::move(*whole_);
  } else if (rules_) {
    program = std::move(*rules_);
    program.tests = std::move(held_tests_);
  } else {
    program = std::move(parked_);
  }
  held_tests_.clear();
  parked_ = Program{};
  return program;
}

// A piece's items go to `into`: those of the reading with tests, or, when
// that fails, those of the reading without them.
ProgramPieces::Piece ProgramPieces::parse_piece(std::string_view text, std::size_t offset, std::size_t size,
                                                Program& into) {
  Piece piece;
  piece.offset = offset;
  piece.size = size;
  const std::string_view source = text.substr(offset, size);
  auto parsed = Parser::parse_with_tests(source);
  if (!parsed) {
    piece.error = std::make_shared<const ParseError>(parsed.error());
    parsed = Parser::parse(source);
    if (!parsed) {
      piece.rules_error = std::make_shared<const ParseError>(parsed.error());
      return piece;
    }
  }
  piece.imports = std::move(parsed->imports);
  piece.uses_schema = parsed->uses_schema;
  piece.counts = {parsed->rules.size(), parsed->modules.size(), parsed->asserts.size(), parsed->tests.size()};
  append(into.rules, parsed->rules);
  append(into.modules, parsed->modules);
  append(into.asserts, parsed->asserts);
  append(into.tests, parsed->tests);
  return piece;
}

// Pieces [first, end) and their items give way to `fresh` and its items.
void ProgramPieces::replace_pieces(Program& program, std::size_t first, std::size_t end, std::vector<Piece> fresh,
                                   Program& fresh_items) {
  Counts before, removed;
  for (std::size_t i = 0; i < end; ++i) {
    Counts& into = i < first ? before : removed;
    into.rules += pieces_[i].counts.rules;
    into.modules += pieces_[i].counts.modules;
    into.asserts += pieces_[i].counts.asserts;
    into.tests += pieces_[i].counts.tests;
  }
  std::vector<std::optional<ContentKey>> fresh_keys(fresh_items.rules.size());
  splice(known_keys_, before.rules, removed.rules, fresh_keys);
  splice(program.rules, before.rules, removed.rules, fresh_items.rules);
  splice(program.modules, before.modules, removed.modules, fresh_items.modules);
  splice(program.asserts, before.asserts, removed.asserts, fresh_items.asserts);
  splice(program.tests, before.tests, removed.tests, fresh_items.tests);
  const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(first);
  pieces_.erase(at, pieces_.begin() + static_cast<std::ptrdiff_t>(end));
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
}

// The parser starts every piece at the top level with nothing pending, so a
// piece's own reading is the whole text's unless it failed at its end (or
// lexically, which may be a string or comment the next piece closes). The
// last piece's end is the text's.
std::optional<std::size_t> ProgramPieces::unsettled_piece() const {
  for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) {
    if (depends_on_what_follows(pieces_[i].error) || depends_on_what_follows(pieces_[i].rules_error)) return i;
  }
  return std::nullopt;
}

// The whole text's readings from the pieces': the first syntax error, unless
// a lexical error follows (the parser lexes on to the end, and such an error
// wins). Only the last piece can hold one here.
void ProgramPieces::finish(Program program) {
  program.imports = pieces_.front().imports;
  program.uses_schema = pieces_.front().uses_schema;
  const auto failed = [](const Piece& piece) { return piece.error != nullptr; };
  const auto first = std::find_if(pieces_.begin(), pieces_.end(), failed);
  if (first == pieces_.end()) {
    whole_ = std::move(program);
    rules_ = Program{};
    return;
  }
  const std::size_t last = pieces_.size() - 1;
  if (pieces_[last].error && !pieces_[last].error->found) {
    whole_ = tl::unexpected(placed(*pieces_[last].error, last));
    rules_ = whole_;
    parked_ = std::move(program);
    return;
  }
  whole_ = tl::unexpected(placed(*first->error, static_cast<std::size_t>(first - pieces_.begin())));
  const auto rules_failed = std::find_if(first, pieces_.end(), [](const Piece& piece) { return piece.rules_error != nullptr; });
  if (rules_failed != pieces_.end()) {
    rules_ = tl::unexpected(placed(*rules_failed->rules_error, static_cast<std::size_t>(rules_failed - pieces_.begin())));
    parked_ = std::move(program);
    return;
  }
  held_tests_ = std::move(program.tests);
  program.tests.clear();
  rules_ = std::move(program);
}

// Lines count from the text's start; columns need nothing, as every piece
// starts a line. Line 0 says the parser ran past the last token.
ParseError ProgramPieces::placed(const ParseError& error, std::size_t piece) const {
  ParseError out = error;
  if (out.line > 0) out.line += first_lines_[piece];
  return out;
}

}  // namespace lirn
