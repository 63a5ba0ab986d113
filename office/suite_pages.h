// The page maps of a document from an office suite's layout of it (SuiteLayout), numbered as
// the document view numbers its body paragraphs, body tables and inline pictures.
//
// The suite lists the paragraphs and tables of the main text; the .docx also has paragraphs in
// content controls and custom XML (listed by the suite, but not body paragraphs) and floating
// tables, which LibreOffice may turn into frames beside the main text (then not listed). The two
// lists are matched item by item, paragraphs also by text: a floating table missing from the
// suite's list takes the page of the paragraph it is anchored to (the next one), and a
// paragraph that the suite lists more than the .docx is passed over.
#pragma once

#include <vector>

#include "docx/document.h"
#include "docx/page_maps.h"
#include "office/suite_session.h"

namespace trv::office {

// Blank pages: those without visible text, table text or picture. Section starts are left
// to the caller.
PageMaps pages_from_layout(const docx::Document& document, const SuiteLayout& layout);

// The number of paragraphs of the main text the suite will walk (body, controls, table cells),
// for progress messages.
int main_text_paragraphs(const docx::Document& document);

}  // namespace trv::office
