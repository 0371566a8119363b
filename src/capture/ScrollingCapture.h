#pragma once
#include <windows.h>

#include <memory>

#include "capture/ScrollStatusWindow.h"
#include "capture/ScrollStitcher.h"
#include "platform/Bitmap.h"

// How a scrolling capture ended.
enum class ScrollEnd {
    TheEnd,         // a step moved nothing: the content's end
    NothingMoved,   // the window does not scroll: the one grab
    Stopped,        // Esc or a click
    ContentChanged, // a grab matched nothing stitched so far
    LimitReached,   // the picture reached the height limit
    NoMemory,       // the picture could not be made
    Cancelled,      // the program is ending: nothing is stored
};

struct ScrollingOutcome {
    Bitmap picture; // empty when cancelled or out of memory
    ScrollEnd end = ScrollEnd::Cancelled;
    int grabs = 0; // the screen copies it took, the settling ones included
};

// Scrolls the window under a screen rectangle down step by step and stitches what the rectangle shows into one
// picture (ScrollStitcher.h). A step is mouse-wheel input at the rectangle's centre, or, for a window that ignores
// the wheel, line-downs to the window with a vertical scroll bar there; the rectangle is grabbed again once the
// screen stands still. The pointer is kept out of the rectangle meanwhile, and the status window beside it. A scroll
// bar of the scrolled window at the rectangle's right is left out of the grabs. This thread's messages are handled
// while it runs.
class ScrollingCapture {
public:
    ScrollingCapture();
    ~ScrollingCapture();
    ScrollingCapture(const ScrollingCapture&) = delete;
    ScrollingCapture& operator=(const ScrollingCapture&) = delete;

    ScrollingOutcome Run(const RECT& selected);
    // Esc: ends after the step under way, with what was stitched.
    void Stop() { stopRequested_ = true; }
    // Ends without a picture.
    void Cancel() { cancelRequested_ = true; }
    bool IsRunning() const { return running_; }
    HWND StatusWindow() const { return status_->Handle(); }

private:
    enum class Method { Wheel, LineDown };
    // Grabs, steps and stitches until a step moves nothing, the limit, a grab that matches nothing, or Esc.
    ScrollEnd StitchUntilTheEnd(ScrollStitcher& stitcher, const RECT& area, POINT at);
    // Grabs until two grabs 30 ms apart are the same, for at most 500 ms; empty when the program ends or memory is
    // short.
    Bitmap SettledGrab(const RECT& area);
    bool Step(POINT at, Method method, int count);
    // A new press of the left button since the capture began.
    bool Clicked();
    bool Halted() const { return stopRequested_ || cancelRequested_; }

    std::unique_ptr<ScrollStatusWindow> status_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool cancelRequested_ = false;
    bool buttonWasUp_ = false;
    int grabs_ = 0;
};
