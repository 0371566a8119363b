#include "recognition/RecognitionLanguage.h"

RecognitionLanguage RecognitionLanguageOf(unsigned stored) {
    switch (stored) {
    case static_cast<unsigned>(RecognitionLanguage::Russian):
        return RecognitionLanguage::Russian;
    case static_cast<unsigned>(RecognitionLanguage::English):
        return RecognitionLanguage::English;
    default:
        return RecognitionLanguage::RussianAndEnglish;
    }
}

std::vector<std::string> ModelNamesOf(RecognitionLanguage language) {
    switch (language) {
    case RecognitionLanguage::Russian:
        return {"rus"};
    case RecognitionLanguage::English:
        return {"eng"};
    default:
        return {"rus", "eng"};
    }
}
