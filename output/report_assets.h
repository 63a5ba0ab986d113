// The check report's own style sheet and script, written into the head of every report so
// that the page needs no other file.
#pragma once

#include <string>

namespace trv::report {

// Appends the style sheet's rules, one rule to a line, each line ended by a line feed.
void append_style_rules(std::string& out);

// Appends the script, one statement or block line to a line, each ended by a line feed. It
// defines copyBookmark(name) and wires the detail's filter, search and page order through
// listeners on the document, so that no row carries a script of its own.
void append_script(std::string& out);

}  // namespace trv::report
