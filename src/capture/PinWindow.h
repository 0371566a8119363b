#pragma once
#include <windows.h>

#include <memory>

#include "capture/PinGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Window.h"

class PinWindow;

// What a pin asks of the board that keeps it. The picture is shared: a save or an upload keeps it for as long as it
// runs, even when the pin closes meanwhile.
class PinOwner {
public:
    // The pin is hidden and wants to go; the board frees it once its message has returned.
    virtual void PinClosed(PinWindow& pin) = 0;
    virtual void CloseAllPins() = 0;
    virtual void SavePinAs(const std::shared_ptr<Bitmap>& picture, HWND owner) = 0;
    virtual void UploadPin(const std::shared_ptr<Bitmap>& picture) = 0;
    // A policy may have turned uploads off: the menu's upload item shows greyed.
    virtual bool UploadAllowed() const = 0;

protected:
    ~PinOwner() = default;
};

// A picture pinned to the screen: a topmost window without caption or taskbar button that shows the picture 1:1 at
// first, inside a one-pixel accent frame. It shows without taking the focus; a drag anywhere moves it, the wheel
// zooms it around the pointer (Ctrl+wheel: its opacity), a double-click or Esc closes it, Ctrl+C copies it, and its
// menu offers the rest. It keeps its size in physical pixels on a monitor of another DPI, and moves onto a monitor
// when its own goes away. It holds its picture and one memory DC, nothing of the desktop it came from.
class PinWindow : public Window {
public:
    // The picture's top-left pixel at `pictureAt` on the screen.
    PinWindow(std::shared_ptr<Bitmap> picture, Point pictureAt, PinOwner& owner);
    ~PinWindow() override;

    int Zoom() const { return zoom_; }
    int Opacity() const { return opacity_; }
    // The window's class, for finding pins.
    static const wchar_t* const kClassName;
    // Pins' menus open now, on the stack of the GUI thread: the end of the program waits for them.
    static int MenusOpen();
    // Closes an open menu of a pin, as a click elsewhere does.
    static void EndMenus();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnButtonDown(POINT screen);
    void OnMouseMove(POINT screen);
    // Where the mouse message being handled happened, in screen pixels.
    static POINT MessageScreenPoint();
    void OnButtonUp();
    void OnWheel(int delta, bool ctrl, POINT screen);
    bool OnKeyDown(WPARAM key);
    void OnContextMenu(POINT screen);
    void OnCommand(int command);
    void OnDisplayChange();
    void ZoomTo(int zoom, POINT around);
    void SetOpacity(int opacity);
    void Copy();
    void Close();
    PixelRect Bounds() const;

    std::shared_ptr<Bitmap> picture_;
    std::unique_ptr<BitmapDc> pictureDc_;
    PinOwner& owner_;
    int zoom_ = 100;
    int opacity_ = 100;
    WheelNotches wheel_;
    bool dragging_ = false;
    POINT dragFrom_{};
    PixelRect dragWindow_{};
};
