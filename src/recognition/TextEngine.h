#pragma once
// Reads the text of a picture with Tesseract's LSTM engine and the "fast" models. Each reading makes its own engine
// and frees it before it returns, so that nothing of one picture's run stays for the next; an exception from the
// engine comes back as a failure. Safe to call from any thread, one reading per call.
#include <atomic>
#include <string>
#include <vector>

#include "recognition/GreyImage.h"
#include "recognition/RecognitionLanguage.h"

// Reads a whole file by its UTF-8 name into `bytes`; false when it cannot be read. The Windows shell reads through
// the wide-character calls, so that a folder named in any script works.
using ModelFileReader = bool (*)(const char* fileName, std::vector<char>* bytes);

enum class ReadStatus { Text, NoText, ModelMissing, ModelBroken, Failed, Cancelled };

struct ReadOutcome {
    ReadStatus status = ReadStatus::NoText;
    std::wstring text;     // ClipboardTextOf what was read, for Text
    std::string modelFile; // the file that is missing or broken (UTF-8, as its folder was given)
};

struct ReadRequest {
    std::string modelFolder; // UTF-8, with its trailing separator
    RecognitionLanguage language = RecognitionLanguage::RussianAndEnglish;
    ModelFileReader reader = nullptr;
    const std::atomic<bool>* cancel = nullptr; // checked before the engine starts and while it reads
};

// The model's file name in the folder, e.g. "...\tessdata\rus.traineddata".
std::string ModelFileOf(const std::string& folder, const std::string& modelName);
// A traineddata file's table of contents fits the file: the engine reads past the end of one that is cut short.
bool LooksLikeModel(const std::vector<char>& bytes);

// The selection's picture as the overlay froze it; prepared (TextPreparation.h) here.
ReadOutcome ReadText(const GreyImage& selection, const ReadRequest& request);
