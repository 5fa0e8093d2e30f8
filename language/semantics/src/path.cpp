#include "lirn/semantics/path.hpp"

#include <optional>

#include "lirn/syntax/json/equality.hpp"

namespace lirn {
namespace {

// Builds the segment in place: moving a temporary segment into the vector
// trips g++ 12's maybe-uninitialized false positive on variant<string, ...>.
template <typename S>
void append(std::vector<PathSegment>& out, S segment) {
  out.emplace_back().node.template emplace<S>(std::move(segment));
}

const Json* member(const Json* current, const std::string& name) {
  if (!current->is_object()) return nullptr;
  auto it = current->find(name);
  return it == current->end() ? nullptr : &*it;
}

const Json* element(const Json* current, std::uint64_t index) {
  if (!current->is_array() || index >= current->size()) return nullptr;
  return &(*current)[static_cast<std::size_t>(index)];
}

bool has_embedded_prefix(std::string_view name) {
  return name.size() >= kEmbeddedPathPrefix.size() && name.substr(0, kEmbeddedPathPrefix.size()) == kEmbeddedPathPrefix;
}

// The key a Variable segment stands for: a bound value, or the value found at
// an embedded path (looked up from the root, not from the current value).
const Json* variable_key(const std::string& name, const Json& root, const Bindings& bindings) {
  if (has_embedded_prefix(name)) {
    // A parsed path holds no Variable segments, so this recursion is one level deep.
    const std::string_view text = name;
    return Path::parse(text.substr(kEmbeddedPathPrefix.size())).resolve_with_bindings(root, bindings);
  }
  auto it = bindings.find(name);
  return it == bindings.end() ? nullptr : it->second;
}

const Json* select_by_key(const Json* current, const Json& key) {
  if (auto index = json_non_negative_integer(key)) return element(current, *index);
  if (key.is_string()) return member(current, key.get_ref<const std::string&>());
  return nullptr;
}

// One dotted piece: `name[N]` splits into Field + Index, digits alone are an
// Index, anything else is a Field holding the whole piece.
void append_piece(std::string_view piece, std::vector<PathSegment>& out) {
  const auto open = piece.find('[');
  if (open != std::string_view::npos && piece.back() == ']') {
    // The first "[" is never the last character here, which is "]".
    const auto inner = piece.substr(open + 1, piece.size() - open - 2);
    if (auto index = parse_unsigned_decimal(inner)) {
      append(out, PathSegment::Field{std::string(piece.substr(0, open))});
      append(out, PathSegment::Index{*index});
      return;
    }
  }
  if (auto index = parse_unsigned_decimal(piece)) {
    append(out, PathSegment::Index{*index});
    return;
  }
  append(out, PathSegment::Field{std::string(piece)});
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;  // would reach 2^64
    value = value * 10 + digit;
  }
  return value;
}

Path Path::parse(std::string_view text) {
  Path path;
  while (!text.empty()) {
    const auto dot = text.find('.');
    const auto piece = text.substr(0, dot);
    if (!piece.empty()) append_piece(piece, path.segments);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return path;
}

Path Path::from_ast(const PathAst& ast) {
  Path path;
  path.segments.reserve(ast.segments.size());
  for (const auto& segment : ast.segments) {
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, PathSegmentAst::Field>) {
            append(path.segments, PathSegment::Field{s.name});
          } else if constexpr (std::is_same_v<S, PathSegmentAst::Index>) {
            append(path.segments, PathSegment::Index{s.index});
          } else {
            append(path.segments, PathSegment::Variable{s.name});
          }
        },
        segment.node);
  }
  return path;
}

const Json* Path::resolve(const Json& root) const {
  const Json* current = &root;
  for (const auto& segment : segments) {
    if (const auto* field = std::get_if<PathSegment::Field>(&segment.node)) {
      current = member(current, field->name);
    } else if (const auto* index = std::get_if<PathSegment::Index>(&segment.node)) {
      current = element(current, index->index);
    } else {
      return resolve_with_bindings(root, Bindings{});
    }
    if (current == nullptr) return nullptr;
  }
  return current;
}

const Json* Path::resolve_with_bindings(const Json& root, const Bindings& bindings) const {
  const Json* current = &root;
  for (std::size_t position = 0; position < segments.size(); ++position) {
    const auto& node = segments[position].node;
    if (const auto* field = std::get_if<PathSegment::Field>(&node)) {
      // A bound variable hides a request key of the same name, but only as
      // the first segment.
      auto bound = position == 0 ? bindings.find(field->name) : bindings.end();
      current = bound != bindings.end() ? bound->second : member(current, field->name);
    } else if (const auto* index = std::get_if<PathSegment::Index>(&node)) {
      current = element(current, index->index);
    } else {
      const Json* key = variable_key(std::get<PathSegment::Variable>(node).name, root, bindings);
      current = key == nullptr ? nullptr : select_by_key(current, *key);
    }
    if (current == nullptr) return nullptr;
  }
  return current;
}

std::string Path::debug_text() const {
  std::string out;
  for (const auto& segment : segments) {
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, PathSegment::Field>) {
            if (!out.empty()) out += '.';
            out += s.name;
          } else if constexpr (std::is_same_v<S, PathSegment::Index>) {
            out += '[' + std::to_string(s.index) + ']';
          } else {
            out += '[' + s.name + ']';
          }
        },
        segment.node);
  }
  return out;
}

}  // namespace lirn
