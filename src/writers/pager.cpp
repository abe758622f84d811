// The scrollable page view: a page of rows drawn in place, the status
// line, and the keys that move the view.
#include "writers/pager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/options.h"
#include "sinks/console_text.h"
#include "sinks/pager_line.h"
#include "wire/result_list.h"
#include "writers/output.h"
#include "writers/row_writer.h"

namespace qz {

namespace {

constexpr char STATUS_LINE[] = "ESC=Quit; Up,Down,Left,Right,Page Up,Page Down,Home,End=Scroll";
constexpr std::uint32_t STATUS_LENGTH = sizeof STATUS_LINE - 1;

enum Key : std::uint16_t {
  KEY_NONE = 0,
  KEY_RETURN = 13,
  KEY_SHIFT = 16,
  KEY_CONTROL = 17,
  KEY_CAPITAL = 20,
  KEY_ESCAPE = 27,
  KEY_SPACE = 32,
  KEY_PRIOR = 33,
  KEY_END = 35,
  KEY_HOME = 36,
  KEY_LEFT = 37,
  KEY_UP = 38,
  KEY_RIGHT = 39,
  KEY_DOWN = 40,
  KEY_Q = 81,
};

// The view's own state, for as long as it is shown: line_cells are the
// cells of the row being drawn.
struct PagerState {
  std::int32_t page_top = 0;
  std::int32_t scroll_x = 0;
  std::int32_t widest_line = 0;
  std::int32_t status_row = 0;
  std::vector<os::Cell> line_cells;
  os::Handle input_handle = 0;
};

// What the view shows, derived once from the list and the console.
struct View {
  std::int32_t items = 0;
  std::int32_t page = 0;      // rows per page: the window less the status line
  std::int32_t last_top = 0;  // page_top with the last item on the last row
};

void write_bytes(const ConsoleState& console, const char* bytes, std::uint32_t size) {
  std::uint32_t written = 0;
  os::write_file(console.output_handle, bytes, size, written);
}

void put_cursor_on_status(const ConsoleState& console, const PagerState& pager) {
  os::set_cursor(console.output_handle, console.window_left, pager.status_row);
}

// The status line, or its blanks, on the status row. Text that reaches the
// last column, as the whole line does on a console no wider than it, moves
// the cursor past the row's end: on the buffer's last row that scrolls the
// page away. So such a line goes into the row's cells, as much as it holds.
void write_status(const ConsoleState& console, const PagerState& pager, const char* text) {
  put_cursor_on_status(console, pager);
  if (console.console_width > static_cast<std::int32_t>(STATUS_LENGTH)) {
    write_bytes(console, text, STATUS_LENGTH);
    return;
  }
  const auto attribute = static_cast<std::uint16_t>(console.current_attribute);
  std::vector<os::Cell> cells;
  for (std::int32_t x = 0; x < console.console_width; ++x) {
    cells.push_back(os::Cell{static_cast<char16_t>(text[x]), attribute});
  }
  os::write_cell_row(console.output_handle, cells.data(), console.console_width,
                     console.window_left, pager.status_row);
}

// Line breaks scroll the buffer up when the page and its status line would
// run past its last row. They are written on that row, where each one
// scrolls; above it the first ones would only move the cursor down.
void make_room(ConsoleState& console, std::int32_t first_page_rows) {
  std::int32_t excess = console.cursor_row + first_page_rows + 1 - console.buffer_rows;
  if (excess <= 0) return;
  os::set_cursor(console.output_handle, console.window_left, console.buffer_rows - 1);
  for (std::int32_t i = 0; i < excess; ++i) write_bytes(console, "\r\n", 2);
  console.cursor_row = console.buffer_rows - first_page_rows - 1;
}

// The console is asked for input once before anything is drawn. Wine's
// console, in a terminal, turns the terminal's echo off only when it starts
// reading it, at the first such request: asked only after the first page,
// a key pressed as the page appears could be echoed onto it.
void start_pager(ConsoleState& console, PagerState& pager, const View& view) {
  pager.input_handle = os::std_input();
  os::InputRecord unused;
  os::peek_input(pager.input_handle, unused);
  std::int32_t first_page_rows = std::min(view.page, view.items);
  make_room(console, first_page_rows);
  pager.status_row = console.cursor_row + first_page_rows;
  auto blank = os::Cell{u' ', static_cast<std::uint16_t>(console.current_attribute)};
  pager.line_cells.assign(static_cast<std::size_t>(std::max(console.console_width, 0)), blank);
  write_status(console, pager, STATUS_LINE);
}

void end_pager(const ConsoleState& console, PagerState& pager) {
  char blanks[STATUS_LENGTH];
  std::memset(blanks, ' ', sizeof blanks);
  write_status(console, pager, blanks);
  put_cursor_on_status(console, pager);
}

// The virtual-key code of the next key press; everything else is dropped.
std::uint16_t wait_for_key(const PagerState& pager) {
  for (;;) {
    os::InputRecord record;
    if (!os::peek_input(pager.input_handle, record)) {
      os::sleep_ms(1);
      continue;
    }
    os::read_input(pager.input_handle, record);
    if (record.is_key && record.key_down) return record.virtual_key;
    os::sleep_ms(1);
  }
}

enum class KeyResult { MOVED, IGNORED, END };

// The top row after a key that moves the view up or down; Space, Page Down
// and every key without a meaning of its own move a page on.
std::int32_t top_after(std::uint16_t key, const View& view, std::int32_t top,
                       std::int32_t window_rows) {
  switch (key) {
    case KEY_RETURN:
    case KEY_DOWN:
      return top + 1;
    case KEY_UP:
      return top - 1;
    case KEY_PRIOR:
      return top - view.page;
    case KEY_HOME:
      return 0;
    case KEY_END:
      return view.items - window_rows + 1;
    default:
      return top + view.page;
  }
}

// Five columns at a time, never past the widest line drawn.
void scroll_sideways(PagerState& pager, std::uint16_t key, std::int32_t width) {
  if (key == KEY_LEFT) {
    pager.scroll_x = std::max(pager.scroll_x - 5, 0);
    return;
  }
  pager.scroll_x += 5;
  pager.scroll_x =
      pager.widest_line <= width ? 0 : std::min(pager.scroll_x, pager.widest_line - width);
}

KeyResult apply_key(PagerState& pager, const ConsoleState& console, const View& view,
                    std::uint16_t key) {
  switch (key) {
    case KEY_ESCAPE:
    case KEY_Q:
      return KeyResult::END;
    case KEY_NONE:
    case KEY_SHIFT:
    case KEY_CONTROL:
    case KEY_CAPITAL:
      return KeyResult::IGNORED;
    case KEY_RETURN:
    case KEY_SPACE:
      // On the last page these leave the view instead.
      if (pager.page_top == view.last_top) return KeyResult::END;
      break;
    default:
      break;
  }
  if (key == KEY_LEFT || key == KEY_RIGHT) {
    scroll_sideways(pager, key, console.console_width);
  } else {
    pager.page_top = top_after(key, view, pager.page_top, console.window_rows);
  }
  pager.page_top = std::clamp(pager.page_top, 0, view.last_top);
  return KeyResult::MOVED;
}

}  // namespace

bool pager_available(const ConsoleState& console) {
  // Without a console on both sides no key could ever end the view.
  return console.output_is_console && os::console_mode(os::std_input());
}

void run_pager(const Options& options, Output& out, const ResultListV2& list) {
  ConsoleState& console = out.console;
  flush_output(console);
  PagerState pager;
  View view;
  view.items = static_cast<std::int32_t>(std::min(list.item_count, list.items_in_bounds));
  view.page = console.window_rows - 1;
  view.last_top = std::max(view.items - view.page, 0);
  start_pager(console, pager, view);
  for (;;) {
    PagerLineSink line(console, pager.line_cells, pager.scroll_x, options.highlight_color);
    write_rows_to(line, options, out, list, static_cast<std::uint32_t>(pager.page_top),
                  static_cast<std::uint32_t>(std::max(view.page, 0)));
    pager.widest_line = std::max(pager.widest_line, line.widest());
    const std::int32_t drawn_top = pager.page_top;
    const std::int32_t drawn_scroll = pager.scroll_x;
    if (pager.widest_line <= console.console_width && view.items < console.window_rows) break;
    KeyResult result = KeyResult::IGNORED;
    while (result != KeyResult::END) {
      result = apply_key(pager, console, view, wait_for_key(pager));
      if (result == KeyResult::IGNORED) {
        os::sleep_ms(1);
      } else if (result == KeyResult::MOVED &&
                 (pager.page_top != drawn_top || pager.scroll_x != drawn_scroll)) {
        break;
      }
    }
    if (result == KeyResult::END) break;
  }
  end_pager(console, pager);
}

}  // namespace qz
