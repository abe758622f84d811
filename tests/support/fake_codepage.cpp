// The test double's code-page conversions: exact UTF-8, and the
// Windows-1252 table for the ANSI code page. Code pages 1 (OEM) and 437 are
// treated as 1252 too; the tests only need their ASCII half. Any other code
// page fails like an unknown one. Without WC_NO_BEST_FIT_CHARS a few
// characters outside 1252 become look-alikes, as the system's best fit
// makes them; UTF-8 refuses that flag, as the system does. The flags are
// known here by the system's own values, not by the product's names for
// them, and a flag the double does not know fails the call, so that a
// wrong value in the product shows.
#include <cstring>
#include <string>

#include "fake_internal.h"
#include "fake_os.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// 0x80-0x9F of Windows-1252; the five undefined bytes map to the C1 control
// of the same value, as the system does.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool is_single_byte(std::uint32_t cp) { return cp == 0 || cp == 1 || cp == 437 || cp == 1252; }

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode_utf8(const char16_t* text, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      append_utf8(out, REPLACEMENT);
    } else {
      append_utf8(out, c);
    }
  }
  return out;
}

// Decodes one well-formed sequence at text[i]; 0 when it is not one.
std::size_t utf8_sequence(const unsigned char* text, std::size_t size, std::size_t i, char32_t& c) {
  const unsigned char lead = text[i];
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, minimum = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, minimum = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, minimum = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > size) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((text[i + k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (text[i + k] & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return length;
}

std::u16string decode_utf8(const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::u16string out;
  for (std::size_t i = 0; i < size;) {
    char32_t c = bytes[i];
    std::size_t length = c < 0x80 ? 1 : utf8_sequence(bytes, size, i, c);
    if (length == 0) c = REPLACEMENT, length = 1;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

// A sample of the system's best fit for 1252.
char best_fit_1252(char16_t c) {
  switch (c) {
    case 0x0100:  // A with macron
      return 'A';
    case 0x0101:
      return 'a';
    case 0xFF3C:  // fullwidth backslash
      return '\\';
    case 0xFF0F:  // fullwidth solidus
      return '/';
    default:
      return '?';
  }
}

char encode_1252_char(char16_t c, bool best_fit) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<char>(c);
  for (int k = 0; k < 32; ++k) {
    if (CP1252_HIGH[k] == c) return static_cast<char>(0x80 + k);
  }
  return best_fit ? best_fit_1252(c) : '?';
}

std::string encode_1252(const char16_t* text, std::size_t units, bool best_fit) {
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    // A surrogate pair is one character and becomes one default character.
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      ++i;
    }
    out += encode_1252_char(text[i], best_fit);
  }
  return out;
}

std::u16string decode_1252(const char* text, std::size_t size) {
  std::u16string out;
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    out += (b >= 0x80 && b < 0xA0) ? CP1252_HIGH[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

// The system's conventions for a count of -1 (up to and including the
// terminator) and for the output buffer.
template <typename Out>
int deliver(const Out& converted, typename Out::value_type* out, int out_size) {
  const int needed = static_cast<int>(converted.size());
  if (needed == 0 || out_size < 0) return 0;
  if (out_size == 0) return needed;
  if (out_size < needed || out == nullptr) return 0;
  std::memcpy(out, converted.data(), converted.size() * sizeof(typename Out::value_type));
  return needed;
}

template <typename Char>
bool input_length(const Char* text, int count, std::size_t& length) {
  if (text == nullptr || count == 0 || count < -1) return false;
  if (count > 0) {
    length = static_cast<std::size_t>(count);
    return true;
  }
  length = std::char_traits<Char>::length(text) + 1;
  return true;
}

}  // namespace

namespace os {

int wide_to_multibyte(std::uint32_t code_page, const char16_t* text, int units, char* out,
                      int out_size, std::uint32_t flags) {
  constexpr std::uint32_t ERR_INVALID_CHARS = 0x80;   // WC_ERR_INVALID_CHARS
  constexpr std::uint32_t NO_BEST_FIT_CHARS = 0x400;  // WC_NO_BEST_FIT_CHARS
  std::size_t length = 0;
  if (!input_length(text, units, length)) return 0;
  if (code_page == CP_UTF8_CODE) {
    if ((flags & ~ERR_INVALID_CHARS) != 0) return 0;
    return deliver(encode_utf8(text, length), out, out_size);
  }
  if (is_single_byte(code_page)) {
    if ((flags & ~NO_BEST_FIT_CHARS) != 0) return 0;
    const bool best_fit = (flags & NO_BEST_FIT_CHARS) == 0;
    return deliver(encode_1252(text, length, best_fit), out, out_size);
  }
  return 0;
}

int multibyte_to_wide(std::uint32_t code_page, const char* text, int bytes, char16_t* out,
                      int out_size) {
  std::size_t length = 0;
  if (!input_length(text, bytes, length)) return 0;
  if (code_page == CP_UTF8_CODE) return deliver(decode_utf8(text, length), out, out_size);
  if (is_single_byte(code_page)) return deliver(decode_1252(text, length), out, out_size);
  return 0;
}

}  // namespace os

namespace fake {

std::string utf8(const std::u16string& text) { return encode_utf8(text.data(), text.size()); }

std::u16string utf16(const std::string& utf8_text) {
  return decode_utf8(utf8_text.data(), utf8_text.size());
}

std::string detail::key_of(const char16_t* name) {
  return name ? utf8(std::u16string(name)) : std::string();
}

}  // namespace fake
