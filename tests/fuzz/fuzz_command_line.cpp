// A raw command line (UTF-16LE from the input's bytes) and, after the
// marker "#INI#", the lines of a settings file, through the whole run
// sequence against a stand-in service that answers every query with an
// empty list. The query that reaches the service must be well formed.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/run.h"
#include "base/text_ops.h"
#include "cmdline/tokenizer.h"
#include "fake_os.h"
#include "fuzz_input.h"
#include "settings/settings.h"
#include "wire/query.h"

namespace {

constexpr std::string_view kMarker = "#INI#";
// Upper bound for a settings time-out: an absent service is waited for, on
// the virtual clock, at most this long.
constexpr std::uint32_t kLongestTimeout = 1000;

std::u16string command_line_from(std::string_view bytes) {
  std::u16string line;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    line.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                         static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  }
  // The terminator ends the line, as GetCommandLineW's text would.
  line.resize(std::min(line.size(), line.find(u'\0')));
  return line;
}

// A "-time-out" switch would make a missing service window a wait of up to
// 49 days on the virtual clock: spell it so that no switch matches.
void disarm_time_out(std::u16string& line) {
  for (std::size_t at = line.find(u"time"); at != std::u16string::npos;
       at = line.find(u"time", at + 1)) {
    const std::size_t rest = at + 4 + (at + 4 < line.size() && line[at + 4] == u'-' ? 1 : 0);
    const bool negated = (at >= 2 && line.compare(at - 2, 2, u"no") == 0) ||
                         (at >= 3 && line.compare(at - 3, 3, u"no-") == 0);
    if (!negated && line.compare(rest, 3, u"out") == 0) line[at] = u'T';
  }
}

std::uint32_t number_of(const std::string& value) {
  const std::u16string wide(value.begin(), value.end());
  return qz::parse_number(wide.c_str());
}

void load_settings_lines(std::string_view text) {
  auto& section = fake::state().profiles[qz::settings_file_path()]["QZ"];
  while (!text.empty()) {
    const std::size_t end = std::min(text.size(), text.find('\n'));
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(text.size(), end + 1));
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string key(line.substr(0, equals));
    std::string value(line.substr(equals + 1));
    // Only what the profile routine returns (259 bytes) is parsed.
    if (key == "timeout") value = std::to_string(number_of(value.substr(0, 259)) % kLongestTimeout);
    section[key] = value;
  }
}

std::intptr_t service(std::uint32_t message, std::uintptr_t wparam, std::intptr_t,
                      const os::CopyData* copy, bool refuse_v2) {
  if (message == os::WM_USER_CODE) return wparam == 411 ? 1 : 0;
  if (message != os::WM_COPYDATA_CODE || copy == nullptr) return 0;
  if (copy->code == qz::QUERY_V2 && !refuse_v2) {
    fake::deliver_copy_data(wparam, 1, std::vector<unsigned char>(20, 0));
    return 1;
  }
  if (copy->code == qz::QUERY_V1) {
    fake::deliver_copy_data(wparam, 0, std::vector<unsigned char>(28, 0));
    return 1;
  }
  return copy->code == qz::QUERY_V2 ? 0 : 3;
}

std::uint32_t field(const std::vector<unsigned char>& payload, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, payload.data() + at, 4);
  return value;
}

// cbData is the fixed part, 2n and a terminator, n being the units before
// the first zero unit; the fixed fields hold only what they can hold.
void check_query(const fake::SentMessage& sent) {
  const bool v2 = sent.code == qz::QUERY_V2;
  const std::size_t fixed = v2 ? 28 : 20;
  const std::vector<unsigned char>& p = sent.payload;
  fuzz::require(p.size() >= fixed + 2 && (p.size() - fixed) % 2 == 0);
  const std::size_t units = (p.size() - fixed) / 2;
  for (std::size_t u = 0; u < units; ++u) {
    const bool zero = p[fixed + 2 * u] == 0 && p[fixed + 2 * u + 1] == 0;
    fuzz::require(zero == (u == units - 1));
  }
  fuzz::require(units - 1 <= 65535);
  fuzz::require(field(p, 0) == static_cast<std::uint32_t>(sent.wparam));
  fuzz::require(field(p, 4) == (v2 ? 1u : 0u));
  fuzz::require((field(p, 8) & ~0x17u) == 0);
  if (v2) fuzz::require((field(p, 20) & ~0xFFFFu) == 0);
  if (!v2) fuzz::require(field(p, 12) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fake::reset();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t marker = input.find(kMarker);
  std::u16string line = command_line_from(input.substr(0, marker));
  disarm_time_out(line);
  fake::state().command_line = line;
  if (marker != std::string_view::npos) load_settings_lines(input.substr(marker + kMarker.size()));
  const bool refuse_v2 = size > 0 && (data[size - 1] & 0x80) != 0;
  // The plain service and the instances that the seeds name.
  for (const char16_t* name :
       {u"VELMORA_TASKBAR_NOTIFICATION", u"VELMORA_TASKBAR_NOTIFICATION_(work)",
        u"VELMORA_TASKBAR_NOTIFICATION_(w\u00f6rk)"}) {
    fake::add_window(name,
                     [refuse_v2](std::uint32_t m, std::uintptr_t w, std::intptr_t l,
                                 const os::CopyData* c) { return service(m, w, l, c, refuse_v2); });
  }
  try {
    fuzz::require(qz::run() == 0);
  } catch (const fake::ExitCalled&) {
    // The numbered errors end a run; their codes are the only ones.
    fuzz::require(!fake::state().exits.empty() && fake::state().exits.back() >= 1 &&
                  fake::state().exits.back() <= 10);
  }
  // The service answers every accepted query, so waiting for ever (the
  // double's WouldBlock) is a finding: it is not caught.
  for (const fake::SentMessage& sent : fake::state().sent) {
    if (sent.message == os::WM_COPYDATA_CODE &&
        (sent.code == qz::QUERY_V1 || sent.code == qz::QUERY_V2)) {
      check_query(sent);
    }
  }
  return 0;
}
