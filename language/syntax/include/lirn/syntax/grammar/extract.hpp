// Typed extraction over tree-sitter grammars: parses a text with a generated
// grammar and fills plain typed records from the tree's named fields,
// collecting the syntax errors (missing nodes, error nodes, failed
// extractions). Generic over grammars; each grammar module describes its
// records once and calls `parse_typed`. Pure functions, thread-safe (every
// call uses its own parser).
//
// Describing records. Specialise `lirn::grammar::Describe<T>` with one
// `static constexpr auto desc`:
//   * a structure rule:   structure<T>("NodeKind", "DisplayName",
//                                      field("name", &T::name), ...)
//     Each member is filled from the children carrying that grammar field
//     name, by the member's type:
//       std::vector<E>    every named child with the field, in source order
//       std::optional<E>  the first child with the field, if any
//       bool              whether a child with the field exists (keywords)
//       Owned<E>, E       the first child with the field; absent -> error
//     where E is a described record or a leaf (see `Leaf`).
//     Among the fields, refused("name", "reason") names a grammar field
//     that no record holds: a child carrying it is reported as an error
//     (see `refused`), and the record is built all the same; and
//     required("name", "token") names one whose token must be there: a
//     record without it gets a Missing error (see `required`).
//   * an enumeration rule: enumeration<T>("NodeKind"); T must hold
//     `std::variant<A, B, ...> node`, and each alternative is itself a
//     described structure whose node kind is the variant's kind
//     (`Expr_Or`) and whose display name is "Enum :: Variant". The grammar
//     may inline the enumeration's rule: its variant's node then stands
//     where the enumeration's would.
// A record with a member `SourceSpan span` gets the place of its node.
// Leaves (tokens) convert their source text through `Leaf<T>`; std::string,
// Located<std::string>, double, std::uint32_t and std::int64_t are provided,
// and a grammar module may add its own specialisations.
#pragma once

#include <array>
#include <atomic>
#include <charconv>
#include <limits>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>
#include <tree_sitter/api.h>

#include <memory>

