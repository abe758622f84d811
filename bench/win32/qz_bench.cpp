// qz-bench.exe: a 1,000,000-result list handed to qz's reply handling as a
// WM_COPYDATA would hand it, standard output redirected to a file; beside
// each case its floor and the literal way, run in turn, medians reported.
//
//   qz-bench.exe [--rows N] [--runs K] [--literal-runs L] [--case NAME] [--workers W]
//   qz-bench.exe --memory NAME      peak memory of one qz run, in a process of its own
//   qz-bench.exe --profile NAME     only qz's runs of one case, for a profiler
//   qz-bench.exe --scale 1 ...      the same measurements as key=value lines, for the
//                                   scale table bench/run.sh assembles
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_cases.h"

namespace {

using bench::Case;
using bench::Kind;

const Case kCases[] = {
    {"console rows", Kind::CONSOLE_ROWS, 2.0}, {"csv export", Kind::CSV_EXPORT, 1.5},
    {"txt export", Kind::TXT_EXPORT, 1.5},     {"json export", Kind::JSON_EXPORT, 1.5},
    {"v1 sorted lines", Kind::V1_LINES, 2.5},
};

struct Settings {
  std::uint32_t rows = 1000000;
  int runs = 5;
  int literal_runs = 3;
  std::string only;
  std::string memory;
  std::string profile;
  int workers = 0;
  bool scale = false;
};

Settings parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--rows") s.rows = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
    if (key == "--runs") s.runs = std::atoi(value);
    if (key == "--literal-runs") s.literal_runs = std::atoi(value);
    if (key == "--case") s.only = value;
    if (key == "--memory") s.memory = value;
    if (key == "--profile") s.profile = value;
    if (key == "--workers") s.workers = std::atoi(value);
    if (key == "--scale") s.scale = std::atoi(value) != 0;
  }
  return s;
}

