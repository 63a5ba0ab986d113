// Identity that needs no word list: document properties, comment and revision authors, the
// people part, paths stored in the settings and the relationships, document variables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "docx/zip_archive.h"
#include "engine/audit_model.h"
#include "engine/audit_stories.h"

namespace trv::audit {

// Where the findings go: identity findings, and texts for the sensitive words.
struct IdentitySink {
  std::vector<AuditFinding>& findings;
  std::vector<TextPiece>& pieces;
  std::vector<std::string>& unreadable;
  // Prefix of every place (for a package embedded in the checked one); empty at the top.
  Text place_prefix;
  // Findings of an embedded package take this category instead of their own, except pictures.
  bool embedded = false;

  void add(AuditCategory category, const Text& place, const Text& value, const Text& description,
           int page = 0) const;
  void piece(const Text& place, Text text) const;
  Text place(std::string_view what) const;
};

// True for a path in a user's own folder (C:\Users\…, /home/…, Documents and Settings).
bool is_user_path(std::string_view path);
// True for a local or network file path (a drive letter, \\server, file:, /…).
bool is_file_path(std::string_view path);

// Core, extended and custom properties (docProps/*.xml or wherever the package points).
void audit_properties(const docx::ZipReader& package, const IdentitySink& sink);
// Authors and initials of the comments part under `comments_root` (w:comments).
void audit_comment_authors(docx::Element comments_root, const IdentitySink& sink);
// Every distinct w:author of a tracked change in the trees under `roots`, with its count.
void audit_revision_authors(const std::vector<docx::Element>& roots, const IdentitySink& sink);
// The people part of the main part `main_part`: names and presence information.
void audit_people(const docx::ZipReader& package, const std::string& main_part, const IdentitySink& sink);
// The settings part: attached template, mail-merge data source, document variables.
void audit_settings(const docx::ZipReader& package, const std::string& main_part, const IdentitySink& sink);
// External relationship targets of every part that are file paths (linked pictures, templates,
// hyperlinks to files).
void audit_external_paths(const docx::ZipReader& package, const IdentitySink& sink);

}  // namespace trv::audit
