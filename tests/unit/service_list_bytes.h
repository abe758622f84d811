// Little-endian bytes of service messages for the service tests, laid out
// by hand so that broken lists can be built as easily as good ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace servicetest {

class Bytes {
 public:
  Bytes& u8(std::uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value));
    return *this;
  }
  Bytes& u16(std::uint32_t value) { return u8(value & 0xFF).u8((value >> 8) & 0xFF); }
  Bytes& u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
  Bytes& u64(std::uint64_t value) {
    return u32(static_cast<std::uint32_t>(value)).u32(static_cast<std::uint32_t>(value >> 32));
  }
  Bytes& units(std::u16string_view text) {
    for (char16_t unit : text) u16(unit);
    return *this;
  }
  // A terminated text as the version-1 list holds it.
  Bytes& text_v1(std::u16string_view text) { return units(text).u16(0); }
  // A counted, terminated text as the version-2 list holds it.
  Bytes& text_v2(std::u16string_view text) {
    return u32(static_cast<std::uint32_t>(text.size())).units(text).u16(0);
  }
  void patch_u32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }

  std::vector<unsigned char> bytes;
};

// The first `length` bytes in a block of exactly that size, so that the
// address sanitizer sees any read past the message's end.
inline std::vector<std::byte> exact_prefix(const std::vector<unsigned char>& bytes,
                                           std::size_t length) {
  std::vector<std::byte> block(length);
  for (std::size_t i = 0; i < length; ++i) block[i] = static_cast<std::byte>(bytes[i]);
  return block;
}

inline const std::byte* data_of(const std::vector<std::byte>& block) {
  return block.empty() ? nullptr : block.data();
}

}  // namespace servicetest
