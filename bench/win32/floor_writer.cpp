/*
 * Converts a finished text in chunks of up to 8192 units and gathers the bytes in a 64 KiB block,
 * written each time it fills and once more for the rest.
 */
#include "floor_writer.h"

#include <algorithm>
#include <cstring>

namespace bench {

namespace {

constexpr DWORD BLOCK = 65536;
constexpr int CHUNK_UNITS = 8192;

}  // namespace

void write_floor(const wchar_t* path, const std::u16string& text, UINT code_page) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  static char block[BLOCK];
  // UTF-8 takes at most three bytes per UTF-16 unit, so a whole chunk fits.
  static char converted[4 * CHUNK_UNITS];
  DWORD used = 0, written = 0;
  const wchar_t* units = reinterpret_cast<const wchar_t*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    int count = static_cast<int>(std::min<std::size_t>(CHUNK_UNITS, text.size() - at));
    // Never split a surrogate pair between two conversions.
    if (at + count < text.size() && count > 1 && units[at + count - 1] >= 0xD800 &&
        units[at + count - 1] < 0xDC00) {
      // The high surrogate left out becomes the first unit of the next chunk, beside its partner.
      --count;
    }
    const int bytes = WideCharToMultiByte(code_page, 0, units + at, count, converted,
                                          sizeof converted, nullptr, nullptr);
    at += count;
    // A chunk may straddle two blocks: with 60000 bytes used, 8192 new ones split into 5536 and
    // 2656.
    for (int from = 0; from < bytes;) {
      const DWORD part = std::min<DWORD>(BLOCK - used, static_cast<DWORD>(bytes - from));
      std::memcpy(block + used, converted + from, part);
      used += part;
      from += static_cast<int>(part);
      if (used == BLOCK) {
        WriteFile(file, block, BLOCK, &written, nullptr);
        used = 0;
      }
    }
  }
  if (used != 0) WriteFile(file, block, used, &written, nullptr);
  CloseHandle(file);
}

}  // namespace bench
