// The batch checker's JSON result, written as it goes: one array, one object per file, each
// object written as soon as its file is done, so that a run never holds more than one file's
// findings, and never a second copy of them as a JSON tree.
//
// The text is the one of nlohmann::json's dump(2) of the same values with invalid UTF-8
// replaced: members in byte order of their names, two spaces per level, non-ASCII characters
// as they are.
#pragma once

#include <ostream>
#include <string>

#include "app/core/pipeline.h"

namespace trv {

class JsonResultWriter {
 public:
  // Writes to `out`, which must outlive the writer. Nothing is written before the first add()
  // or finish().
  explicit JsonResultWriter(std::ostream& out);
  JsonResultWriter(const JsonResultWriter&) = delete;
  JsonResultWriter& operator=(const JsonResultWriter&) = delete;
  // Does not finish the array: a run that ends in an exception leaves it open.
  ~JsonResultWriter() = default;

  // Writes the object of one file: `given` is the name as the user gave it.
  void add(const std::string& given, const DocumentOutcome& outcome);
  // Closes the array, ends the line and flushes. Call once, after the last add().
  void finish();

 private:
  void flush_if_full();

  std::ostream& out_;
  std::string buffer_;  // the text not yet handed to out_
  bool any_ = false;    // an object has been written
};

}  // namespace trv
