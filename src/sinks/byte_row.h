// A row formatted straight into the free bytes of an output buffer, for
// outputs where every unit below 0x80 is its own byte. A unit at or above
// 0x80, a row longer than the room, or anything else a row of bytes cannot
// show exactly fails the row: nothing of it is committed, and the caller
// writes it again through the text primitives, which produce the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qz {

// Free bytes at the end of an output buffer; empty when there is none.
struct ByteRoom {
  char* begin = nullptr;
  char* end = nullptr;
};

// Copies the low bytes of `size` units to `out`; false when a unit is not
// plain ASCII (the bytes copied then mean nothing).
bool narrow_ascii(char* out, const char16_t* units, std::size_t size);
// The same, false also when a unit is a quote.
bool narrow_ascii_without_quotes(char* out, const char16_t* units, std::size_t size);
// The same, false also for every unit a JSON string escapes.
bool narrow_plain_json(char* out, const char16_t* units, std::size_t size);

class ByteRow {
 public:
  explicit ByteRow(ByteRoom room) : start_(room.begin), out_(room.begin), end_(room.end) {}

  void text(std::u16string_view text) {
    const std::size_t size = text.size();
    if (size > room()) return fail();
    if (size <= SHORT_TEXT) {
      // Separators and line ends: not worth a call.
      char16_t all = 0;
      for (std::size_t i = 0; i < size; ++i) {
        all |= text[i];
        out_[i] = static_cast<char>(text[i]);
      }
      if (all >= 0x80) return fail();
    } else if (!narrow_ascii(out_, text.data(), size)) {
      return fail();
    }
    out_ += size;
  }

  // A value of the results: redirected output and files keep every unit.
  void value(std::u16string_view text) { this->text(text); }

  void fill(std::uint32_t count, char fill) {
    if (count == 0) return;
    if (count > room()) return fail();
    std::memset(out_, fill, count);
    out_ += count;
  }

  // A CSV field: in quotes, every quote doubled.
  void quoted(std::u16string_view text) {
    if (text.size() + 2 > room()) return fail();
    // Most texts hold no quote: copied whole between the two.
    if (narrow_ascii_without_quotes(out_ + 1, text.data(), text.size())) {
      out_[0] = '"';
      out_[text.size() + 1] = '"';
      out_ += text.size() + 2;
      return;
    }
    char* limit = end_ - 1;  // the closing quote's place
    *out_++ = '"';
    char16_t all = 0;
    for (char16_t unit : text) {
      if (out_ + (unit == u'"' ? 2 : 1) > limit) return fail();
      all |= unit;
      *out_++ = static_cast<char>(unit);
      if (unit == u'"') *out_++ = '"';
    }
    if (all >= 0x80) return fail();
    *out_++ = '"';
  }

  // A JSON string: in quotes, with the escapes of json_text.h. A unit
  // above 0x7F fails the row: its UTF-8 needs the conversion.
  void json(std::u16string_view text) {
    if (text.size() + 2 > room()) return fail();
    // Most texts need no escape: copied whole between the two quotes.
    if (narrow_plain_json(out_ + 1, text.data(), text.size())) {
      out_[0] = '"';
      out_[text.size() + 1] = '"';
      out_ += text.size() + 2;
      return;
    }
    json_escaped(text);
  }

  // Colours and highlighting need the text primitives.
  void attribute(std::uint32_t) { fail(); }
  void highlighted(std::u16string_view) { fail(); }

  bool ok() const { return start_ != nullptr; }
  std::size_t size() const { return static_cast<std::size_t>(out_ - start_); }

 private:
  static constexpr std::size_t SHORT_TEXT = 4;
  std::size_t room() const { return static_cast<std::size_t>(end_ - out_); }
  void fail() { start_ = out_ = end_ = nullptr; }
  void json_escaped(std::u16string_view text);

  char* start_;
  char* out_;
  char* end_;
};

}  // namespace qz
