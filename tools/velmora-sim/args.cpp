/*
 * Turns the process's command line into a Config by way of one table, whose rows pair an option's
 * name with the function that stores its value. parse_command_line splits the line, finds the row
 * for each option with find_option and calls that function, then tests for options that exclude
 * each other. The first problem ends the parsing with a message, and what earlier options stored
 * stays in config.
 */
#include "args.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string_view>
#include <vector>

#include "result_lists.h"
#include "text.h"

namespace sim {

namespace {

using Apply = bool (*)(Config&, const std::wstring&);

// apply returns false to reject a value; an option that takes none gets an empty string.
struct OptionSpec {
  std::wstring_view name;
  bool takes_value;
  Apply apply;
};

// Takes exactly four comma-separated numbers: "1,0,1" fails in the third round for want of a
// comma, "1,0,1,1,0" in the fourth for having one. Numbers are stored as they are read, so a
// failure can leave the first ones changed.
bool parse_probes(Config& c, const std::wstring& value) {
  std::wstring_view rest = value;
  for (int i = 0; i < 4; ++i) {
    std::size_t comma = rest.find(L',');
    if ((i < 3) != (comma != std::wstring_view::npos)) return false;
    // In the last round comma is npos, and substr then takes all that is left.
    if (!parse_i32(rest.substr(0, comma), c.probes[i])) return false;
    rest.remove_prefix(i < 3 ? comma + 1 : rest.size());
  }
  return true;
}

// The flag lambdas return the value of their assignment, which is true; the forms ending in ",
// true" accept whatever text they store, even an empty one.
const OptionSpec kOptions[] = {
    {L"--instance", true, [](Config& c, const std::wstring& v) { return c.instance = v, true; }},
    {L"--fixture", true, [](Config& c, const std::wstring& v) { return c.fixture = v, true; }},
    {L"--folder", true, [](Config& c, const std::wstring& v) { return c.folder = v, true; }},
    {L"--log", true, [](Config& c, const std::wstring& v) { return c.log = v, true; }},
    {L"--ready-file", true,
     [](Config& c, const std::wstring& v) { return c.ready_file = v, true; }},
    {L"--counts", true, [](Config& c, const std::wstring& v) { return c.counts = v, true; }},
    {L"--appear-after", true,
     [](Config& c, const std::wstring& v) { return parse_u32(v, c.appear_after); }},
    {L"--loading", true, [](Config& c, const std::wstring& v) { return parse_u32(v, c.loading); }},
    {L"--status0", true, [](Config& c, const std::wstring& v) { return parse_i32(v, c.status0); }},
    {L"--probes", true, parse_probes},
    {L"--refuse-v2", false, [](Config& c, const std::wstring&) { return c.refuse_v2 = true; }},
    {L"--refuse-v1", false, [](Config& c, const std::wstring&) { return c.refuse_v1 = true; }},
    {L"--refuse-first", true,
     [](Config& c, const std::wstring& v) { return parse_u32(v, c.refuse_first); }},
    {L"--answer", true, [](Config& c, const std::wstring& v) { return parse_i32(v, c.answer); }},
    {L"--reply-after-return", false,
     [](Config& c, const std::wstring&) { return c.reply_after_return = true; }},
    {L"--reply-delay", true,
     [](Config& c, const std::wstring& v) { return parse_u32(v, c.reply_delay); }},
    {L"--no-reply", false, [](Config& c, const std::wstring&) { return c.no_reply = true; }},
    {L"--exit-after-reply", false,
     [](Config& c, const std::wstring&) { return c.exit_after_reply = true; }},
    {L"--hang-in-query", false,
     [](Config& c, const std::wstring&) { return c.hang_in_query = true; }},
    {L"--hang-after-reply", false,
     [](Config& c, const std::wstring&) { return c.hang_after_reply = true; }},
    {L"--exit-in-run-count", false,
     [](Config& c, const std::wstring&) { return c.exit_in_run_count = true; }},
    {L"--hang-in-status", true,
     [](Config& c, const std::wstring& v) {
       // The separate flag is needed because 0 is a wParam that handle_status answers, so the
       // number alone could not tell "--hang-in-status 0" from the option being absent.
       return c.has_hang_in_status = parse_u32(v, c.hang_in_status);
     }},
    {L"--rows", true,
     [](Config& c, const std::wstring& v) { return c.has_rows = parse_u32(v, c.rows); }},
    {L"--unrelated-first", false,
     [](Config& c, const std::wstring&) { return c.unrelated_first = true; }},
    {L"--malformed", true,
     [](Config& c, const std::wstring& v) { return c.malformed = v, is_malformed_kind(v); }},
    {L"--exit-after", true,
     [](Config& c, const std::wstring& v) {
       // Here too 0 counts as given: the service then ends after its first query.
       return c.has_exit_after = parse_u32(v, c.exit_after);
     }},
    {L"--lifetime", true,
     [](Config& c, const std::wstring& v) { return parse_u32(v, c.lifetime); }},
};

// Names must match exactly, case included, so "--log=x" is unknown. The pointer leads into the
// static table and stays valid.
const OptionSpec* find_option(std::wstring_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace

bool parse_command_line(Config& config, std::wstring& error) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) {
    error = L"cannot read the command line";
    return false;
  }
  // Skips the program's name and copies the strings, since LocalFree releases the one block that
  // holds both the array and its texts.
  std::vector<std::wstring> args(argv + 1, argv + argc);
  LocalFree(argv);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionSpec* spec = find_option(args[i]);
    if (!spec) {
      error = L"unknown option " + args[i];
      return false;
    }
    if (spec->takes_value && i + 1 == args.size()) {
      error = args[i] + L" needs a value";
      return false;
    }
    // Stepping i over the value keeps the loop from reading it as an option; the check above
    // guarantees that it exists. A value that itself starts with "--" is taken as it stands.
    std::wstring value = spec->takes_value ? args[++i] : L"";
    if (!spec->apply(config, value)) {
      // When a value was taken, i already points at it and the option's name is one place back.
      error = L"bad value for " + args[i - (spec->takes_value ? 1 : 0)] + L": " + value;
      return false;
    }
  }
  // Tested after the loop so that the order of the options does not matter. An empty value counts
  // as not given.
  if (!config.fixture.empty() && !config.folder.empty()) {
    error = L"--fixture and --folder exclude each other";
    return false;
  }
  if (config.has_rows && !config.malformed.empty()) {
    error = L"--rows and --malformed exclude each other";
    return false;
  }
  return true;
}

}  // namespace sim
