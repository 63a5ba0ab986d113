// The entry of the desktop program: no arguments, no command line.
#include "app/gui/startup.h"

int main() { return trv::gui::run(); }
