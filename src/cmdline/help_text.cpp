// The help text: the program's own summary of its switches.
#include "cmdline/help_text.h"

#include <string>

#include "cmdline/column_switches.h"
#include "model/formats.h"
#include "qz_version.h"
#include "sinks/console_text.h"

namespace qz {
namespace {

// The help's first line, and all that -version writes.
constexpr const char16_t* kVersionLine = u"QZ " QZ_VERSION_TEXT;

// Where the column switches' own lines go, one line per column. The marks
// are told apart by their address; their texts differ so that no merging of
// equal constants can make two of them one.
constexpr char16_t COLUMN_SHOW_LINES[] = u"<show lines>";
constexpr char16_t COLUMN_COLOR_LINES[] = u"<colour lines>";
constexpr char16_t COLUMN_WIDTH_LINES[] = u"<width lines>";
// Where the formats' switches go, a line per format in table order.
constexpr char16_t FORMAT_SWITCH_LINES[] = u"<format lines>";
constexpr char16_t FORMAT_EXPORT_LINES[] = u"<export lines>";

constexpr const char16_t* kHelpLines[] = {
    kVersionLine,
    u"Usage: qz.exe [options] search text",
    u"-r <search>, -regex <search>",
    u"\tSearch using regular expressions.",
    u"-i, -case",
    u"\tMatch case.",
    u"-w, -ww, -whole-word, -whole-words",
    u"\tMatch whole words.",
    u"-p, -match-path",
    u"\tMatch full path and file name.",
    u"-h, -help",
    u"\tDisplay this help.",
    u"-o <offset>, -offset <offset>",
    u"\tShow results starting from offset.",
    u"-n <num>, -max-results <num>",
    u"\tLimit the number of results shown to <num>.",
    u"-s",
    u"\tsort by full path.",
    u"-a, -diacritics",
    u"\tMatch diacritical marks.",
    COLUMN_SHOW_LINES,
    u"\tShow the specified column.",
    u"-sort <name[-ascending|-descending]>, -sort-<name>[-ascending|-descending]",
    u"\tSet sort",
    u"\tname=name|path|size|extension|date-created|date-modified|date-accessed|",
    u"\tattributes|file-list-file-name|run-count|date-recently-changed|date-run",
    u"-sort-ascending, -sort-descending",
    u"\tSet sort order",
    u"-instance <name>",
    u"\tConnect to the unique Velmora instance name.",
    u"-ipc1, -ipc2",
    u"\tUse IPC version 1 or 2.",
    u"-highlight",
    u"\tHighlight results.",
    u"-highlight-color <color>",
    u"\tHighlight color 0-255.",
    FORMAT_SWITCH_LINES,
    u"\tChange display format.",
    u"-utf8",
    u"\tWrite UTF-8 when the output is redirected.",
    FORMAT_EXPORT_LINES,
    u"\tExport to a file.",
    u"-size-format <format>",
    u"\t0=auto, 1=Bytes, 2=KB, 3=MB.",
    u"-date-format <format>",
    u"\t0=auto, 1=ISO-8601, 2=FILETIME, 3=ISO-8601(UTC)",
    u"-pause, -more",
    u"\tPause after each page of output.",
    u"-hide-empty-search-results",
    u"\tDon't show any results when there is no search.",
    u"-empty-search-help",
    u"\tShow help when no search is specified.",
    u"-timeout <milliseconds>",
    u"\tTimeout after the specified number of milliseconds to wait for",
    u"\tthe Velmora database to load before sending a query.",
    u"-reply-timeout <milliseconds>",
    u"\tTimeout after the specified number of milliseconds to wait for",
    u"\tthe reply to a query.",
    COLUMN_COLOR_LINES,
    u"\tSet the column color 0-255.",
    COLUMN_WIDTH_LINES,
    u"\tSet the column width 0-200.",
    u"-size-leading-zero",
    u"-run-count-leading-zero",
    u"\tFormat the number with leading zeros, use with -no-digit-grouping.",
    u"-no-digit-grouping",
    u"\tDon't group numbers with commas.",
    u"-path <path>",
    u"\tSearch for subfolders and files in path.",
    u"-parent-path <path>",
    u"\tSearch for subfolders and files in the parent of path.",
    u"-parent <path>",
    u"\tSearch for files with the specified parent path.",
    u"/on, /o-n, /os, /o-s, /oe, /o-e, /od, /o-d",
    u"\tDIR style sorts.",
    u"\tN = Name.",
    u"\tS = Size.",
    u"\tE = Extension.",
    u"\tD = Date modified.",
    u"\t- = Sort in descending order.",
    u"/ad",
    u"\tFolders only.",
    u"/a-d",
    u"\tFiles only.",
    u"/a[RHSDAVNTPLCOIE]",
    u"\tDIR style attributes search.",
    u"\tR = Read only.",
    u"\tH = Hidden.",
    u"\tS = System.",
    u"\tD = Directory.",
    u"\tA = Archive.",
    u"\tV = Device.",
    u"\tN = Normal.",
    u"\tT = Temporary.",
    u"\tP = Sparse file.",
    u"\tL = Reparse point.",
    u"\tC = Compressed.",
    u"\tO = Offline.",
    u"\tI = Not content indexed.",
    u"\tE = Encrypted.",
    u"\t- = Prefix a flag with - to exclude.",
    u"-set-run-count <filename> <count>",
    u"\tSet the run count for the specified filename.",
    u"-inc-run-count <filename>",
    u"\tIncrement the run count for the specified filename by one.",
    u"-get-run-count <filename>",
    u"\tDisplay the run count for the specified filename.",
    u"-get-result-count",
    u"\tDisplay the result count for the specified search.",
    u"-has-results",
    u"\tWrite nothing; exit with 0 if anything is found, 13 if not.",
    u"-save-settings, -clear-settings",
    u"\tSave or clear settings.",
    u"-no-settings",
    u"\tIgnore the settings file for this run.",
    u"-version",
    u"\tDisplay the version.",
    u"-'s can be omitted, eg: -nodigitgrouping",
    u"Switches can also start with a /",
    u"Use double quotes to escape spaces and switches.",
    u"Switches can be disabled by prefixing them with no-, eg: -no-size.",
    u"Use ^ to escape \\, &, |, >, < and ^.",
};

void write_line(ConsoleState& console, std::u16string& line, const char16_t* text) {
  line.assign(text);
  line.append(u"\r\n");
  write_text(console, line);
}

// "-csv" for the switch, "-export-csv <out.csv>" for the export switch.
void write_format_line(ConsoleState& console, std::u16string& line, const FormatInfo& format,
                       bool exported) {
  write_text(console, u"-");
  if (!exported) {
    write_line(console, line, format.switch_name);
    return;
  }
  write_text(console, format.export_switch);
  write_text(console, u" <out.");
  write_text(console, format.switch_name);
  write_line(console, line, u">");
}

// The format rows' lines for a mark, or false when the text is not one.
bool write_format_lines(ConsoleState& console, std::u16string& line, const char16_t* text) {
  if (text != FORMAT_SWITCH_LINES && text != FORMAT_EXPORT_LINES) return false;
  for (const FormatInfo& format : format_table) {
    if (format.switch_name != nullptr) {
      write_format_line(console, line, format, text == FORMAT_EXPORT_LINES);
    }
  }
  return true;
}

// The column rows' lines for a mark, or false when the text is a line of
// its own.
bool write_column_lines(ConsoleState& console, std::u16string& line, const char16_t* text) {
  if (text == COLUMN_SHOW_LINES) {
    for (const ColumnSwitches& row : column_switches_in_show_order()) {
      write_line(console, line, row.show_help);
    }
    return true;
  }
  if (text == COLUMN_COLOR_LINES || text == COLUMN_WIDTH_LINES) {
    for (const ColumnSwitches& row : column_switches_in_id_order()) {
      write_line(console, line, text == COLUMN_COLOR_LINES ? row.color_help : row.width_help);
    }
    return true;
  }
  return false;
}

}  // namespace

void print_help(ConsoleState& console) {
  std::u16string line;
  for (const char16_t* text : kHelpLines) {
    if (write_column_lines(console, line, text) || write_format_lines(console, line, text)) {
      continue;
    }
    write_line(console, line, text);
  }
}

void print_version(ConsoleState& console) {
  std::u16string line;
  write_line(console, line, kVersionLine);
}

}  // namespace qz
