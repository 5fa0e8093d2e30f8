// Position-marked sources for editor-feature tests: "^" marks a cursor and
// "[[...]]" an expected range; `$name^` and `$name[[...]]` name them. The
// markers are stripped and positions are given in the unit asked for:
// Unicode scalar values, bytes or UTF-16 code units within the line (lines
// split at "\n").
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn::test {

enum class Column { Characters, Bytes, Utf16 };

class Annotations {
 public:
  explicit Annotations(std::string_view marked) {
    std::vector<std::pair<std::string, std::size_t>> open;
    for (std::size_t i = 0; i < marked.size();) {
      std::string name;
      if (marked[i] == '$') {
        std::size_t j = i + 1;
        while (j < marked.size() && (std::isalnum(static_cast<unsigned char>(marked[j])) || marked[j] == '_')) ++j;
        if (j < marked.size() && (marked[j] == '^' || marked.substr(j, 2) == "[[")) {
          name = std::string(marked.substr(i + 1, j - i - 1));
          i = j;
        }
      }
      if (marked[i] == '^') {
        points_[name].push_back(code_.size());
        ++i;
      } else if (marked.substr(i, 2) == "[[") {
        open.emplace_back(name, code_.size());
        i += 2;
      } else if (marked.substr(i, 2) == "]]" && !open.empty()) {
        ranges_[open.back().first].push_back({open.back().second, code_.size()});
        open.pop_back();
        i += 2;
      } else {
        code_ += marked[i++];
      }
    }
    if (!open.empty()) throw std::invalid_argument("unclosed [[ in annotated source");
  }

  const std::string& code() const { return code_; }

  std::size_t point_offset(const std::string& name = "") const { return only(points_, name); }

  Position point(const std::string& name = "", Column unit = Column::Characters) const {
    return position_of(point_offset(name), unit);
  }

  Range range(const std::string& name = "", Column unit = Column::Characters) const {
    const auto [begin, end] = only(ranges_, name);
    return {position_of(begin, unit), position_of(end, unit)};
  }

  std::vector<Range> ranges(const std::string& name = "", Column unit = Column::Characters) const {
    std::vector<Range> out;
    auto it = ranges_.find(name);
    if (it == ranges_.end()) return out;
    for (const auto& [begin, end] : it->second) out.push_back({position_of(begin, unit), position_of(end, unit)});
    return out;
  }

  // Line and column of a byte offset of the stripped text.
  Position position_of(std::size_t offset, Column unit = Column::Characters) const {
    Position pos;
    for (std::size_t i = 0; i < offset && i < code_.size(); ++i) {
      const auto byte = static_cast<unsigned char>(code_[i]);
      if (byte == '\n') {
        ++pos.line;
        pos.character = 0;
      } else if (unit == Column::Bytes || (byte & 0xC0) != 0x80) {
        // A four-byte sequence lies outside the Basic Multilingual Plane:
        // two UTF-16 code units.
        pos.character += unit == Column::Utf16 && byte >= 0xF0 ? 2 : 1;
      }
    }
    return pos;
  }

 private:
  template <typename T>
  static const T& only(const std::map<std::string, std::vector<T>>& table, const std::string& name) {
    auto it = table.find(name);
    if (it == table.end() || it->second.size() != 1)
      throw std::invalid_argument("expected exactly one marker named '" + name + "'");
    return it->second.front();
  }

  std::string code_;
  std::map<std::string, std::vector<std::size_t>> points_;
  std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> ranges_;
};

}  // namespace lirn::test
