/*
 * Converts between UTF-8 and UTF-16, parses numbers strictly, compares text without regard to case
 * and does small file and error output. The parsers build on one another: parse_u32 and parse_i32
 * narrow what parse_u64 accepts, and all three write their result only on success. Case and
 * accents are handled one UTF-16 unit at a time, without locale, so a text keeps its length.
 */
#include "text.h"

#include <windows.h>

namespace sim {

// Measures first, then fills. Malformed bytes become U+FFFD instead of failing.
std::wstring utf8_to_wide(std::string_view text) {
  if (text.empty()) return {};
  int units =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
  return out;
}

std::string wide_to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

// utf8_to_wide would replace an encoded surrogate with U+FFFD, so these are picked out by hand and
// the stretches between them converted as usual.
std::wstring wtf8_to_wide(std::string_view text) {
  std::wstring out;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) continue;
    out += utf8_to_wide(text.substr(start, i - start));
    // ED A0 80 gives 0xD000 | 0x20 << 6 | 0 = 0xD800.
    out += static_cast<wchar_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    start = i + 3;
    // Together with the loop's own step this passes all three bytes.
    i += 2;
  }
  out += utf8_to_wide(text.substr(start));
  return out;
}

static int digit_value(wchar_t c, unsigned base) {
  int v = -1;
  if (c >= L'0' && c <= L'9') v = c - L'0';
  if (c >= L'a' && c <= L'f') v = c - L'a' + 10;
  if (c >= L'A' && c <= L'F') v = c - L'A' + 10;
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

bool parse_u64(std::wstring_view text, std::uint64_t& value) {
  unsigned base = 10;
  // A bare "0x" is too short for the prefix, stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t v = 0;
  for (wchar_t c : text) {
    int d = digit_value(c, base);
    // Tests for overflow before multiplying. For 18446744073709551615 the last step has v =
    // 1844674407370955161, exactly the limit for digit 5; a final 6 lowers the limit by one and is
    // refused.
    if (d < 0 || v > (~0ull - static_cast<unsigned>(d)) / base) return false;
    v = v * base + static_cast<unsigned>(d);
  }
  value = v;
  return true;
}

bool parse_u32(std::wstring_view text, std::uint32_t& value) {
  std::uint64_t v = 0;
  if (!parse_u64(text, v) || v > 0xFFFFFFFFull) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool parse_i32(std::wstring_view text, std::int32_t& value) {
  bool negative = !text.empty() && text[0] == L'-';
  if (negative) text.remove_prefix(1);
  std::uint64_t v = 0;
  // The negative side reaches one further: -2147483648 passes, 2147483648 does not. A lone "-"
  // fails as empty text.
  if (!parse_u64(text, v) || v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v)
                                             : static_cast<std::int64_t>(v));
  return true;
}

wchar_t fold_case(wchar_t unit) {
  if (unit >= L'A' && unit <= L'Z') return static_cast<wchar_t>(unit + 32);
  // 0xC9 becomes 0xE9. 0xD7 lies inside the range but is the multiplication sign, not a letter.
  if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) return static_cast<wchar_t>(unit + 32);
  return unit;
}

wchar_t strip_diacritic(wchar_t unit) {
  // Base letters of U+00C0..U+00FF; '\0' keeps the unit (Æ, Ð, ×, Þ, ß, ...).
  static const char kBase[] =
      "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0"
      "aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
  if (unit < 0xC0 || unit > 0xFF) return unit;
  // 0xC9 is index 9, an E. Case is kept, so ignoring both case and accents takes fold_case as
  // well.
  char base = kBase[unit - 0xC0];
  return base ? static_cast<wchar_t>(base) : unit;
}

int compare_folded(std::wstring_view a, std::wstring_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    wchar_t x = fold_case(a[i]), y = fold_case(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Appends to bytes without clearing it. Sharing for write allows reading a file that another
// process has open for writing.
bool read_file(const std::wstring& file, std::string& bytes) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return true;
}

// The lines are views into text, whose storage must outlive them. "a\r\n\nb" gives "a", "" and
// "b"; a final LF adds no empty line.
std::vector<std::wstring_view> split_lines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find(L'\n');
    std::wstring_view line = text.substr(0, end);
    text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
    if (line.ends_with(L'\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

void print_error(std::wstring_view text) {
  std::string bytes = wide_to_utf8(text);
  bytes += "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

}  // namespace sim
