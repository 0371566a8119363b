#pragma once
#include <windows.h>

#include "platform/TrayIcon.h"
#include "platform/Unique.h"

// The tray icon's two frames: the still one, and while an upload pass runs both in turn every 100 ms on a timer of
// the owner window. Nested passes share one animation.
class TrayAnimation {
public:
    static constexpr UINT_PTR kTimerId = 2;

    TrayAnimation(HWND window, TrayIcon& icon);
    ~TrayAnimation();
    TrayAnimation(const TrayAnimation&) = delete;
    TrayAnimation& operator=(const TrayAnimation&) = delete;

    HICON StillFrame() const { return still_.get(); }
    void Start();
    void Stop();
    // The owner's timer kTimerId.
    void OnTimer();

private:
    HWND window_;
    TrayIcon& icon_;
    UniqueIcon still_;
    UniqueIcon busy_;
    int running_ = 0;
    bool busyFrameShown_ = false;
};
