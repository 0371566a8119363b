#include "capture/OverlaySelection.h"

#include <algorithm>

namespace {
// Where the frame rests while the overlay shows and no selection exists: below the window.
constexpr int kHiddenGap = 10;
} // namespace

void OverlaySelection::Reset(int desktopWidth, int desktopHeight) {
    selection_.height = 0;
    selection_.width = 0;
    cursor_ = OverlayCursor::Cross;
    frame_.top = desktopHeight;
    frame_.width = desktopWidth;
    frame_.height = desktopHeight;
}

void OverlaySelection::RestBelow(int desktopHeight) {
    frame_.top = desktopHeight + kHiddenGap;
}

void OverlaySelection::Rest() {
    buttonDown_ = resizing_ = overHandle_ = snapClick_ = false;
}

std::vector<FrameBounds> OverlaySelection::Press(Point at, bool resizeNeeded) {
    std::vector<FrameBounds> repaint;
    if (resizeNeeded && overHandle_) {
        overHandle_ = false;
        resizing_ = true;
    } else {
        selection_.left = at.x; // the anchor while drawing
        selection_.top = at.y;
        repaint.push_back(frame_);
        frame_ = FrameBounds{at.x - 1, at.y - 1, 0, 0};
    }
    buttonDown_ = true;
    lastDragPoint_ = at;
    return repaint;
}

std::vector<FrameBounds> OverlaySelection::Snap(const Selection& window, Point at) {
    overHandle_ = false;
    resizing_ = false;
    selection_ = window;
    std::vector<FrameBounds> repaint = Draw(window);
    buttonDown_ = true;
    snapClick_ = true;
    lastDragPoint_ = at;
    return repaint;
}

std::vector<FrameBounds> OverlaySelection::Drag(Point at) {
    if (snapClick_)
        return {};
    return Follow(at);
}

std::vector<FrameBounds> OverlaySelection::Follow(Point at) {
    lastDragPoint_ = at;
    if (resizing_)
        return Draw(ResizeSelection(selection_, handleCode_, at.x, at.y));
    return Draw(DrawnSelection(selection_.left, selection_.top, at.x, at.y));
}

std::vector<FrameBounds> OverlaySelection::Draw(const Selection& drawn) {
    // Only the old and the new frame are repainted; the darkened copy is never rebuilt while the overlay shows.
    const FrameBounds old = frame_;
    frame_ = FramedBounds(drawn);
    return {old, frame_};
}

std::vector<FrameBounds> OverlaySelection::Release(Point at) {
    // A release where the last move was changes nothing; one elsewhere means the last move was coalesced, or
    // reported late by a busy system.
    std::vector<FrameBounds> repaint;
    if (!snapClick_ && !(lastDragPoint_ == at))
        repaint = Follow(at);
    snapClick_ = false;
    buttonDown_ = false;
    resizing_ = false;
    selection_ = SelectionOfFrame(frame_);
    panelAnchor_ = at;
    return repaint;
}

void OverlaySelection::LoseMouse() {
    if (!buttonDown_)
        return;
    snapClick_ = false;
    buttonDown_ = false;
    resizing_ = false;
    selection_ = SelectionOfFrame(frame_);
}

OverlayCursor OverlaySelection::Hover(Point at, bool toolAims) {
    HoverResult hover = HoverTest(frame_, at.x, at.y, handleCode_);
    overHandle_ = hover.overHandle;
    handleCode_ = hover.handleCode;
    if (toolAims) {
        overHandle_ = false;
        hover.cursor = OverlayCursor::Cross;
    }
    cursor_ = hover.cursor;
    return cursor_;
}

std::vector<FrameBounds> OverlaySelection::Nudge(NudgeDirection direction, bool resize, bool ctrl, int desktopWidth,
                                                 int desktopHeight) {
    // Only a finished selection moves: not while the mouse draws or resizes, nor a click without area.
    if (buttonDown_)
        return {};
    const Selection before = selection_;
    const Selection after = NudgeSelection(before, direction, resize, NudgeStep(ctrl), desktopWidth, desktopHeight);
    if (after == before)
        return {};
    const FrameBounds oldFrame = frame_;
    selection_ = after;
    frame_ = FramedBounds(after);
    Point anchor = FollowNudge(panelAnchor_, before, after);
    anchor.x = std::max(0, std::min(anchor.x, desktopWidth));
    anchor.y = std::max(0, std::min(anchor.y, desktopHeight));
    panelAnchor_ = anchor;
    return NudgeRepaintAreas(oldFrame, frame_);
}
