/*
 * Builds the name of a part's relationships part by putting "_rels/" before its file name and
 * appending ".rels".
 */
#include "docx/package_names.h"

namespace trv::docx {

std::string rels_name_of(const std::string& part) {
  const auto slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

}  // namespace trv::docx
