#include "app/TextReading.h"

#include <utility>

#include "base/Messages.h"
#include "base/OnTheStack.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/Functions.h"
#include "platform/MessageBoxes.h"
#include "platform/Utils.h"
#include "recognition/RecognisedText.h"

namespace {
// The largest model file we take; the shipped ones are a few megabytes.
constexpr std::size_t kLargestModelBytes = 64u << 20;

// Through the wide-character calls: the program's folder may be named in any script.
bool ReadModelFile(const char* fileName, std::vector<char>* bytes) {
    const std::optional<std::vector<std::uint8_t>> read = ReadWholeFile(FromUtf8(fileName), kLargestModelBytes);
    if (!read)
        return false;
    bytes->assign(read->begin(), read->end());
    return true;
}
} // namespace

std::wstring ModelFolderBesideProgram() {
    const std::wstring exe = GetExecutablePath();
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + L"tessdata\\";
}

TextReading::TextReading(HWND window, std::wstring modelFolder, TextReadingOwner& owner)
    : window_(window), modelFolder_(ToUtf8(modelFolder)), owner_(owner) {}

TextReading::~TextReading() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    if (running_)
        owner_.StopBusyAnimation();
}

bool TextReading::Start(GreyImage picture, RecognitionLanguage language) {
    if (running_)
        return false;
    if (worker_.joinable())
        worker_.join(); // done: its message is on the way or was handled
    ReadRequest request;
    request.modelFolder = modelFolder_;
    request.language = language;
    request.reader = &ReadModelFile;
    request.cancel = &cancel_;
    running_ = true;
    owner_.StartBusyAnimation();
    try {
        worker_ = std::thread([this, request, picture = std::move(picture)] {
            // ReadText lets nothing escape; the outcome is handed over under the lock.
            ReadOutcome outcome = ReadText(picture, request);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                outcome_ = std::move(outcome);
            }
            PostMessageW(window_, TextReadMessage, 0, 0);
        });
    } catch (const std::exception&) {
        // No thread: nothing was read.
        running_ = false;
        owner_.StopBusyAnimation();
        owner_.ShowTrayBalloon(TextNotFoundString);
        return false;
    }
    return true;
}

void TextReading::OnReadingDone() {
    if (!running_)
        return;
    if (worker_.joinable())
        worker_.join();
    ReadOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome = std::move(outcome_);
    }
    running_ = false;
    owner_.StopBusyAnimation();
    Present(outcome);
}

void TextReading::Present(const ReadOutcome& outcome) {
    switch (outcome.status) {
    case ReadStatus::Text:
        if (CopyTextToClipboard(outcome.text)) {
            owner_.ShowTrayBalloon(TextCopiedString + L"\n" + FirstLineOf(outcome.text));
        } else {
            OnTheStack shown(presenting_);
            ShowMessageBox(nullptr, WithClipboardHolder(TextCopyFailedString), ClipboardErrorCaptionString,
                           MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
        }
        break;
    case ReadStatus::ModelMissing:
    case ReadStatus::ModelBroken: {
        OnTheStack shown(presenting_);
        ShowMessageBox(nullptr, RecognitionModelProblemString + FromUtf8(outcome.modelFile), ProductNameString,
                       MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
        break;
    }
    case ReadStatus::Cancelled:
        break;
    default: // nothing read, or the engine failed: the clipboard stays as it was
        owner_.ShowTrayBalloon(TextNotFoundString);
        break;
    }
}