namespace lirn::grammar {

// An owning pointer with value semantics for recursive record members
// (`Expr` inside `Expr`). Unlike lirn::Box it starts empty, so records can be
// default-constructed and filled in place by the extraction engine; a record
// returned from a successful parse never holds an empty one.
template <typename T>
class Owned {
 public:
  Owned() = default;
  Owned(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Owned(const Owned& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& other) {
    if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  ~Owned() = default;

  T& emplace() {
    ptr_ = std::make_unique<T>();
    return *ptr_;
  }
  bool has_value() const { return ptr_ != nullptr; }
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }
  const T& get() const { return *ptr_; }

 private:
  std::unique_ptr<T> ptr_;
};

// Where a node lies: byte offsets (end exclusive) and 1-based lines and
// columns, columns counting bytes within the line.
struct SourceSpan {
  std::uint32_t start_byte = 0;
  std::uint32_t end_byte = 0;
  std::uint32_t start_line = 0;
  std::uint32_t start_column = 0;
  std::uint32_t end_line = 0;
  std::uint32_t end_column = 0;
  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// A leaf value together with the place of its token.
template <typename T>
struct Located {
  T value{};
  SourceSpan span;
  friend bool operator==(const Located&, const Located&) = default;
};

enum class GrammarErrorKind { Missing, Unexpected, Extraction };

// One syntax or extraction error of a grammar parse.
struct GrammarError {
  GrammarErrorKind kind = GrammarErrorKind::Unexpected;
  std::string node_kind;  // Missing: kind text of the missing node (";", "LirnIdent")
  std::string record;     // Extraction: display name of the record being built
  std::string field;      // Extraction: grammar field name of the member
  std::string reason;     // Extraction: "MissingNode", "MissingEnum", "TypeConversion(...)", ...
  std::uint32_t start_byte = 0;
  std::uint32_t end_byte = 0;
  friend bool operator==(const GrammarError&, const GrammarError&) = default;
};

// Records nested deeper than this are not built: the walk stops with an
// Extraction error instead of exhausting the stack on hostile input. A
// grammar whose texts nest deeper may pass its own bound to `parse_typed`.
inline constexpr int kMaxRecordDepth = 600;

template <typename Root>
struct TypedParse {
  std::optional<Root> value;  // absent when extraction failed
  std::vector<GrammarError> errors;
};

// ---- record descriptions -------------------------------------------------

template <typename T>
struct Describe;  // specialised once per record

template <typename Rec, typename M>
struct FieldDesc {
  std::string_view name;
  M Rec::*member;
};

template <typename Rec, typename M>
constexpr FieldDesc<Rec, M> field(std::string_view name, M Rec::*member) {
  return {name, member};
}

// Text the grammar takes only so that its error recovery need not, which is
// quadratic on some repeated shapes (`a == a == a …`). The records have no
// place for it, so each child carrying the field becomes an Extraction error
// with `reason` at the child's place, while the record itself is still built.
// Printing such a record would drop that text; the error keeps every reader
// that refuses a text with errors from doing so.
struct RefusedDesc {
  std::string_view name;
  std::string_view reason;
};

constexpr RefusedDesc refused(std::string_view name, std::string_view reason) { return {name, reason}; }

// A token the grammar lets go missing only so that its error recovery need
// not run, which costs a walk over every token in every state from the last
// token up to the record for each place it is missing. A record whose node
// has no child carrying the field gets a Missing error for `token` at the
// node's end, where tree-sitter puts the token it inserts, and is built all
// the same. A MISSING node that tree-sitter inserted there counts as the
// token: the tree's own error already reports it.
struct RequiredDesc {
  std::string_view name;
  std::string_view token;
};

constexpr RequiredDesc required(std::string_view name, std::string_view token) { return {name, token}; }

template <typename Rec, typename... Fields>
struct StructDesc {
  std::string_view node_kind;
  std::string_view display;
  std::tuple<Fields...> fields;
};

template <typename Rec, typename... Fields>
constexpr StructDesc<Rec, Fields...> structure(std::string_view node_kind, std::string_view display,
                                               Fields... fields) {
  return {node_kind, display, std::tuple<Fields...>{fields...}};
}

template <typename Rec>
struct EnumDesc {
  std::string_view node_kind;
};

template <typename Rec>
constexpr EnumDesc<Rec> enumeration(std::string_view node_kind) {
  return {node_kind};
}

// ---- leaves ----------------------------------------------------------------

// The span of a node.
SourceSpan span_of(TSNode node);

// What a leaf converter sees: the token's text and node. The span is computed
// only when a converter asks for it (most leaves are plain text).
struct LeafInput {
  std::string_view text;
  TSNode node;
  SourceSpan span() const { return span_of(node); }
};

// A failed leaf conversion gives the short description that goes inside
// "TypeConversion(...)".
template <typename T, typename = void>
struct Leaf;

template <>
struct Leaf<std::string> {
  static tl::expected<std::string, std::string> convert(const LeafInput& in) {
    return std::string(in.text);
  }
};

template <typename T>
struct Leaf<Located<T>> {
  static tl::expected<Located<T>, std::string> convert(const LeafInput& in) {
    auto value = Leaf<T>::convert(in);
    if (!value) return tl::unexpected(std::move(value.error()));
    return Located<T>{std::move(*value), in.span()};
  }
};

template <>
struct Leaf<double> {
  static tl::expected<double, std::string> convert(const LeafInput& in);
};

template <>
struct Leaf<std::uint32_t> {
  static tl::expected<std::uint32_t, std::string> convert(const LeafInput& in);
};

template <>
struct Leaf<std::int64_t> {
  static tl::expected<std::int64_t, std::string> convert(const LeafInput& in);
};

// ---- engine internals --------------------------------------------------------

namespace detail {

// Field id of a description's field name in a language; kUnknownField when
// the language has no such field (it then matches no child, not even the
// children without a field, whose id is 0).
inline constexpr TSFieldId kUnknownField = std::numeric_limits<TSFieldId>::max();
TSFieldId resolve_field(const TSLanguage* language, std::string_view name);
// Symbol of a named node kind; 0 when the language has no such kind (no node
// of a tree carries symbol 0).
TSSymbol resolve_symbol(const TSLanguage* language, std::string_view kind);

struct Child {
  TSNode node;
  TSFieldId field;  // 0 when the child carries no field name
};

// State of one extraction: the text, the language, a reusable tree cursor and
// a stack of child lists shared by all levels (each level truncates it back
// on return).
class Extractor {
 public:
  Extractor(std::string_view text, TSNode root, int max_depth = kMaxRecordDepth);
  ~Extractor();
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  const TSLanguage* language() const { return language_; }

