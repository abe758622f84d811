// The test double's console: a screen buffer of cells, a cursor, a window
// that follows the cursor, and scripted key input.
#include <algorithm>

#include "fake_internal.h"
#include "fake_os.h"

namespace fake {
namespace {

// Standard error never counts as a screen here, even while standard output is one.
bool is_console_output(os::Handle h) { return h == STDOUT_HANDLE && state().stdout_is_console; }

// Brings the cell count in line with screen, which tests can change directly. A negative size
// counts as 0. Existing cells keep their flat order, so a new width moves old text to other
// columns.
void ensure_cells() {
  auto& s = state();
  const std::size_t count =
      static_cast<std::size_t>(std::max(0, s.screen.size_x)) * std::max(0, s.screen.size_y);
  if (s.cells.size() != count) s.cells.resize(count, os::Cell{u' ', 7});
}

// Cells lie row after row: at width 80, column 5 of row 2 is index 165. Nothing is checked here,
// so callers must have sized the cells and kept x and y inside the buffer.
os::Cell& cell_at(int x, int y) {
  auto& s = state();
  return s.cells[static_cast<std::size_t>(y) * s.screen.size_x + x];
}

// Moves the window as the console does so that the cursor stays visible.
void keep_cursor_visible() {
  auto& sc = state().screen;
  const int height = sc.bottom - sc.top + 1;
  if (height <= 0) return;
  // The window keeps its height and moves just far enough: rows 0 to 24 with the cursor on row 30
  // become rows 6 to 30.
  if (sc.cursor_y > sc.bottom) {
    sc.top = sc.cursor_y - height + 1;
    sc.bottom = sc.cursor_y;
  } else if (sc.cursor_y < sc.top) {
    sc.top = sc.cursor_y;
    sc.bottom = sc.top + height - 1;
  }
}

// Also returns to column 0, so a lone "\n" behaves like "\r\n".
void line_feed() {
  auto& s = state();
  auto& sc = s.screen;
  sc.cursor_x = 0;
  if (sc.cursor_y + 1 < sc.size_y) {
    ++sc.cursor_y;
    return;
  }
  // On the last buffer row the whole buffer scrolls up one row.
  std::move(s.cells.begin() + sc.size_x, s.cells.end(), s.cells.begin());
  // The freed bottom row takes the current attribute, not the default 7, and the cursor stays on
  // that row.
  std::fill(s.cells.end() - sc.size_x, s.cells.end(), os::Cell{u' ', s.attribute});
}

}  // namespace

void detail::put_console_text(const char16_t* text, std::size_t units) {
  auto& s = state();
  auto& sc = s.screen;
  ensure_cells();
  if (sc.size_x <= 0 || sc.size_y <= 0) return;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t ch = text[i];
    if (ch == u'\r') {
      sc.cursor_x = 0;
    } else if (ch == u'\n') {
      line_feed();
    } else {
      cell_at(sc.cursor_x, sc.cursor_y) = os::Cell{ch, s.attribute};
      // Wraps as soon as the last column is filled. At width 80, 80 characters followed by "\n"
      // therefore move the cursor down two rows.
      if (++sc.cursor_x >= sc.size_x) line_feed();
    }
  }
  // Done once after the whole text, so the window follows the final cursor position, not each row
  // passed.
  keep_cursor_visible();
}

void make_console(int width, int window_rows, int buffer_rows, int cursor_row) {
  auto& s = state();
  s.stdout_is_console = true;
  s.screen = os::ScreenInfo{};
  s.screen.size_x = width;
  s.screen.size_y = buffer_rows;
  s.screen.cursor_y = cursor_row;
  s.screen.attributes = 7;
  s.screen.right = width - 1;
  // Puts the cursor on the window's bottom row unless that would start above the buffer: with 25
  // window rows, cursor row 30 gives top 6, and cursor row 3 gives top 0.
  s.screen.top = std::max(0, cursor_row - window_rows + 1);
  s.screen.bottom = s.screen.top + window_rows - 1;
  s.attribute = 7;
  s.cells.assign(static_cast<std::size_t>(std::max(0, width)) * std::max(0, buffer_rows),
                 os::Cell{u' ', 7});
}

