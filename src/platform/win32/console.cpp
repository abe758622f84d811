// Standard handles and console output.
#include <windows.h>

#include <cstddef>

#include "platform/os.h"

namespace os {
namespace {

HANDLE to_native(Handle h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// write_cell_row casts a whole Cell array to CHAR_INFO, so a different size or offset would garble
// the cells drawn.
static_assert(sizeof(Cell) == sizeof(CHAR_INFO) && offsetof(Cell, attribute) == 2,
              "a Cell is passed to the console as a CHAR_INFO");

// A failed GetStdHandle gives INVALID_HANDLE_VALUE, which has the same bits as INVALID_HANDLE; a
// process without the handle gets 0.
Handle std_input() { return reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE)); }
Handle std_output() { return reinterpret_cast<Handle>(GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle std_error() { return reinterpret_cast<Handle>(GetStdHandle(STD_ERROR_HANDLE)); }

bool console_mode(Handle h) {
  DWORD mode = 0;
  // The mode itself is dropped. The call fails on files and pipes, so success tells a console from
  // redirection.
  return GetConsoleMode(to_native(h), &mode) != 0;
}

bool screen_info(Handle h, ScreenInfo& info) {
  CONSOLE_SCREEN_BUFFER_INFO csbi;
  // On failure info is left as the caller passed it.
  if (!GetConsoleScreenBufferInfo(to_native(h), &csbi)) return false;
  info.size_x = csbi.dwSize.X;
  info.size_y = csbi.dwSize.Y;
  info.cursor_x = csbi.dwCursorPosition.X;
  info.cursor_y = csbi.dwCursorPosition.Y;
  info.attributes = csbi.wAttributes;
  // The window's edges are inclusive: 120 columns starting at 0 give left 0 and right 119, so a
  // width is right - left + 1.
  info.left = csbi.srWindow.Left;
  info.top = csbi.srWindow.Top;
  info.right = csbi.srWindow.Right;
  info.bottom = csbi.srWindow.Bottom;
  return true;
}

void write_console(Handle h, const char16_t* text, std::size_t units) {
  DWORD written = 0;
  WriteConsoleW(to_native(h), text, static_cast<DWORD>(units), &written, nullptr);
}

void set_text_attribute(Handle h, std::uint16_t attribute) {
  SetConsoleTextAttribute(to_native(h), attribute);
}

std::uint32_t console_input_code_page() { return GetConsoleCP(); }

void set_cursor(Handle h, int x, int y) {
  SetConsoleCursorPosition(to_native(h), COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

void write_cell_row(Handle h, const Cell* cells, int width, int x, int y) {
  // The rectangle is inclusive too, hence the - 1: x 5 and width 80 cover columns 5 to 84. Top and
  // bottom are both y, for one row.
  SMALL_RECT target{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + width - 1),
                    static_cast<SHORT>(y)};
  WriteConsoleOutputW(to_native(h), reinterpret_cast<const CHAR_INFO*>(cells),
                      COORD{static_cast<SHORT>(width), 1}, COORD{0, 0}, &target);
}

}  // namespace os
