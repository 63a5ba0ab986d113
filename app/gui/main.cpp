// The entry of the desktop program. Its arguments are documents to put on the file list (the
// desktop's "open with" passes them); there are no options.
#include "app/core/console.h"
#include "app/gui/startup.h"

int main(int argc, char** argv) { return trv::gui::run({}, trv::command_line_arguments(argc, argv)); }
