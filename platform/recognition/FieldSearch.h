// Finding a value by its content inside its window: of the words read there, the ones whose text
// fits the field, the one nearest the field's usual place when several fit.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// The word nearest the zone's usual place whose text the pattern takes whole (its first group is the
// value), leaving out the words in `taken`; sure so far when every character is confident, and unless
// it stands off its usual line while another word in the zone fits too (`rivalled`).
FieldReading NearestMatch(const std::vector<Word>& words, const Zone& zone, const std::regex& pattern,
                          Word* chosen = nullptr, const std::vector<Word>& taken = {}, bool* rivalled = nullptr);

// The text of the line nearest the zone's usual line, and its least word confidence.
std::string NearestLine(const std::vector<Word>& words, const Zone& zone, int& confidence);

}  // namespace platform::recognition
