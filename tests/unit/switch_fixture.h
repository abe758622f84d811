// The fixture of the switch table tests: hands a command line's tokens to
// the table as the run sequence does and reports how the run ended.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "cmdline/switch_table.h"
#include "exit_code.h"
#include "fake_os.h"
#include "model/fatal.h"
#include "model/options.h"
#include "model/search_text.h"
#include "sinks/console_text.h"
#include "writers/output.h"

namespace switch_test {

using namespace qz;

class SwitchTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    options = Options();
    out = Output();
    probe_console(out.console);
    init_search_buffers(options);
    install_fatal_hooks(out.console);
  }
  void TearDown() override { remove_fatal_hooks(); }

  // Hands every token of args to the table, as the run sequence does.
  TokenResult apply(const std::u16string& args) {
    text = args;
    CommandLine line;
    line.pos = text.c_str();
    while (read_token(line)) {
      if (handle_token(options, out, line) == TokenResult::END_RUN) return TokenResult::END_RUN;
    }
    return TokenResult::CONTINUE;
  }
  // The exit code of a run that ends with a fatal error, 0 otherwise.
  std::uint32_t exit_code(const std::u16string& args) {
    return exit_code_of([&] { apply(args); }).value_or(0);
  }
  std::u16string search() {
    terminate_search_text(options);
    return std::u16string(options.search_text.data());
  }
  std::u16string filters() const { return std::u16string(options.filter_text.data()); }
  std::vector<std::uint32_t> columns() const {
    return std::vector<std::uint32_t>(options.columns.ids,
                                      options.columns.ids + options.columns.count);
  }

  Options options;
  Output out;
  std::u16string text;
};

}  // namespace switch_test
