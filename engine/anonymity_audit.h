// The anonymity audit: looks for the bidder's identity wherever a .docx can hide it, beyond
// the body and tables that the eighteen checks read. It runs after the checks on the same
// open document and never changes it.
#pragma once

#include <string>
#include <vector>

#include "docx/document.h"
#include "engine/audit_model.h"
#include "engine/checker.h"

namespace trv {

struct AuditOptions {
  std::vector<Text> sensitive_words;  // searched everywhere the body's check does not look
  std::string file_name;              // the file the user chose (UTF-8), itself searched
  PageMap page_map;                   // body paragraph index to page
  PageMap table_pages;                // body table index to page
  StopTest should_stop;               // polled between the places; a stop ends the audit early
};

// Findings in this order: the sensitive words by place (headers and footers, notes, comments,
// the body's hidden places, the other parts, the file name), then the identity that needs no
// word list. Parts that cannot be read are listed in `unreadable`, never fatal.
AuditResult run_anonymity_audit(const docx::Document& doc, const AuditOptions& options);

}  // namespace trv
