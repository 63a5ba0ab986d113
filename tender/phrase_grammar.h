// The grammar of requirement phrases: one sentence of a requirement passage read into settings.
// The words it knows are tender/vocabulary.h; this file holds only how they combine.
#pragma once

#include <string>
#include <vector>

#include "tender/normalize.h"
#include "tender/settings_builder.h"

namespace trv::tender {

// Reads one sentence. Returns false when it is a requirement that the settings cannot hold,
// wholly or in part (the caller lists it as unhandled).
bool read_sentence(const Sentence& sentence, SettingsBuilder& settings);

// True when the sentence asks for something (so that, read as nothing, it is listed).
bool is_requirement(const Sentence& sentence);

// What the sentences imply together, after all are read: page numbers that are asked for
// sit in a footer or header, so those are allowed for page numbers unless a sentence said
// more about them.
void finish(SettingsBuilder& settings);

}  // namespace trv::tender
