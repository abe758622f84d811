// The one seam between qz and the operating system.
//
// Every function here is one or two system calls; the decisions (what to
// write where, retries, time-outs, layouts) live above it. The Win32 build
// links src/platform/win32/, the native tests link tests/support/fake_os.
// Text crosses as UTF-16 (char16_t), bytes as pointers and lengths, handles
// as opaque integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

using Handle = std::uintptr_t;        // file, console or module handle
using WindowHandle = std::uintptr_t;  // a window; 0 is none

inline constexpr Handle INVALID_HANDLE = ~static_cast<Handle>(0);

// ---- process ---------------------------------------------------------------

// The raw command line of the process (GetCommandLineW), or nullptr.
const char16_t* command_line();

// Ends the process with the exit code (ExitProcess). The test double throws.
[[noreturn]] void exit_process(std::uint32_t code);

// Full path of the executable in the ANSI code page (GetModuleFileNameA,
// 260 bytes), empty on failure.
std::string module_path_ansi();
// The same path in UTF-16 (GetModuleFileNameW, up to 32767 units), empty on
// failure.
std::u16string module_path();

// GetEnvironmentVariableW into `size` units (at least one): 0 when the
// variable is not set or is empty; else the value's length when it fits,
// or the units it needs, its terminator counted, when it does not.
std::uint32_t environment_value(const char16_t* name, char16_t* buffer, std::uint32_t size);

// ---- standard handles and console -----------------------------------------

Handle std_input();
Handle std_output();
Handle std_error();

struct ScreenInfo {
  int size_x = 0, size_y = 0;          // dwSize
  int cursor_x = 0, cursor_y = 0;      // dwCursorPosition
  std::uint16_t attributes = 0;        // wAttributes
  int left = 0, top = 0, right = 0, bottom = 0;  // srWindow
};

bool console_mode(Handle h);                      // GetConsoleMode succeeded
bool screen_info(Handle h, ScreenInfo& info);     // GetConsoleScreenBufferInfo
void write_console(Handle h, const char16_t* text, std::size_t units);  // WriteConsoleW
void set_text_attribute(Handle h, std::uint16_t attribute);
std::uint32_t console_input_code_page();          // GetConsoleCP (0 without a console)
void set_cursor(Handle h, int x, int y);          // SetConsoleCursorPosition

// One CHAR_INFO cell.
struct Cell {
  char16_t ch;
  std::uint16_t attribute;
};
// WriteConsoleOutputW of `width` cells read from (0,0) of `cells` to the
// buffer row `y`, columns `x` .. x + width - 1.
void write_cell_row(Handle h, const Cell* cells, int width, int x, int y);

struct InputRecord {
  bool is_key = false;     // KEY_EVENT
  bool key_down = false;   // bKeyDown
  std::uint16_t virtual_key = 0;
};
// PeekConsoleInputW for one record: true when the call succeeded and a record
// is waiting (it stays in the queue).
bool peek_input(Handle h, InputRecord& record);
// ReadConsoleInputW for one record.
void read_input(Handle h, InputRecord& record);

// ---- files -----------------------------------------------------------------

// WriteFile; returns the call's success and stores the bytes written.
bool write_file(Handle h, const void* data, std::uint32_t size, std::uint32_t& written);
// Right after a write_file that failed: whether the handle is a pipe whose
// reader has closed it (GetLastError: ERROR_BROKEN_PIPE, ERROR_NO_DATA or
// ERROR_PIPE_NOT_CONNECTED).
bool write_found_reader_gone();

// CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, no security,
// OPEN_ALWAYS, flags_and_attributes, no template): an existing file keeps
// its bytes until truncate_file. INVALID_HANDLE on failure.
Handle create_file_for_write(const char16_t* name, std::uint32_t flags_and_attributes);
// SetFilePointer to the start and SetEndOfFile.
void truncate_file(Handle h);
void close_handle(Handle h);
enum class DeleteResult { DELETED, NOT_FOUND, FAILED };
// DeleteFileA, and on failure GetLastError: NOT_FOUND when there was no such
// file or folder.
DeleteResult delete_file_ansi(const char* path);

// GetFullPathNameW of any length; false when it fails or gives 0. The text
// is as many units as the count the system returned, which may be more than
// it wrote: the text may end with its terminator and more.
bool full_path(const char16_t* name, std::u16string& out);
// PathRemoveFileSpecW on the text, in place.
void remove_file_spec(std::u16string& path);
// PathRemoveFileSpecA and PathCombineA, within 260 bytes.
std::string remove_file_spec_ansi(const std::string& path);
std::string combine_path_ansi(const std::string& dir, const char* file);

// ---- the profile (INI) routines -------------------------------------------

// Room for a value of 259 UTF-16 units in UTF-8, three bytes a unit at
// most, and its terminator.
inline constexpr std::uint32_t PROFILE_VALUE_BYTES = 1024;
// GetPrivateProfileStringA with no default into a buffer of
// PROFILE_VALUE_BYTES; returns the number of characters copied and the value.
std::uint32_t profile_read(const char* path, const char* section, const char* key,
                           std::string& value);
// WritePrivateProfileStringA; returns its success.
bool profile_write(const char* path, const char* section, const char* key, const char* value);

// ---- code-page conversion --------------------------------------------------

inline constexpr std::uint32_t CP_ANSI = 0;
inline constexpr std::uint32_t CP_UTF8_CODE = 65001;
inline constexpr std::uint32_t WC_NO_BEST_FIT = 0x400;  // WC_NO_BEST_FIT_CHARS

