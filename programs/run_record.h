// SPDX-License-Identifier: MIT
// The record of one run of a program. Everything mutable of a program lives in one record, made
// afresh when the program starts and gone when it ends, so no run sees what an earlier one left.
// The program's entry holds a RunRecord for the length of the run: it makes the record, makes it
// the current one, and on every way out (a return, or the unwinding of ProgramEnded) destroys it
// and puts back the record of the run it interrupted (a program started by another program built
// from the same procedures, as the menu programs start each other).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace programs {

template <typename Record>
class RunRecord {
 public:
  RunRecord() : record_(std::make_unique<Record>()), outer_(current_) { current_ = record_.get(); }
  ~RunRecord() { current_ = outer_; }
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  Record& operator*() const { return *record_; }
  Record* operator->() const { return record_.get(); }

  // The record of the run under way. A call with no run is a fault of the program (a procedure
  // or an interrupt routine of it reached after its end), so it stops here rather than go on
  // with a record of nobody's.
  static Record& current() {
    if (current_ == nullptr) {
      std::fputs("pc: a program's procedure was called outside any run of it\n", stderr);
      std::abort();
    }
    return *current_;
  }

 private:
  static inline Record* current_ = nullptr;
  std::unique_ptr<Record> record_;  // on the heap: some records hold large work areas
  Record* outer_;
};

}  // namespace programs
