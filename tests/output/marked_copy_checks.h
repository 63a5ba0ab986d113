// What every marked copy must satisfy, shared by the unit tests and the tests with real
// clients: its parts are well-formed, every bookmark start has its end (same w:id, later in
// the same part), and no two bookmarks share an id or a name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "docx/error.h"
#include "docx/text.h"
#include "docx/xml.h"
#include "docx/zip_archive.h"

namespace trv::testing {

// Bookmark names of one package, in part order and document order.
inline std::vector<std::string> bookmark_names(const std::filesystem::path& docx_path) {
  std::vector<std::string> names;
  docx::ZipReader zip(docx_path);
  for (const auto& entry : zip.names()) {
    if (entry.rfind("word/", 0) != 0 || entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".xml") != 0) continue;
    auto xml = docx::parse_xml(*zip.read(entry), entry);
    docx::Element(xmlDocGetRootElement(xml.get())).walk([&](docx::Element e) {
      if (e.is("bookmarkStart")) names.push_back(e.attr("name").value_or(""));
      return true;
    });
  }
  return names;
}

// Adds a test failure for each start without its end, each end without its start, and each id
// or name used twice. `where` names the package in the messages. `only_prefix` limits the
// check to bookmarks whose names start with it (a third-party document may bring broken
// bookmarks of its own).
inline void expect_bookmarks_paired(const std::filesystem::path& docx_path, const std::string& only_prefix = "") {
  const std::string where = docx_path.u8string();
  docx::ZipReader zip(docx_path);
  std::map<std::string, int> names;
  std::map<std::string, int> ids;
  for (const auto& entry : zip.names()) {
    if (entry.rfind("word/", 0) != 0 || entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".xml") != 0) continue;
    docx::XmlDocPtr xml;
    try {
      xml = docx::parse_xml(*zip.read(entry), entry);
    } catch (const Error& e) {
      ADD_FAILURE() << where << ": " << entry << " is not well-formed: " << e.what();
      continue;
    }
    std::map<std::string, std::string> open;  // id -> name, starts not yet closed
    docx::Element(xmlDocGetRootElement(xml.get())).walk([&](docx::Element e) {
      if (e.is("bookmarkStart")) {
        const std::string name = e.attr("name").value_or("");
        if (name.rfind(only_prefix, 0) != 0) return true;
        const std::string id = e.attr("id").value_or("");
        EXPECT_EQ(open.count(id), 0u) << where << ": " << entry << ": id " << id << " opened twice";
        open[id] = name;
        ++names[name];
        ++ids[id];
      } else if (e.is("bookmarkEnd")) {
        const std::string id = e.attr("id").value_or("");
        auto it = open.find(id);
        if (it != open.end()) open.erase(it);
        else if (only_prefix.empty())
          ADD_FAILURE() << where << ": " << entry << ": bookmarkEnd " << id << " without its start";
      }
      return true;
    });
    for (const auto& [id, name] : open)
      ADD_FAILURE() << where << ": " << entry << ": bookmark " << name << " (id " << id << ") is never closed";
  }
  for (const auto& [name, n] : names) EXPECT_EQ(n, 1) << where << ": bookmark name " << name << " used " << n << " times";
  for (const auto& [id, n] : ids) EXPECT_EQ(n, 1) << where << ": bookmark id " << id << " used " << n << " times";
}

}  // namespace trv::testing
