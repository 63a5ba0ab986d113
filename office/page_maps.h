// The page maps that page location produces and the check engine reads.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace trv::office {

// Index (from 0, in the document view's lists) to page (from 1); a missing key or 0 means
// not located. The same type as the engine's page map.
using PageMap = std::map<int, int>;

// Answers quickly whether the user has asked to stop.
using StopTest = std::function<bool()>;

}  // namespace trv::office
