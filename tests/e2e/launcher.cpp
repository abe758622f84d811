// qz-launch.exe: starts a program with an exact raw command line.
//
//   qz-launch.exe CMDFILE [--program PATH] [--desktop NAME]
//
// CMDFILE holds the whole command line in UTF-8, program name included, and
// is passed to CreateProcessW byte for byte (no newline is stripped): `wine
// prog.exe args` rebuilds the command line by its own quoting rules, so the
// tests of qz's own command-line language need this way in. The child shares
// the launcher's standard handles and its exit code becomes the launcher's.
//
// --desktop runs the child on a desktop of that name (created if needed):
// window lookups by class see only the windows of their own desktop, so each
// test's service and client stay apart from every other test's. When the
// desktop's window manager did not start, nothing is started: the launcher
// says so on standard error and ends with 255.
//
// The child is held in a job that is killed when the launcher ends, so
// killing the launcher stops the child too.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD LAUNCH_FAILED = 255;

void fail(const wchar_t* what) {
  std::fwprintf(stderr, L"qz-launch: %ls failed (error %lu)\n", what, GetLastError());
  std::fflush(stderr);
}

bool read_file_bytes(const wchar_t* path, std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) {
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  return ok;
}

bool utf8_to_wide(const std::string& bytes, std::wstring& text) {
  text.clear();
  if (bytes.empty()) return true;
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                  static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return false;
  text.resize(units);
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                      text.data(), units);
  return true;
}

// Standard handles are not always inheritable as they come; the child gets
// inheritable copies (or nothing where the launcher has nothing).
HANDLE inheritable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return h;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return h;
  }
  return copy;
}

HANDLE kill_on_close_job() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

struct Arguments {
  const wchar_t* command_file = nullptr;
  const wchar_t* program = nullptr;
  const wchar_t* desktop = nullptr;
};

bool parse_arguments(int argc, wchar_t** argv, Arguments& args) {
  if (argc < 2) return false;
  args.command_file = argv[1];
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    std::wstring option = argv[i];
    if (option == L"--program") {
      args.program = argv[i + 1];
    } else if (option == L"--desktop") {
      args.desktop = argv[i + 1];
    } else {
      return false;
    }
  }
  return true;
}

// Joins the launcher's thread to the desktop `name`, made if need be, and
// sees its window manager running; false, having said why, when it is not.
//
// The thread joins the desktop for the launcher's lifetime, so that the
// desktop counts a user beside the child's thread. Wine closes a desktop a
// second after its last user other than the desktop's own process (the
// window manager it starts for it) goes, and it counts one user too few
// while a thread of that process ends: with the child's thread as the only
// other user, the desktop closes under it. A program started later then
// opens a new desktop of the same name, where it finds none of the windows
// of the old one.
//
// The window manager (Wine's explorer.exe) is started by the first look for
// the desktop's window. Wine now and then fails to start it, as it fails to
// start any program; the desktop's window then belongs to no process, and no
// window can be made on that desktop.
bool prepare_desktop(const wchar_t* name) {
  // The handle stays open for the launcher's lifetime so the desktop lives on.
  HDESK desk = CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (desk == nullptr) {
    fail(L"CreateDesktopW");
    return true;  // the child is started all the same, and shows what it finds
  }
  if (!SetThreadDesktop(desk)) {
    fail(L"SetThreadDesktop");
    return true;
  }
  DWORD manager = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &manager);
  if (manager != 0) return true;
  std::fwprintf(stderr, L"qz-launch: the desktop's window manager did not start\n");
  std::fflush(stderr);
  return false;
}

DWORD launch(const Arguments& args, std::wstring& command_line) {
  std::wstring desktop;
  if (args.desktop != nullptr) {
    if (!prepare_desktop(args.desktop)) return LAUNCH_FAILED;
    desktop = std::wstring(L"WinSta0\\") + args.desktop;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable(STD_ERROR_HANDLE);
  if (!desktop.empty()) startup.lpDesktop = desktop.data();

  // CreateProcessW may write into the command line, so it gets its own buffer.
  std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
  buffer.push_back(L'\0');
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(args.program, buffer.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &process)) {
    fail(L"CreateProcessW");
    return LAUNCH_FAILED;
  }
  HANDLE job = kill_on_close_job();
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = LAUNCH_FAILED;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Arguments args;
  if (!parse_arguments(argc, argv, args)) {
    std::fwprintf(stderr, L"usage: qz-launch CMDFILE [--program PATH] [--desktop NAME]\n");
    return LAUNCH_FAILED;
  }
  std::string bytes;
  std::wstring command_line;
  if (!read_file_bytes(args.command_file, bytes)) {
    fail(L"reading the command file");
    return LAUNCH_FAILED;
  }
  if (!utf8_to_wide(bytes, command_line)) {
    fail(L"decoding the command file");
    return LAUNCH_FAILED;
  }
  return static_cast<int>(launch(args, command_line));
}