// WideCharToMultiByte with the flags and no default character. With
// out_size 0 it returns the bytes needed; otherwise the bytes written, 0 on
// failure (also for flags the code page does not take).
int wide_to_multibyte(std::uint32_t code_page, const char16_t* text, int units, char* out,
                      int out_size, std::uint32_t flags = 0);
// MultiByteToWideChar with flags 0; same conventions, counting UTF-16 units.
int multibyte_to_wide(std::uint32_t code_page, const char* text, int bytes, char16_t* out,
                      int out_size);

// ---- time and locale -------------------------------------------------------

struct SystemTime {
  int year = 0, month = 0, day_of_week = 0, day = 0;
  int hour = 0, minute = 0, second = 0, milliseconds = 0;
};

bool filetime_to_system_time(std::uint64_t filetime, SystemTime& out);         // FileTimeToSystemTime
bool system_time_to_local(const SystemTime& utc, SystemTime& local);           // SystemTimeToTzSpecificLocalTime with the zone in force, read once
bool filetime_to_local_filetime(std::uint64_t filetime, std::uint64_t& local); // FileTimeToLocalFileTime
// GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE) into 260 characters;
// false when the call fails, else the first character.
bool locale_date_order(char16_t& first);

std::uint32_t tick_count();        // GetTickCount
void sleep_ms(std::uint32_t ms);   // Sleep

// ---- threads ---------------------------------------------------------------

// Processors the process may run on (GetSystemInfo).
std::uint32_t processor_count();

// A new thread running entry(context) (_beginthreadex); INVALID_HANDLE
// when none could be made.
using ThreadEntry = void (*)(void* context);
Handle start_thread(ThreadEntry entry, void* context);
// Waits for the thread to end and closes its handle (WaitForSingleObject,
// CloseHandle).
void join_thread(Handle thread);

// A lock and one condition to wait on in it: a slim reader/writer lock used
// exclusively and a condition variable. All zero is ready for use; it must
// not move while in use.
struct Monitor {
  void* lock = nullptr;
  void* condition = nullptr;
};
void monitor_enter(Monitor& monitor);     // AcquireSRWLockExclusive
void monitor_leave(Monitor& monitor);     // ReleaseSRWLockExclusive
// Leaves, waits to be woken, and enters again (SleepConditionVariableSRW);
// it may also return unwoken.
void monitor_wait(Monitor& monitor);
// As monitor_wait, but it returns after about `timeout_ms` milliseconds
// unwoken (SleepConditionVariableSRW with the bound); it may also return
// sooner.
void monitor_wait_for(Monitor& monitor, std::uint32_t timeout_ms);
void monitor_wake_all(Monitor& monitor);  // WakeAllConditionVariable

// ---- windows and messages --------------------------------------------------

inline constexpr std::uint32_t WM_COPYDATA_CODE = 74;
inline constexpr std::uint32_t WM_USER_CODE = 1024;

// A received WM_COPYDATA, as the reply window procedure sees it.
struct CopyData {
  std::uintptr_t code = 0;        // dwData
  std::uint32_t size = 0;         // cbData
  const std::byte* data = nullptr;  // lpData (may be null when size is 0)
};

// The portable side of the reply window procedure: called for every
// WM_COPYDATA. Returning true makes the procedure return 1; false passes the
// message to DefWindowProcW.
using CopyDataHandler = bool (*)(void* context, const CopyData& message);
void set_copy_data_handler(CopyDataHandler handler, void* context);

bool window_class_registered(const char16_t* name);   // GetClassInfoExW for our module
bool register_window_class(const char16_t* name);     // RegisterClassExW with the trampoline
WindowHandle create_window(const char16_t* class_name);  // hidden top-level, 0 on failure

Handle load_library_ansi(const char* name);   // LoadLibraryA; 0 when it fails
// GetProcAddress(module, "ChangeWindowMessageFilterEx") and, when present, a
// call with (window, WM_COPYDATA, MSGFLT_ALLOW, NULL). True when it was called.
bool allow_copy_data(Handle user32, WindowHandle window);
void free_library(Handle module);

WindowHandle find_window(const char16_t* class_name);   // FindWindowW(class, NULL)
bool window_exists(WindowHandle window);                 // IsWindow
// SendMessageW; the result as a signed pointer-sized number.
std::intptr_t send_message(WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                           std::intptr_t lparam);
// SendMessageTimeoutW(SMTO_NORMAL) with a bound of `timeout_ms` (more than
// 0): false when the window did not answer within it. Otherwise true, with
// the answer in `result` (0 for a window that is gone, as SendMessageW).
bool send_message_within(WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam, std::uint32_t timeout_ms, std::intptr_t& result);
// SendMessageW(to, WM_COPYDATA, wparam, &COPYDATASTRUCT{code, size, data}).
std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uintptr_t code,
                             const void* data, std::uint32_t size);

bool peek_message();      // PeekMessageW(NULL, 0, 0, PM_NOREMOVE)
// GetMessageW; for a positive result also TranslateMessage and
// DispatchMessageW. Returns GetMessageW's result.
int get_and_dispatch_message();
// Waits until new input arrives for the thread or the milliseconds pass
// (MsgWaitForMultipleObjects on no handles, QS_ALLINPUT); false on time-out.
bool wait_message(std::uint32_t timeout_ms);
void post_quit();         // PostQuitMessage(0)

}  // namespace os