std::u16string screen_row(int y) {
  auto& s = state();
  ensure_cells();
  std::u16string row;
  if (y < 0 || y >= s.screen.size_y) return row;
  for (int x = 0; x < s.screen.size_x; ++x) row += cell_at(x, y).ch;
  return row;
}

// Two copies must agree: attribute colours new text, while screen.attributes is what screen_info
// reports.
void set_console_attribute(std::uint16_t attribute) {
  state().attribute = attribute;
  state().screen.attributes = attribute;
}

os::InputRecord key_down(std::uint16_t virtual_key) { return {true, true, virtual_key}; }
os::InputRecord key_up(std::uint16_t virtual_key) { return {true, false, virtual_key}; }

}  // namespace fake

namespace os {

bool console_mode(Handle h) {
  const auto& s = fake::state();
  if (h == fake::STDOUT_HANDLE) return s.stdout_is_console;
  if (h == fake::STDIN_HANDLE) return s.stdin_is_console;
  return false;
}

// On failure info is left untouched.
bool screen_info(Handle h, ScreenInfo& info) {
  const auto& s = fake::state();
  if (!fake::is_console_output(h) || s.screen_info_fails) return false;
  info = s.screen;
  return true;
}

void write_console(Handle h, const char16_t* text, std::size_t units) {
  auto& s = fake::state();
  if (!fake::is_console_output(h)) return;
  // Logged with the attribute in force now, since later colour changes must not alter the record.
  s.console_writes.push_back({std::u16string(text, units), s.attribute});
  fake::detail::put_console_text(text, units);
}

void set_text_attribute(Handle h, std::uint16_t attribute) {
  // Recorded even on redirected output, where the call fails without effect.
  fake::state().attribute_calls.push_back(attribute);
  if (fake::is_console_output(h)) fake::set_console_attribute(attribute);
}

std::uint32_t console_input_code_page() { return fake::state().console_input_cp; }

void set_cursor(Handle h, int x, int y) {
  auto& sc = fake::state().screen;
  if (!fake::is_console_output(h)) return;
  // A position outside the buffer is ignored, not clamped, so the cursor stays where it was.
  if (x < 0 || y < 0 || x >= sc.size_x || y >= sc.size_y) return;
  sc.cursor_x = x;
  sc.cursor_y = y;
  fake::keep_cursor_visible();
}

void write_cell_row(Handle h, const Cell* cells, int width, int x, int y) {
  auto& s = fake::state();
  // Counted before the handle check, so calls on redirected output show up too.
  ++s.cell_row_writes;
  if (!fake::is_console_output(h)) return;
  fake::ensure_cells();
  if (y < 0 || y >= s.screen.size_y) return;
  for (int i = 0; i < width; ++i) {
    const int col = x + i;
    // Clips column by column: x = -2 with width 5 puts cells[2] to cells[4] in columns 0 to 2. The
    // cursor and the current attribute play no part.
    if (col >= 0 && col < s.screen.size_x) fake::cell_at(col, y) = cells[i];
  }
}

// Leaves the record queued; read_input is what removes it.
bool peek_input(Handle h, InputRecord& record) {
  auto& s = fake::state();
  if (h == fake::STDIN_HANDLE && !s.input.empty()) {
    record = s.input.front();
    s.idle_polls = 0;
    return true;
  }
  // With three idle polls allowed, three empty peeks return false and the fourth throws, which
  // ends a polling loop that has no keys left.
  if (++s.idle_polls > s.idle_polls_allowed) throw fake::WouldBlock{"peek_input"};
  return false;
}

void read_input(Handle h, InputRecord& record) {
  auto& s = fake::state();
  // A real read would block here, so an empty queue throws at once, without the allowance that
  // peeking has.
  if (h != fake::STDIN_HANDLE || s.input.empty()) throw fake::WouldBlock{"read_input"};
  record = s.input.front();
  s.input.pop_front();
}

}  // namespace os
