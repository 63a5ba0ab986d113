// The two failures the office bridge reports, each carrying one message text. Both are
// trv::Error, and each can be caught on its own: the run shows a conversion failure with its
// own wording, and page location never lets its failure out of the locator.
#pragma once

#include <string>

#include "docx/error.h"

namespace trv::office {

class ConversionError : public trv::Error {
 public:
  explicit ConversionError(const std::string& message) : trv::Error(message) {}
};

class PageLocationError : public trv::Error {
 public:
  explicit PageLocationError(const std::string& message) : trv::Error(message) {}
};

// The office suite that serves a whole run could not be started or reached: not installed, or
// broken.
class OfficeUnavailable : public trv::Error {
 public:
  using trv::Error::Error;
};

// The office suite gave no answer in time or went away; it has been ended, and the next use
// starts it again.
class OfficeLost : public trv::Error {
 public:
  using trv::Error::Error;
};

}  // namespace trv::office