  // Appends the node's children to the stack; returns where they start.
  // With `fields_only`, children without a field name are left out (a
  // structure takes its members from named fields only).
  std::size_t push_children(TSNode node, bool fields_only);
  const Child& child(std::size_t index) const { return children_[index]; }
  std::size_t child_count() const { return children_.size(); }
  void pop_children(std::size_t begin) { children_.resize(begin); }

  LeafInput leaf(TSNode node) const;
  void fail(TSNode at, std::string_view record, std::string_view field, std::string reason);
  std::optional<GrammarError> take_error() { return std::move(error_); }
  // Reports text the records refuse (see `refused`); the walk goes on.
  // `more` is how many further refusals the caller is about to report, so
  // that a record refusing a long run of text grows the list once.
  void refuse(TSNode at, std::string_view record, std::string_view field, std::string_view reason,
              std::size_t more = 0);
  // Reports a required token that is missing at the end of `at` (see
  // `required`), among the refusals.
  void missing(TSNode at, std::string_view token);
  // Moves the refusals so far, in document order, to the end of `errors`.
  void take_refusals(std::vector<GrammarError>& errors);

  int depth = 0;
  const int max_depth;

 private:
  std::string_view text_;
  const TSLanguage* language_;
  TSTreeCursor cursor_;
  std::vector<Child> children_;
  std::optional<GrammarError> error_;
  std::vector<GrammarError> refusals_;
};

bool is_skipped(TSNode node);  // ERROR nodes and extras are never members

template <typename T>
concept Described = requires { Describe<T>::desc; };

template <typename T>
struct IsEnumDesc : std::false_type {};
template <typename Rec>
struct IsEnumDesc<EnumDesc<Rec>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <typename T>
struct IsOwned : std::false_type {};
template <typename E>
struct IsOwned<Owned<E>> : std::true_type {};

// The record a member holds, boxed or not.
template <typename T>
struct Unowned {
  using type = T;
};
template <typename E>
struct Unowned<Owned<E>> {
  using type = E;
};

template <typename Desc>
struct FieldCount : std::integral_constant<std::size_t, 0> {};
template <typename Rec, typename... Fields>
struct FieldCount<StructDesc<Rec, Fields...>> : std::integral_constant<std::size_t, sizeof...(Fields)> {};

// A record description with its names turned into the numeric ids of one
// language, so the walk compares integers instead of strings.
template <std::size_t N>
struct DescIds {
  const TSLanguage* language = nullptr;
  TSSymbol symbol = 0;
  std::array<TSFieldId, N> fields{};
};

template <typename T>
using DescIdsOf = DescIds<FieldCount<std::remove_cvref_t<decltype(Describe<T>::desc)>>::value>;

template <typename T>
DescIdsOf<T> resolve_ids(const TSLanguage* language) {
  constexpr const auto& desc = Describe<T>::desc;
  DescIdsOf<T> ids;
  ids.language = language;
  ids.symbol = resolve_symbol(language, desc.node_kind);
  if constexpr (!IsEnumDesc<std::remove_cvref_t<decltype(desc)>>::value) {
    std::apply(
        [&](const auto&... fields) {
          std::size_t k = 0;
          ((ids.fields[k++] = resolve_field(language, fields.name)), ...);
        },
        desc.fields);
  }
  return ids;
}

// The ids of T's description. Each record type belongs to one grammar, so the
// ids are resolved once, on first use, and never change afterwards; a record
// used with another language is resolved anew on every call.
template <typename T>
DescIdsOf<T> ids_of(const TSLanguage* language) {
  static const DescIdsOf<T> cached = resolve_ids<T>(language);
  if (cached.language == language) return cached;
  return resolve_ids<T>(language);
}

template <typename T>
bool extract(Extractor& ex, TSNode node, std::string_view owner, std::string_view field, T& out);

// Builds the value of one node: a described record or a leaf.
template <typename T>
bool extract_value(Extractor& ex, TSNode node, std::string_view owner, std::string_view field,
                   T& out) {
  if constexpr (IsOwned<T>::value) {
    return extract_value(ex, node, owner, field, out.emplace());
  } else if constexpr (Described<T>) {
    return extract(ex, node, owner, field, out);
  } else {
    auto value = Leaf<T>::convert(ex.leaf(node));
    if (!value) {
      ex.fail(node, owner, field, "TypeConversion(" + value.error() + ")");
      return false;
    }
    out = std::move(*value);
    return true;
  }
}

// Fills one member from the children [begin, end) of the record's node; `id`
// is the field id of the member's grammar field name.
template <typename Rec, typename M>
bool extract_field(Extractor& ex, TSNode node, std::string_view display, std::size_t begin,
                   std::size_t end, const FieldDesc<Rec, M>& desc, TSFieldId id, Rec& out) {
  M& member = out.*(desc.member);
  if constexpr (std::is_same_v<M, bool>) {
    member = false;
    for (std::size_t i = begin; i < end && !member; ++i) {
      member = ex.child(i).field == id && !is_skipped(ex.child(i).node);
    }
    return true;
  } else if constexpr (IsVector<M>::value) {
    const auto takes = [&](const Child& c) {
      return c.field == id && ts_node_is_named(c.node) && !is_skipped(c.node);
    };
    std::size_t count = 0;
    for (std::size_t i = begin; i < end; ++i) count += takes(ex.child(i)) ? 1 : 0;
    member.clear();
    member.reserve(count);
    for (std::size_t i = begin; i < end && member.size() < count; ++i) {
      const Child c = ex.child(i);  // copy: nested extraction grows the stack
      if (!takes(c)) continue;
      member.emplace_back();
      if (!extract_value(ex, c.node, display, desc.name, member.back())) return false;
    }
    return true;
  } else {
    for (std::size_t i = begin; i < end; ++i) {
      const Child c = ex.child(i);
      if (c.field != id || is_skipped(c.node)) continue;
      if constexpr (IsOptional<M>::value) {
        member.emplace();
        return extract_value(ex, c.node, display, desc.name, *member);
      } else {
        return extract_value(ex, c.node, display, desc.name, member);
      }
    }
    if constexpr (IsOptional<M>::value) {
      member.reset();
      return true;
    } else {
      ex.fail(node, display, desc.name, "MissingNode");
      return false;
    }
  }
}

// A refused field: every child carrying it is reported; nothing is filled.
template <typename Rec>
bool extract_field(Extractor& ex, TSNode, std::string_view display, std::size_t begin, std::size_t end,
                   const RefusedDesc& desc, TSFieldId id, Rec&) {
  const auto refused_child = [&](const Child& c) {
    return c.field == id && ts_node_is_named(c.node) && !is_skipped(c.node);
  };
  // Most records refuse nothing: one pass finds that out.
  std::size_t first = begin;
  while (first < end && !refused_child(ex.child(first))) ++first;
  std::size_t count = 0;
  for (std::size_t i = first; i < end; ++i) count += refused_child(ex.child(i)) ? 1 : 0;
  for (std::size_t i = first; i < end && count > 0; ++i) {
    const Child& c = ex.child(i);
    if (refused_child(c)) ex.refuse(c.node, display, desc.name, desc.reason, --count);
  }
  return true;
}

// A required field: nothing is filled; its absence is reported.
template <typename Rec>
bool extract_field(Extractor& ex, TSNode node, std::string_view, std::size_t begin, std::size_t end,
                   const RequiredDesc& desc, TSFieldId id, Rec&) {
  for (std::size_t i = begin; i < end; ++i) {
    if (ex.child(i).field == id && !is_skipped(ex.child(i).node)) return true;
  }
  ex.missing(node, desc.token);
  return true;
}

template <typename F>
struct FieldMember {};
template <typename Rec, typename M>
struct FieldMember<FieldDesc<Rec, M>> {
  using type = M;
};

// A variant that only wraps another record, its one positional child
// (`TopLevelItem_Rule` around `RuleDef`): the grammar may inline its rule,
// and then the wrapped record's node stands in the variant's place.
template <typename Alt>
constexpr bool is_wrapping_variant() {
  using Desc = std::remove_cvref_t<decltype(Describe<Alt>::desc)>;
  if constexpr (IsEnumDesc<Desc>::value || FieldCount<Desc>::value != 1) {
    return false;
  } else {
    using Field = std::remove_cvref_t<decltype(std::get<0>(Describe<Alt>::desc.fields))>;
    return Described<typename Unowned<typename FieldMember<Field>::type>::type> && std::get<0>(Describe<Alt>::desc.fields).name == "0";
  }
}

// Whether `symbol` is the wrapped record's node of such a variant that has
// no node of its own.
template <typename Alt>
bool stands_for(const TSLanguage* language, TSSymbol symbol) {
  using Inner = typename Unowned<
      typename FieldMember<std::remove_cvref_t<decltype(std::get<0>(Describe<Alt>::desc.fields))>>::type>::type;
  return ids_of<Alt>(language).symbol == 0 && ids_of<Inner>(language).symbol == symbol;
}

template <typename Variant, std::size_t I = 0>
bool extract_alternative(Extractor& ex, TSNode child, TSSymbol symbol, std::string_view field,
                         Variant& out, bool& matched) {
  if constexpr (I == std::variant_size_v<Variant>) {
    return true;
  } else {
    using Alt = std::variant_alternative_t<I, Variant>;
    const TSSymbol alt_symbol = ids_of<Alt>(ex.language()).symbol;
    if (alt_symbol != 0 && alt_symbol == symbol) {
      matched = true;
      auto& alt = out.template emplace<I>();
      return extract(ex, child, Describe<Alt>::desc.display, field, alt);
    }
    if constexpr (is_wrapping_variant<Alt>()) {
      if (stands_for<Alt>(ex.language(), symbol)) {
        matched = true;
        constexpr const auto& inner = std::get<0>(Describe<Alt>::desc.fields);
        auto& alt = out.template emplace<I>();
        return extract_value(ex, child, Describe<Alt>::desc.display, inner.name, alt.*(inner.member));
      }
    }
    return extract_alternative<Variant, I + 1>(ex, child, symbol, field, out, matched);
  }
}

// An enumeration's variant: the node itself when the grammar inlines the
// enumeration (the variant's node stands in its place), else the named
// child that is one of its variants.
template <typename T>
bool extract_enum(Extractor& ex, TSNode node, std::string_view field, T& out) {
  bool matched = false;
  bool ok = extract_alternative(ex, node, ts_node_symbol(node), field, out.node, matched);
  if (matched) return ok;
  const std::size_t begin = ex.push_children(node, false);
  const std::size_t end = ex.child_count();
  for (std::size_t i = begin; i < end && !matched && ok; ++i) {
    const Child c = ex.child(i);
    if (!ts_node_is_named(c.node) || is_skipped(c.node)) continue;
    ok = extract_alternative(ex, c.node, ts_node_symbol(c.node), field, out.node, matched);
  }
  if (ok && !matched) {
    ex.fail(node, Describe<T>::desc.node_kind, field, "MissingEnum");
    ok = false;
  }
  ex.pop_children(begin);
  return ok;
}

// Whether the record's first member is a token's value (a text, a number, a
// located name): a record the grammar may write as that token alone.
template <typename T>
constexpr bool first_member_is_token() {
  using Desc = std::remove_cvref_t<decltype(Describe<T>::desc)>;
  if constexpr (IsEnumDesc<Desc>::value || FieldCount<Desc>::value == 0) {
    return false;
  } else {
    using Field = std::remove_cvref_t<decltype(std::get<0>(Describe<T>::desc.fields))>;
    if constexpr (!requires { typename FieldMember<Field>::type; }) {
      return false;
    } else {
      using M = typename FieldMember<Field>::type;
      return !Described<M> && !IsVector<M>::value && !IsOptional<M>::value && !IsOwned<M>::value &&
             !std::is_same_v<M, bool>;
    }
  }
}

template <typename T>
bool written_as_token(TSNode node) {
  if constexpr (first_member_is_token<T>()) {
    return ts_node_child_count(node) == 0;
  } else {
    return false;
  }
}

template <typename T>
bool extract_token_record(Extractor& ex, TSNode node, T& out) {
  if constexpr (first_member_is_token<T>()) {
    constexpr const auto& first = std::get<0>(Describe<T>::desc.fields);
    return extract_value(ex, node, Describe<T>::desc.display, first.name, out.*(first.member));
  } else {
    return false;
  }
}

template <typename T>
bool extract(Extractor& ex, TSNode node, std::string_view owner, std::string_view field, T& out) {
  constexpr const auto& desc = Describe<T>::desc;
  if (ex.depth >= ex.max_depth) {
    ex.fail(node, owner, field,
            "FieldExtraction { message: nesting deeper than " + std::to_string(ex.max_depth) + " levels }");
    return false;
  }
  ++ex.depth;
  bool ok = true;
  if constexpr (IsEnumDesc<std::remove_cvref_t<decltype(desc)>>::value) {
    ok = extract_enum(ex, node, field, out);
  } else if (written_as_token<T>(node)) {
    // The grammar wrote the record as one token (a path that is only a name,
    // a literal pattern), which costs the tree no node over it: the token is
    // the first member, the others keep their empty values.
    ok = extract_token_record(ex, node, out);
  } else {
    const std::size_t begin = ex.push_children(node, true);
    const std::size_t end = ex.child_count();
    const auto ids = ids_of<T>(ex.language());
    ok = std::apply(
        [&](const auto&... fields) {
          std::size_t k = 0;
          return (extract_field(ex, node, desc.display, begin, end, fields, ids.fields[k++], out) && ...);
        },
        desc.fields);
    ex.pop_children(begin);
  }
  if constexpr (requires { { out.span } -> std::same_as<SourceSpan&>; }) out.span = span_of(node);
  --ex.depth;
  return ok;
}

template <typename T>
struct IsLocated : std::false_type {};
template <typename E>
struct IsLocated<Located<E>> : std::true_type {};

template <typename T, typename Fn>
void visit_spans(T& value, Fn& fn);

// The spans of one member; a refused or required field has no member.
template <typename T, typename Field, typename Fn>
void visit_member(T& value, const Field& field, Fn& fn) {
  if constexpr (!std::is_same_v<Field, RefusedDesc> && !std::is_same_v<Field, RequiredDesc>) {
    visit_spans(value.*(field.member), fn);
  }
}

// T may be const: a reader lists the spans, the incremental extraction
// moves them.
template <typename T, typename Fn>
void visit_spans(T& value, Fn& fn) {
  using U = std::remove_cv_t<T>;
  if constexpr (IsOwned<U>::value) {
    if (value.has_value()) visit_spans(*value, fn);
  } else if constexpr (IsVector<U>::value) {
    for (auto& element : value) visit_spans(element, fn);
  } else if constexpr (IsOptional<U>::value) {
    if (value) visit_spans(*value, fn);
  } else if constexpr (IsLocated<U>::value) {
    fn(value.span);
  } else if constexpr (Described<U>) {
    constexpr const auto& desc = Describe<U>::desc;
    if constexpr (IsEnumDesc<std::remove_cvref_t<decltype(desc)>>::value) {
      std::visit([&fn](auto& alternative) { visit_spans(alternative, fn); }, value.node);
    } else {
      std::apply([&](const auto&... fields) { (visit_member(value, fields, fn), ...); }, desc.fields);
    }
    if constexpr (requires { value.span; }) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value.span)>, SourceSpan>) fn(value.span);
    }
  }
}

// How one parse runs. `old_tree`, already brought in line with the text by
// ts_tree_edit, lets tree-sitter reuse every subtree the edits left alone.
// `cancel`, when set, is read while the parse runs: once it turns true the
// parse gives up, so a text the editor has already replaced stops costing
// time.
struct ParseOptions {
  const TSTree* old_tree = nullptr;
  const std::atomic<bool>* cancel = nullptr;
};

// Parses the text; returns null when tree-sitter gives no tree or the parse
// was cancelled.
TSTree* parse_tree(const TSLanguage* language, std::string_view text, const ParseOptions& options = {});
void delete_tree(TSTree* tree);

}  // namespace detail

