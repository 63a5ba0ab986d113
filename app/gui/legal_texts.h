// The program's legal texts (UTF-8): the disclaimer shown at every start and the three texts
// of the about window.
#pragma once

namespace trv::gui {

// The core statement of the disclaimer, shown in its red banner.
extern const char* const DISCLAIMER_CORE;
// The disclaimer's body: six headed sections and a closing paragraph.
extern const char* const DISCLAIMER_TEXT;

// The about window's tabs: end-user agreement, privacy policy, full disclaimer.
extern const char* const LICENSE_TEXT;
extern const char* const PRIVACY_TEXT;
extern const char* const FULL_DISCLAIMER_TEXT;

}  // namespace trv::gui
