// The test double of the seam (src/platform/os.h) for native tests.
//
// All state is in one public record, reset by fake::reset(). Tests set it up,
// run product code, and assert on what was captured: standard output and
// error bytes, a console of cells with attributes and a cursor, files and
// profile values in memory, the messages sent to windows, the sleeps taken
// on a virtual clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/os.h"

namespace fake {

// Thrown by os::exit_process: the test catches it and checks the code.
struct ExitCalled {
  std::uint32_t code;
};
// Thrown when product code would wait for something that can never come
// (an empty message queue, no scripted key left).
struct WouldBlock {
  const char* where;
};
// Thrown by a window's handler: the window does not return from this
// message. A send with a bound then takes that bound and fails; a send
// without one would wait for ever (WouldBlock).
struct NoAnswer {};

inline constexpr os::Handle STDIN_HANDLE = 0x100;
inline constexpr os::Handle STDOUT_HANDLE = 0x101;
inline constexpr os::Handle STDERR_HANDLE = 0x102;

// One write to the console, in order: the text and the attribute in force.
struct ConsoleWrite {
  std::u16string text;
  std::uint16_t attribute;
};

// A window of the fake registry. The handler receives every message sent to
// it; for WM_COPYDATA `copy` is set.
struct Window {
  std::u16string class_name;
  std::function<std::intptr_t(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                              const os::CopyData* copy)>
      handler;
};

// One message sent with send_message or send_copy_data. For WM_COPYDATA the
// lparam is 0: the address of the sender's record means nothing here.
struct SentMessage {
  os::WindowHandle to;
  std::uint32_t message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
  std::uintptr_t code;                 // WM_COPYDATA only
  std::vector<unsigned char> payload;  // WM_COPYDATA only
  std::uint32_t bound = 0;             // send_message_within's bound; 0: none
};

// A message waiting in the thread's queue.
struct QueuedMessage {
  bool quit = false;
  // Not 0: GetMessageW fails with this result when it reaches the entry.
  int failure = 0;
  os::WindowHandle to = 0;
  std::uintptr_t code = 0;
  std::vector<unsigned char> payload;
};

struct File {
  std::string bytes;
  // dwFlagsAndAttributes of the call that created it; a read-only file
  // (0x1, FILE_ATTRIBUTE_READONLY) cannot be opened for writing again.
  std::uint32_t attributes = 0;
  bool fail_writes = false;             // every WriteFile fails
  std::optional<std::size_t> capacity;  // writes beyond this are short (disk full)
};

struct State {
  // Process.
  std::optional<std::u16string> command_line = std::u16string(u"qz.exe");
  // What GetModuleFileNameA gives, and GetModuleFileNameW when it is not
  // the same path in ASCII.
  std::string module_path = "C:\\qz\\qz.exe";
  std::optional<std::u16string> module_path_wide;
  std::vector<std::uint32_t> exits;
  // The process's environment variables by name; names asked in order.
  std::map<std::u16string, std::u16string> environment;
  std::vector<std::u16string> environment_reads;

  // Standard output and error. When stdout_is_console is false, everything
  // written to standard output lands in stdout_bytes.
  std::string stdout_bytes;
  std::string stderr_bytes;
  bool stdout_is_console = false;
  bool stdin_is_console = false;
  // Writes to redirected standard output fail after this many bytes (the
  // reader has gone away).
  std::optional<std::size_t> stdout_capacity;
  // A write past stdout_capacity fails as a pipe whose reader has gone (the
  // part that fit taken with success, then a failure), not as a full disk.
  bool stdout_reader_gone = false;
  // Every write to redirected output succeeds and takes no byte.
  bool stdout_takes_nothing = false;
  bool last_write_reader_gone = false;
  std::uint32_t stdout_write_calls = 0;

  // The console: a screen buffer of cells, a window onto it and a cursor.
  // Text written to it (WriteConsoleW, or WriteFile on the console handle)
  // goes into the cells at the cursor in `attribute`: "\r" returns to column
  // 0, "\n" starts the next row (scrolling the buffer on its last row), a
  // character in the last column moves the cursor to the next row at once,
  // and the window moves to keep the cursor visible.
  os::ScreenInfo screen{};
  bool screen_info_fails = false;
  std::vector<os::Cell> cells;  // screen.size_x * screen.size_y
  std::uint16_t attribute = 7;  // current SetConsoleTextAttribute value (also screen.attributes)
  std::vector<ConsoleWrite> console_writes;
  // WriteFile calls on the console handle (fill characters, the status line),
  // in order; their bytes also land in the cells like console text.
  std::vector<std::string> console_byte_writes;
  std::vector<std::uint16_t> attribute_calls;
  std::uint32_t cell_row_writes = 0;
  std::uint32_t console_input_cp = 0;  // GetConsoleCP; 0 = ANSI (1252 here)

  // Scripted console input; once empty, peeking more than
  // idle_polls_allowed times in a row throws WouldBlock.
  std::deque<os::InputRecord> input;
  std::uint32_t idle_polls_allowed = 1000;
  std::uint32_t idle_polls = 0;

  // Files by full name (as given to CreateFileW / the ANSI routines, UTF-8).
  std::map<std::string, File> files;
  std::vector<std::string> deleted_files;
  bool create_fails = false;
  // Names (UTF-8, as given) that are folders: creating or profile-writing
  // them fails.
  std::set<std::string> folders;
  std::map<os::Handle, std::string> open_files;
  os::Handle next_handle = 0x2000;
  std::vector<os::Handle> closed_handles;

