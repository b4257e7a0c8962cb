// SPDX-License-Identifier: MIT
// The record of one run of the reader: the line table of the article loaded last. The reader's
// entry (run_reader) holds it, beside the console's record, for the length of the run.
#pragma once

#include "programs/reader/line_table.h"
#include "programs/run_record.h"

namespace reader {

struct ReaderRun {
  LineTable line_table;
};

using ReaderRunRecord = programs::RunRecord<ReaderRun>;

// The record of the reader's run under way.
inline ReaderRun& reader_run() {
  return ReaderRunRecord::current();
}

}  // namespace reader
