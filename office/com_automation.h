// The Windows automation client: COM late binding through IDispatch.
#pragma once

#ifdef _WIN32

#include <memory>

#include "office/automation.h"

namespace trv::office {

// Initialises COM on the calling thread for a single-threaded apartment, for as long as the
// client lives; every object it hands out must be used on this thread and dropped before it.
// Throws AutomationError when COM cannot be initialised.
std::unique_ptr<AutomationBackend> make_com_backend();

}  // namespace trv::office

#endif
