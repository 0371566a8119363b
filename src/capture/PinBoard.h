#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "capture/CaptureSettings.h"
#include "capture/PictureStoring.h"
#include "capture/PinWindow.h"
#include "platform/Window.h"

// What the board asks of the program for a pin's picture.
class PinHandOff {
public:
    // To the internet, the way a capture's picture goes there.
    virtual void UploadPinnedPicture(const Bitmap& picture) = 0;
    // The settings a save writes with (its quality, its compression); the pin's save chooses the format itself.
    virtual CaptureSettings PinSaveSettings() const = 0;
    virtual bool PinUploadAllowed() const = 0;

protected:
    ~PinHandOff() = default;
};

// The pins on the screen: made from the overlay's selection or the clipboard's picture, closed one by one or all at
// once, and all gone with the board (the program's end). A closed pin is freed, with its window, its DC and its
// picture, as soon as its own message has returned. The board's own window is a message-only one.
class PinBoard : public Window, private PinOwner {
public:
    PinBoard(PinHandOff& handOff, PictureFolders folders);
    ~PinBoard() override;

    // The picture's top-left pixel at `pictureAt` on the screen.
    void Pin(std::shared_ptr<Bitmap> picture, Point pictureAt);
    // The clipboard's picture at the pointer, inside the monitor under it; false when there is no picture.
    bool PinFromClipboard();
    std::size_t Count() const { return pins_.size(); }
    // Saves, uploads and menus of pins on the GUI thread's stack: the end of the program waits for them.
    int Busy() const;
    // Asks them to end where they can (a menu closes; a dialog waits for the user).
    void EndWork();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PinClosed(PinWindow& pin) override;
    void CloseAllPins() override;
    void SavePinAs(const std::shared_ptr<Bitmap>& picture, HWND owner) override;
    void UploadPin(const std::shared_ptr<Bitmap>& picture) override;
    bool UploadAllowed() const override { return handOff_.PinUploadAllowed(); }
    // The pin may close while the dialog shows: the picture is its own reference.
    void Save(std::shared_ptr<Bitmap> picture, HWND owner);
    void DropClosed();

    PinHandOff& handOff_;
    PictureFolders folders_;
    std::vector<std::unique_ptr<PinWindow>> pins_;
    std::vector<PinWindow*> closed_;
    int running_ = 0;
    bool writing_ = false;
};