// Calls `fn(SourceSpan&)` on every span a record holds, its own and those of
// all records and leaves below it: what the extraction filled, found through
// the same descriptions. Recurses as deep as the records nest, which the
// extraction bounded.
template <typename T, typename Fn>
void for_each_span(T& record, Fn&& fn) {
  detail::visit_spans(record, fn);
}

// The syntax errors of a tree in depth-first child order: an ERROR node gives
// one Unexpected error, a MISSING node one Missing error; neither is entered,
// nor is any node that contains no error. Walks iteratively.
std::vector<GrammarError> collect_syntax_errors(TSNode root);

// Parses `text` with `language` and builds the root record `Root` from the
// tree's root node. Errors: the syntax errors first, then the refused text
// and the missing required tokens (see `refused` and `required`) in document
// order, then the extraction error when the root record could not be built
// (and then no value).
// A tree with syntax errors still yields a value when every record it needs
// can be built. extract_typed does the same from a tree already parsed from
// `text` (the tree stays the caller's).
template <typename Root>
TypedParse<Root> extract_typed(std::string_view text, const TSTree* tree, int max_depth = kMaxRecordDepth) {
  TypedParse<Root> result;
  if (tree == nullptr) return result;
  const TSNode root = ts_tree_root_node(tree);
  if (ts_node_has_error(root)) result.errors = collect_syntax_errors(root);
  detail::Extractor ex(text, root, max_depth);
  Root value{};
  const bool built = detail::extract(ex, root, Describe<Root>::desc.display, "", value);
  ex.take_refusals(result.errors);
  if (built) {
    result.value = std::move(value);
  } else if (auto error = ex.take_error()) {
    result.errors.push_back(std::move(*error));
  }
  return result;
}

template <typename Root>
TypedParse<Root> parse_typed(const TSLanguage* language, std::string_view text, int max_depth = kMaxRecordDepth) {
  TSTree* tree = detail::parse_tree(language, text);
  if (tree == nullptr) return {};
  auto result = extract_typed<Root>(text, tree, max_depth);
  detail::delete_tree(tree);
  return result;
}

}  // namespace lirn::grammar
