// The help text: the program's own summary of its switches, made from the
// switch rows, each of which carries its lines, and from the lines of the
// help's places that belong to no row.
#include "cmdline/help_text.h"

#include <string>
#include <string_view>

#include "cmdline/switch_rows.h"
#include "qz_version.h"
#include "sinks/console_text.h"

namespace qz {
namespace {

using switches::HelpPlace;

// The help's first line, and all that -version writes.
constexpr const char16_t* kVersionLine = u"QZ " QZ_VERSION_TEXT;

struct PlaceLines {
  HelpPlace place;
  const char16_t* lines;  // '\n' between them
};

// The lines each place writes after its rows' lines: one that several rows
// share, or lines that are no row's (the switches they name are read
// elsewhere, or not at all). In help order.
constexpr PlaceLines kPlaceLines[] = {
    {HelpPlace::HEADING, kVersionLine},
    {HelpPlace::HEADING, u"Usage: qz.exe [options] search text"},
    // No row: an unknown switch, so the help follows error 6.
    {HelpPlace::HELP, u"-h, -help\n\tDisplay this help."},
    {HelpPlace::SHOW_COLUMN, u"\tShow the specified column."},
    {HelpPlace::SORT_ORDER, u"-sort-ascending, -sort-descending\n\tSet sort order"},
    {HelpPlace::IPC, u"-ipc1, -ipc2\n\tUse IPC version 1 or 2."},
    {HelpPlace::FORMAT, u"\tChange display format."},
    {HelpPlace::EXPORT, u"\tExport to a file."},
    {HelpPlace::COLUMN_COLOR, u"\tSet the column color 0-255."},
    {HelpPlace::COLUMN_WIDTH, u"\tSet the column width 0-200."},
    {HelpPlace::LEADING_ZERO,
     u"\tFormat the number with leading zeros, use with -no-digit-grouping."},
    {HelpPlace::DIR_SORTS,
     u"/on, /o-n, /os, /o-s, /oe, /o-e, /od, /o-d\n"
     u"\tDIR style sorts.\n"
     u"\tN = Name.\n"
     u"\tS = Size.\n"
     u"\tE = Extension.\n"
     u"\tD = Date modified.\n"
     u"\t- = Sort in descending order."},
    // The fallback for a switch that no row takes.
    {HelpPlace::ATTRIBUTES,
     u"/a[RHSDAVNTPLCOIE]\n"
     u"\tDIR style attributes search.\n"
     u"\tR = Read only.\n"
     u"\tH = Hidden.\n"
     u"\tS = System.\n"
     u"\tD = Directory.\n"
     u"\tA = Archive.\n"
     u"\tV = Device.\n"
     u"\tN = Normal.\n"
     u"\tT = Temporary.\n"
     u"\tP = Sparse file.\n"
     u"\tL = Reparse point.\n"
     u"\tC = Compressed.\n"
     u"\tO = Offline.\n"
     u"\tI = Not content indexed.\n"
     u"\tE = Encrypted.\n"
     u"\t- = Prefix a flag with - to exclude."},
    // Commands in the first place, read before the chain (run_count_command).
    {HelpPlace::RUN_COUNT_COMMANDS,
     u"-set-run-count <filename> <count>\n"
     u"\tSet the run count for the specified filename.\n"
     u"-inc-run-count <filename>\n"
     u"\tIncrement the run count for the specified filename by one.\n"
     u"-get-run-count <filename>\n"
     u"\tDisplay the run count for the specified filename."},
    {HelpPlace::SETTINGS, u"-save-settings, -clear-settings\n\tSave or clear settings."},
    {HelpPlace::NOTES,
     u"-'s can be omitted, eg: -nodigitgrouping\n"
     u"Switches can also start with a /\n"
     u"Use double quotes to escape spaces and switches.\n"
     u"Switches can be disabled by prefixing them with no-, eg: -no-size.\n"
     u"Use ^ to escape \\, &, |, >, < and ^."},
};

// Each line of the text, with CR LF after it.
void write_lines(ConsoleState& console, std::u16string& line, std::u16string_view text) {
  while (true) {
    const std::size_t end = text.find(u'\n');
    line.assign(text.substr(0, end));
    line.append(u"\r\n");
    write_text(console, line);
    if (end == std::u16string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void write_place(ConsoleState& console, std::u16string& line, HelpPlace place) {
  switches::for_each_row([&](const switches::Row& row) {
    if (row.help.place == place && row.help.lines != nullptr) {
      write_lines(console, line, row.help.lines);
    }
  });
  for (const PlaceLines& own : kPlaceLines) {
    if (own.place == place) write_lines(console, line, own.lines);
  }
}

}  // namespace

std::u16string own_help_lines(HelpPlace place) {
  std::u16string lines;
  for (const PlaceLines& own : kPlaceLines) {
    if (own.place != place) continue;
    if (!lines.empty()) lines += u'\n';
    lines += own.lines;
  }
  return lines;
}

void print_help(ConsoleState& console) {
  std::u16string line;
  for (auto place = static_cast<int>(HelpPlace::HEADING);
       place <= static_cast<int>(HelpPlace::NOTES); ++place) {
    write_place(console, line, static_cast<HelpPlace>(place));
  }
}

void print_version(ConsoleState& console) {
  std::u16string line;
  write_lines(console, line, kVersionLine);
}

}  // namespace qz
