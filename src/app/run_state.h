// What one run holds while it goes on, put together from the state each
// layer keeps: the conversation's windows, and what the writers write to
// (standard output, the export file, the dates learned so far). The
// options say what the user asked for; this record is how the run is
// carrying it out.
#pragma once

#include "service/service_window.h"
#include "writers/output.h"

namespace qz {

struct RunState {
  ServiceLink service;
  Output out;
};

}  // namespace qz
