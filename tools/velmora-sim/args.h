// The stand-in's command line.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct Config {
  std::wstring instance;
  std::wstring fixture;
  std::wstring folder;
  std::wstring log;
  std::wstring ready_file;
  std::wstring counts;
  std::uint32_t appear_after = 0;
  std::uint32_t loading = 0;
  std::int32_t status0 = 0;
  std::int32_t probes[4] = {1, 1, 1, 1};  // lParam 1, 4, 3, 6
  bool refuse_v2 = false;
  bool refuse_v1 = false;
  std::uint32_t refuse_first = 0;
  std::int32_t answer = 1;
  bool reply_after_return = false;
  std::uint32_t reply_delay = 0;
  bool no_reply = false;
  bool exit_after_reply = false;
  bool hang_in_query = false;
  bool hang_after_reply = false;
  bool exit_in_run_count = false;
  bool has_hang_in_status = false;
  std::uint32_t hang_in_status = 0;  // the wParam of the status question
  bool has_rows = false;
  std::uint32_t rows = 0;
  bool unrelated_first = false;
  std::wstring malformed;
  bool has_exit_after = false;
  std::uint32_t exit_after = 0;
  std::uint32_t lifetime = 30000;
};

// Reads the process's own command line; false with a message on a bad one.
bool parse_command_line(Config& config, std::wstring& error);

}  // namespace sim
