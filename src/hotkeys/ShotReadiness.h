#pragma once
// Whether a press of the region-shot key is one the program acts on, decided where the press is seen: on the hook
// thread, from state the main window's thread keeps here. A press the program would ignore (within the second after
// a capture began, or while a capture is being taken or written) goes on down the hook chain as if the program had
// no such hotkey, and one it takes is never ignored later. Portable: atomics only, no allocation, no lock.
#include <atomic>

enum class RegionPress {
    Ignored, // goes on down the chain; nothing is posted
    Acts,    // withheld; the main window's own checks decide what it does (cancel, end, warn)
    Starts,  // withheld, and this press took the re-arm: the main window starts the capture without asking again
};

class ShotReadiness {
public:
    // The main window's thread. The once-a-second re-arm (`captureReady` set again).
    void Rearm() { armed_.store(true); }
    bool Armed() const { return armed_.load(); }
    // Takes the re-arm; true when it was there to take. Either thread: only one of two requests at once gets it.
    bool Disarm() { return armed_.exchange(false); }
    // A capture is on the stack: the desktop being frozen, the overlay up, the picture being written.
    void BeginCapture() { captures_.fetch_add(1); }
    void EndCapture() { captures_.fetch_sub(1); }
    void SetUploading(bool uploading) { uploading_.store(uploading); }

    // The hook thread, for one fresh press. The same order of checks as the main window's region shot: a countdown
    // is called off and a showing overlay ended by any press; during the rest of a capture, and with no re-arm
    // since the last one, a press is ignored; during an upload it is answered with a warning.
    RegionPress OnRegionPress(bool countdownShowing, bool overlayShowing) {
        if (countdownShowing)
            return RegionPress::Acts;
        if (captures_.load() > 0)
            return overlayShowing ? RegionPress::Acts : RegionPress::Ignored;
        if (!armed_.load())
            return RegionPress::Ignored;
        if (uploading_.load())
            return RegionPress::Acts;
        return Disarm() ? RegionPress::Starts : RegionPress::Ignored;
    }

private:
    std::atomic<bool> armed_{true};
    std::atomic<int> captures_{0};
    std::atomic<bool> uploading_{false};
};
