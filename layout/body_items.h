// The items of a block container (the body, a table cell, a content control), looking through
// the wrappers that hold them: block-level content controls and custom XML.
#pragma once

#include "docx/xml.h"

namespace trv::office {

template <class F>
void for_each_block_item(docx::Element container, F&& f) {
  container.for_each_child([&](docx::Element e) {
    if (e.is("sdt")) for_each_block_item(e.child("sdtContent"), f);
    else if (e.is("customXml")) for_each_block_item(e, f);
    else f(e);
  });
}

}  // namespace trv::office