  // Profile files: path -> section -> key -> value.
  std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> profiles;
  // Every write in order, "section/key=value".
  std::vector<std::string> profile_writes;
  // Per path, "section/key" in first-write order (for ini_text).
  std::map<std::string, std::vector<std::string>> profile_order;
  bool profile_write_fails = false;

  // Paths: relative names are taken against this folder.
  std::u16string current_directory = u"C:\\work";
  bool full_path_fails = false;
  // Units the full path's count claims beyond the text written (zeros), as
  // Wine's count can.
  std::size_t full_path_overcount = 0;

  // Time: the virtual tick count; sleep advances it. While a thread may wait
  // on it, move it with advance_clock.
  std::uint32_t ticks = 1000;
  std::vector<std::uint32_t> sleeps;
  // The bound of every timed monitor wait, in order (read with timed_waits
  // while a thread may add to it).
  std::vector<std::uint32_t> timed_waits;
  // How many monitor waits without a bound began (see await_untimed_waits).
  std::size_t untimed_waits = 0;
  // Local time = UTC + this many minutes (a fixed zone), unless a rule is set.
  int utc_offset_minutes = 0;
  // Optional daylight rule: given a UTC FILETIME, the offset in minutes.
  std::function<int(std::uint64_t)> zone_rule;
  bool tz_conversion_fails = false;
  bool local_filetime_fails = false;
  std::optional<char16_t> locale_date_order = u'1';  // nullopt: call fails
  std::uint32_t locale_queries = 0;

  // Threads: the processors reported, how many of the next starts fail,
  // and how many threads were started.
  std::uint32_t processors = 1;
  std::uint32_t thread_starts_failing = 0;
  std::uint32_t threads_started = 0;

  // Windows.
  std::map<os::WindowHandle, Window> windows;
  os::WindowHandle next_window = 0x1000;
  std::vector<std::u16string> registered_classes;
  bool register_fails = false;
  bool create_window_fails = false;
  bool user32_loads = true;
  bool has_message_filter = true;
  std::vector<os::WindowHandle> message_filter_calls;
  std::vector<os::Handle> freed_libraries;
  os::CopyDataHandler copy_data_handler = nullptr;
  void* copy_data_context = nullptr;
  std::vector<SentMessage> sent;
  std::deque<QueuedMessage> queue;
  std::uint32_t quit_posts = 0;
  // A bounded wait on an empty queue advances the clock by its bound, then
  // runs on_message_wait (which may queue a reply or remove a window); once
  // message_waits_allowed such waits were made, the next throws WouldBlock.
  std::vector<std::uint32_t> message_waits;  // the bound of each wait on an empty queue
  std::uint32_t message_waits_allowed = 0;
  std::function<void()> on_message_wait;
};

State& state();
// Fresh state: redirected output, an empty registry, the clock at 1000.
void reset();

// Makes standard output a console of the given window and buffer geometry,
// cursor at (0, cursor_row), attribute 7, every cell a blank.
void make_console(int width, int window_rows, int buffer_rows, int cursor_row = 0);
// The text of one screen-buffer row, trailing blanks kept.
std::u16string screen_row(int y);
// Sets the console's current attribute, as the user's console colours would.
void set_console_attribute(std::uint16_t attribute);

// A profile file rendered as the system would write it:
// "[SECTION]\r\nkey=value\r\n..." with sections and keys in first-write order.
std::string ini_text(const std::string& path);

// Registers a window with the class and handler; returns its handle.
os::WindowHandle add_window(
    const std::u16string& class_name,
    std::function<std::intptr_t(std::uint32_t, std::uintptr_t, std::intptr_t, const os::CopyData*)>
        handler);
void remove_window(os::WindowHandle window);

// Delivers a WM_COPYDATA to a window at once, as a send from another
// process would (the reply window's handler runs before this returns).
std::intptr_t deliver_copy_data(os::WindowHandle to, std::uintptr_t code,
                                const std::vector<unsigned char>& payload);
// Queues a WM_COPYDATA for the message loop to dispatch.
void post_copy_data(os::WindowHandle to, std::uintptr_t code, std::vector<unsigned char> payload);
// Queues a failure of message retrieval: GetMessageW returns `result` there.
void post_get_message_failure(int result);

// Moves the virtual clock on by `ms` and wakes every timed monitor wait,
// which then returns as the system's would once its time was up.
void advance_clock(std::uint32_t ms);
// The bounds of the timed monitor waits so far, read under their lock.
std::vector<std::uint32_t> timed_waits();
// These wait for a started thread, for at most ten real seconds, and tell
// whether it happened: until `count` timed monitor waits were made; until
// a started thread has called exit_process (and so ended); until every
// started thread not yet joined has ended.
bool await_timed_waits(std::size_t count);
// Until `count` monitor waits without a bound have begun, or 10 s.
bool await_untimed_waits(std::size_t count);
bool await_thread_exit();
bool await_threads_ended();

// A key-press record (and optionally its release after it).
os::InputRecord key_down(std::uint16_t virtual_key);
os::InputRecord key_up(std::uint16_t virtual_key);

// UTF-8 of a UTF-16 text, for building expectations and file names.
std::string utf8(const std::u16string& text);
std::u16string utf16(const std::string& utf8_text);

}  // namespace fake
