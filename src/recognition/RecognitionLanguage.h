#pragma once
// Which models read the text; the values are the stored "RecognitionLanguage" numbers (another stored number reads
// as the default, both).
#include <string>
#include <vector>

enum class RecognitionLanguage : int { RussianAndEnglish = 0, Russian = 1, English = 2 };

RecognitionLanguage RecognitionLanguageOf(unsigned stored);
// The recogniser's language names ("rus", "eng"), the first the main one.
std::vector<std::string> ModelNamesOf(RecognitionLanguage language);
