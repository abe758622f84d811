// A reply handled as the reply window takes it, with a given number of row
// workers, to redirected output that may lose its reader: for the tests
// that compare what workers and the writing thread alone end a run with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fake_os.h"
#include "model/options.h"
#include "sinks/console_text.h"
#include "writers/output.h"
#include "writers/reply.h"

namespace replytest {

// The exit code the run would end with once the reply (dwData `code`) is
// handled with `workers` row workers and `columns` shown; when
// `reader_gone`, the output is a pipe whose reader leaves after 2000 bytes.
// The caller resets the fake first.
inline std::uint32_t exit_code_after_reply(std::uintptr_t code,
                                           const std::vector<unsigned char>& bytes, int workers,
                                           bool reader_gone,
                                           std::initializer_list<std::uint32_t> columns = {}) {
  fake::state().processors = 1;
  fake::state().stdout_reader_gone = true;
  if (reader_gone) fake::state().stdout_capacity = 2000;
  qz::Options options;
  qz::Output out;
  options.row_workers = workers;
  qz::probe_console(out.console);
  for (std::uint32_t id : columns) options.columns.ids[options.columns.count++] = id;
  qz::ReplyTarget target{options, out};
  qz::reply_window_proc(&target, os::CopyData{code, static_cast<std::uint32_t>(bytes.size()),
                                              reinterpret_cast<const std::byte*>(bytes.data())});
  qz::flush_output(out.console);
  EXPECT_EQ(out.console.redirected.closed, reader_gone);
  EXPECT_EQ(fake::state().threads_started, static_cast<std::uint32_t>(workers));
  return static_cast<std::uint32_t>(qz::completed_run_code(target));
}

}  // namespace replytest
