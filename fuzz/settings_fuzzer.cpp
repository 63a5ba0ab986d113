// Loading a settings file. Loading never fails; what it loads saves and loads back to the same
// record, and the strict form used by the command line fails only with trv::Error.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/core/config.h"
#include "docx/error.h"
#include "fuzz/fuzz_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trv;
  const auto path = fuzz::work_dir() / "default_config.json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    load_config_strict(path);
  } catch (const Error&) {
  }
  const CheckConfig loaded = load_config(path);
  const std::string text = config_to_json(loaded);
  const auto again_path = fuzz::work_dir() / "saved.json";
  save_config(loaded, again_path);
  const CheckConfig again = load_config(again_path);
  if (config_to_json(again) != text) {
    std::cerr << "settings fuzzer: saving and loading changed the record\n" << text << "\n---\n"
              << config_to_json(again) << std::endl;
    std::abort();
  }
  return 0;
}
