// Built only by the Windows cross-compilation check: references the entry points of the
// office bridge that the COM client serves, so that linking proves they resolve.
#include <iostream>

#include "office/com_automation.h"
#include "office/doc_converter.h"
#include "office/office_connection.h"

int main(int argc, char** argv) {
  using namespace trv::office;
  if (argc < 2) return 0;  // never run; the check only builds this program
  try {
    auto backend = make_com_backend();
    if (Object app = backend->attach("Word.Application")) app->invoke(CallKind::property_put, "Visible", {false});
    ConnectAttempt attempt = connect_office(system_platform());
    std::cout << attempt.error << '\n';
    std::cout << convert_to_docx(argv[1]).u8string() << '\n';
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
