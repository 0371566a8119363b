#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "recognition/GreyImage.h"
#include "recognition/RecognitionLanguage.h"
#include "recognition/TextEngine.h"

// What the text reading needs of the main window.
class TextReadingOwner {
public:
    virtual void ShowTrayBalloon(const std::wstring& text) = 0;
    // The tray icon's animation, while a reading runs.
    virtual void StartBusyAnimation() = 0;
    virtual void StopBusyAnimation() = 0;

protected:
    ~TextReadingOwner() = default;
};

// The text from the screen: one reading at a time on a worker thread of its own, while the GUI thread goes on. The
// worker posts TextReadMessage to the window when it is done, and the window hands it to OnReadingDone, which
// puts the text on the clipboard and tells the user. The end of the program cancels a reading and waits for it.
class TextReading {
public:
    // The models are read from `modelFolder` (with its trailing "\").
    TextReading(HWND window, std::wstring modelFolder, TextReadingOwner& owner);
    ~TextReading();
    TextReading(const TextReading&) = delete;
    TextReading& operator=(const TextReading&) = delete;

    // False, and nothing starts, while a reading runs.
    bool Start(GreyImage picture, RecognitionLanguage language);
    bool Running() const { return running_; }
    // TextReadMessage: the clipboard and the balloon, or the box naming a model file.
    void OnReadingDone();
    // Its box on the stack: the end of the program answers it first.
    int Presenting() const { return presenting_; }

private:
    void Present(const ReadOutcome& outcome);

    HWND window_;
    std::string modelFolder_; // UTF-8
    TextReadingOwner& owner_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    ReadOutcome outcome_; // under mutex_
    bool running_ = false;
    int presenting_ = 0;
};

// The model folder beside the program: "...\tessdata\".
std::wstring ModelFolderBesideProgram();
