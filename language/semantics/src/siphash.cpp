// SipHash-1-3 (one compression round, three finalisation rounds) for field
// name hashing. The key is all zero: the hash only has to be stable and equal
// for equal names, not resistant to chosen inputs.
#include <cstdint>
#include <string_view>

#include "lirn/semantics/type_registry.hpp"

namespace lirn {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t hash_field_name(std::string_view name) {
  // The message is the name's bytes followed by one 0xFF byte, read as
  // little-endian 64-bit words; the last word carries the length in its top byte.
  const std::uint64_t length = name.size() + 1;
  SipState s;
  std::uint64_t word = 0;
  int filled = 0;
  auto push = [&](unsigned char byte) {
    word |= static_cast<std::uint64_t>(byte) << (8 * filled);
    if (++filled == 8) {
      s.compress(word);
      word = 0;
      filled = 0;
    }
  };
  for (char c : name) push(static_cast<unsigned char>(c));
  push(0xFF);
  s.compress(word | (length << 56));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace lirn