std::string slug(const Case& c) {
  std::string name = c.name;
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

bool selected(const Case& c, const std::string& name) {
  return name.empty() || slug(c) == name || c.name == name;
}

HANDLE open_for_read(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

std::string read_file(const std::wstring& path) {
  HANDLE file = open_for_read(path);
  std::string bytes;
  char block[65536];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got != 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

// Compared a block at a time: at ten million rows the outputs are gigabytes.
bool same_file(const std::wstring& a, const std::wstring& b) {
  HANDLE fa = open_for_read(a), fb = open_for_read(b);
  static char block_a[65536], block_b[65536];
  DWORD got_a = 0, got_b = 0;
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
  while (same && ReadFile(fa, block_a, sizeof block_a, &got_a, nullptr) &&
         ReadFile(fb, block_b, sizeof block_b, &got_b, nullptr)) {
    same = got_a == got_b && std::memcmp(block_a, block_b, got_a) == 0;
    if (got_a == 0) break;
  }
  CloseHandle(fa);
  CloseHandle(fb);
  return same;
}

std::u16string to_utf16(const std::string& bytes, UINT code_page) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  std::u16string text(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(&text[0]),
                      units);
  return text;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::wstring out_path(const Case& c, const wchar_t* what) {
  std::string name = "qz-bench-" + slug(c) + "-";
  return std::wstring(name.begin(), name.end()) + what + L".out";
}

struct Measured {
  double qz = 0, floor = 0, literal = 0;  // medians, milliseconds
  std::size_t bytes = 0;
  bool same = false;
};

// qz, floor and literal in one run, so that all three see the same machine.
Measured run_case(const Case& c, const Settings& s, const bench::ListBytes& list) {
  const std::wstring reference_path = out_path(c, L"reference"), qz_path = out_path(c, L"qz"),
                     floor_path = out_path(c, L"floor"), literal_path = out_path(c, L"literal");
  bench::run_qz(c, list, reference_path);  // warm-up; its bytes are the reference
  Measured m;
  std::u16string text;
  {
    const std::string reference = read_file(reference_path);
    m.bytes = reference.size();
    text = to_utf16(reference, bench::case_code_page(c));
  }
  std::vector<double> qz, floor, literal;
  // qz and its floor in turn; the literal way after them, since its
  // millions of small writes leave the system writing back for a while,
  // which would fall on whichever run came next.
  for (int run = 0; run < s.runs; ++run) {
    qz.push_back(bench::run_qz(c, list, qz_path));
    floor.push_back(bench::run_floor(c, text, floor_path));
  }
  const int literal_runs = bench::has_literal(c) ? s.literal_runs : 0;
  for (int run = 0; run < literal_runs; ++run) {
    literal.push_back(bench::run_literal(c, list, literal_path));
  }
  m.same = same_file(qz_path, reference_path) && same_file(floor_path, reference_path) &&
           (literal_runs == 0 || same_file(literal_path, reference_path));
  m.qz = median(qz);
  m.floor = median(floor);
  m.literal = median(literal);
  return m;
}

void measure(const Case& c, const Settings& s) {
  const bench::ListBytes list = bench::build_case_list(c, s.rows);
  const Measured m = run_case(c, s, list);
  if (s.scale) {
    std::printf("scale case=%s rows=%u qz_ms=%.1f floor_ms=%.1f bytes=%zu same=%s\n",
                slug(c).c_str(), s.rows, m.qz, m.floor, m.bytes, m.same ? "yes" : "NO");
  } else {
    const double q = m.qz, f = m.floor, l = m.literal;
    std::printf("%-16s %8u %9.1f %9.1f %11.1f %9.2f %7.2f %11.1f %11zu  %s\n", c.name, s.rows, q, f,
                l, q / f, c.target, l > 0 ? l / q : 0.0, m.bytes, m.same ? "yes" : "NO");
  }
  std::fflush(stdout);
}

SIZE_T working_set(bool peak) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// Peak working set over the list itself: what qz adds while writing.
void measure_memory(const Case& c, const Settings& s) {
  const SIZE_T before = working_set(false);
  const bench::ListBytes list = bench::build_case_list(c, s.rows);
  const SIZE_T built = working_set(true);
  bench::run_qz(c, list, out_path(c, L"memory"));
  const SIZE_T peak = working_set(true);
  const double mib = 1024.0 * 1024.0;
  const double over_list = (static_cast<double>(peak) - before - list.size) / mib;
  if (s.scale) {
    std::printf("scale case=%s rows=%u list_mib=%.1f over_list_mib=%.1f\n", slug(c).c_str(), s.rows,
                list.size / mib, over_list);
    return;
  }
  std::printf(
      "memory %-16s list %.1f MiB, peak while writing %.1f MiB over the list "
      "(%.1f MiB before writing)\n",
      c.name, list.size / mib, over_list, (static_cast<double>(built) - before - list.size) / mib);
}

// Builds the list once and runs only qz, so that a profile shows qz's work.
void profile(const Case& c, const Settings& s) {
  const bench::ListBytes list = bench::build_case_list(c, s.rows);
  std::vector<double> qz;
  for (int run = 0; run < s.runs; ++run) qz.push_back(bench::run_qz(c, list, out_path(c, L"qz")));
  std::printf("%s: qz median %.1f ms over %d runs\n", c.name, median(qz), s.runs);
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = parse(argc, argv);
  bench::set_row_workers(s.workers);
  if (!s.profile.empty()) {
    for (const Case& c : kCases) {
      if (selected(c, s.profile)) profile(c, s);
    }
    return 0;
  }
  if (!s.memory.empty()) {
    for (const Case& c : kCases) {
      if (selected(c, s.memory)) measure_memory(c, s);
    }
    return 0;
  }
  if (!s.scale) {
    std::printf("%-16s %8s %9s %9s %11s %9s %7s %11s %11s  %s\n", "case", "rows", "qz ms",
                "floor ms", "literal ms", "qz/floor", "target", "literal/qz", "bytes",
                "same bytes");
  }
  for (const Case& c : kCases) {
    if (selected(c, s.only)) measure(c, s);
  }
  return 0;
}
