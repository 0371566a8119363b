#pragma once
#include <windows.h>

#include "platform/Unique.h"
#include "platform/Window.h"

// The delayed shot's countdown: a small topmost window near the notification area that shows the seconds left and
// never takes the focus (the user is setting up what to capture). When the time is up it hides, lets the screen
// settle and posts the given message, which starts the capture as its hotkey would.
class CaptureCountdown : public Window {
public:
    CaptureCountdown();
    ~CaptureCountdown() override;

    // Starts counting down `seconds`; a countdown already running goes on unchanged.
    void Start(int seconds, HWND target, UINT message, WPARAM wParam);
    // Stops a running countdown without posting anything; no effect otherwise.
    void Cancel();
    bool IsRunning() const { return running; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Tick();
    void OnPaint();
    int SecondsLeft() const;

    bool running = false;
    bool settling = false; // hidden, waiting for the screen to show what lies below
    ULONGLONG deadline = 0;
    int shownSeconds = 0;
    HWND target = nullptr;
    UINT targetMessage = 0;
    WPARAM targetWParam = 0;
    UINT dpi = 96;
    UniqueGdi<HFONT> font;
    UniqueGdi<HFONT> hintFont;
    int digitHeight = 0; // the square the digit is centred in; the hint goes under it
};
