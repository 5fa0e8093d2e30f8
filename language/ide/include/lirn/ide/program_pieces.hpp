// The hand-written parser's reading of a Lirn text, kept per document and
// renewed piece by piece: the text is cut before the lines that open
// top-level items, and a piece whose text did not change since the last
// reading keeps what its parse gave (the syntax tree holds no positions, so
// a piece that moved is read alike). Only the pieces an edit touched are
// parsed again, and the answers are exactly those of parsing the whole text:
// where a piece's failure could depend on the text after it (it ran out of
// input), the rest of the text is parsed in one go.
//
// Between revisions the rules' conditions are the bulk of what is kept, and
// the test run needs a condition only to compile it: once a run has compiled
// them, the conditions can be forgotten, their keys kept. The run's cache
// then holds every compiled condition they stand for; while the next run
// starts from that cache and no schema or assertion changed (both are part of
// a key), the keys are as good as the conditions. Otherwise the whole text
// is parsed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/semantics/content_key.hpp"
#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parse_error.hpp"

namespace lirn {

// Where a text may be cut: the starts of the lines whose first word opens
// one of the records' top-level items (a rule, mod block, assert or test).
std::vector<std::size_t> item_cuts(std::string_view text, const grammar::GrammarParse& records);

class ProgramPieces {
 public:
  // Reads `text`, cut at `cuts` (ascending byte offsets of line starts).
  // `previous_run` is the identity of the test cache the next run starts
  // from (TestStageCache::identity).
  void read(std::shared_ptr<const std::string> text, const std::vector<std::size_t>& cuts,
            const std::weak_ptr<const void>& previous_run = {});

  // Per rule of the program read: the condition key of a rule whose
  // condition was forgotten, absent for a rule that has it.
  const std::vector<std::optional<ContentKey>>& known_keys() const { return known_keys_; }

  // Forgets the condition of every rule of with_tests() that has a key,
  // keeping the key: `run` (a TestStageCache's identity) compiled them all
  // from this reading.
  void forget_conditions(std::weak_ptr<const void> run);

  // What Parser::parse_with_tests gives for the text last read.
  const tl::expected<Program, ParseError>& with_tests() const { return whole_; }
  // What Parser::parse (test blocks skipped) gives, when with_tests() failed.
  const tl::expected<Program, ParseError>& rules_only() const { return rules_; }

  // How many pieces the last read parsed (the others were reused).
  std::size_t parsed_last() const { return parsed_last_; }

 private:
  // How many items of each list one piece adds to the program.
  struct Counts {
    std::size_t rules = 0, modules = 0, asserts = 0, tests = 0;
  };
  struct Piece {
    std::size_t offset = 0;
    std::size_t size = 0;
    Counts counts;
    // The errors of the piece read alone (positions within the piece);
    // `counts` are those of the reading without tests when it has one.
    // Held apart: a large file has thousands of pieces, and few of them fail.
    std::shared_ptr<const ParseError> error;
    std::shared_ptr<const ParseError> rules_error;
    // What only a piece at the start of the text holds.
    std::vector<std::string> imports;
    bool uses_schema = false;
  };

  Program take_program();
  void read_pieces(std::shared_ptr<const std::string> text, const std::vector<std::size_t>& cuts);
  void forget_everything();
  static Piece parse_piece(std::string_view text, std::size_t offset, std::size_t size, Program& into);
  void replace_pieces(Program& program, std::size_t first, std::size_t end, std::vector<Piece> fresh,
                      Program& fresh_items);
  std::optional<std::size_t> unsettled_piece() const;
  void finish(Program program);
  ParseError placed(const ParseError& error, std::size_t piece) const;

  std::shared_ptr<const std::string> text_;
  std::vector<Piece> pieces_;
  std::vector<std::uint32_t> first_lines_;  // 0-based line each piece starts on
  tl::expected<Program, ParseError> whole_;
  tl::expected<Program, ParseError> rules_;
  // Where the program rests while both readings failed, and the tests the
  // reading without tests must not show.
  Program parked_;
  std::vector<TestDef> held_tests_;
  std::size_t parsed_last_ = 0;
  // Parallel to the program's rules (see known_keys), and the run whose
  // cache holds what the forgotten conditions compiled to.
  std::vector<std::optional<ContentKey>> known_keys_;
  bool forgot_ = false;
  std::weak_ptr<const void> forgotten_for_;
  // Whether the last read_pieces replaced a piece holding a mod block or an
  // assertion.
  bool declarations_changed_ = false;
};

}  // namespace lirn
