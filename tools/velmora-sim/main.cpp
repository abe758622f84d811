// velmora-sim: a stand-in for the search service, for end-to-end tests and
// the demo. Its interface is README.md beside this file.
#include <algorithm>
#include <cstdint>
#include <string>

#include "service.h"
#include "text.h"

namespace {

// Past the lifetime by this much, a reply still blocked in a send is
// abandoned and the process ends anyway.
constexpr DWORD kWatchdogGrace = 5000;

// Ends the whole process, even if the main thread is stuck in a send. The time is packed into the
// pointer argument itself, so there is no memory to own.
DWORD WINAPI watchdog(void* milliseconds) {
  Sleep(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(milliseconds)));
  ExitProcess(0);
}

std::wstring default_counts_file(const std::wstring& fixture) {
  const std::wstring file = L"velmora-counts.txt";
  if (fixture.empty()) return file;
  wchar_t full[MAX_PATH * 4];
  wchar_t* name = nullptr;
  DWORD length = GetFullPathNameW(fixture.c_str(), MAX_PATH * 4, full, &name);
  if (length == 0 || length >= MAX_PATH * 4 || !name) return file;
  // name points at the last component inside full, so this keeps the folder and its backslash:
  // "C:\t\fix.tsv" leads to "C:\t\velmora-counts.txt". A path ending in a backslash has no such
  // component and falls back to the bare file name above.
  return std::wstring(full, name) + file;
}

// A folder wins over a fixture file, and the embedded fixture serves when neither is given.
bool load_database(sim::Service& service, std::wstring& error) {
  const sim::Config& config = service.config;
  if (!config.folder.empty()) return sim::index_folder(config.folder, service.entries, error);
  if (!config.fixture.empty()) {
    return sim::load_fixture_file(config.fixture, service.entries, error);
  }
  return sim::parse_fixture(std::string_view(reinterpret_cast<const char*>(sim::embedded_fixture),
                                             sim::embedded_fixture_size),
                            service.entries, error);
}

int fail(const std::wstring& error) {
  sim::print_error(L"velmora-sim: " + error);
  return 2;
}

}  // namespace

int main() {
  // Taken first, so that parsing and loading count against the lifetime.
  const DWORD start = GetTickCount();
  sim::Service service;
  std::wstring error;
  if (!sim::parse_command_line(service.config, error)) return fail(error);
  const sim::Config& config = service.config;
  // Summed in 64 bits, since a lifetime of 4294967295 plus 5000 would wrap to 4999. The cap below
  // stays under INFINITE, with which Sleep would never return.
  const std::uint64_t backstop = std::uint64_t{config.lifetime} + kWatchdogGrace;
  // Started before the database is loaded, so a long folder walk is bounded too.
  HANDLE thread = CreateThread(nullptr, 0, watchdog,
                               reinterpret_cast<void*>(static_cast<ULONG_PTR>(
                                   std::min<std::uint64_t>(backstop, INFINITE - 1))),
                               0, nullptr);
  if (thread) CloseHandle(thread);
  if (!load_database(service, error)) return fail(error);
  service.counts.open(config.counts.empty() ? default_counts_file(config.fixture) : config.counts);
  if (!config.log.empty() && !service.log.open(config.log)) {
    return fail(L"cannot create the log " + config.log);
  }
  // Milliseconds of lifetime remaining, never below 0: 12000 elapsed of 30000 leaves 18000.
  auto left = [&]() -> std::uint32_t {
    std::uint32_t elapsed = GetTickCount() - start;
    return elapsed >= config.lifetime ? 0 : config.lifetime - elapsed;
  };
  if (config.appear_after > 0) Sleep(std::min(config.appear_after, left()));
  if (left() == 0) return 0;
  return sim::run_service(service, left());
}
