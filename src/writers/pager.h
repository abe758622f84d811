// The scrollable page view for console results.
#pragma once

namespace qz {

struct ConsoleState;
struct Options;
struct Output;
struct ResultListV2;

// True when both standard output and standard input are consoles, so the
// view can wait for keys.
bool pager_available(const ConsoleState& console);
// Shows the list (at least one item) until the user leaves the view.
void run_pager(const Options& options, Output& out, const ResultListV2& list);

}  // namespace qz
