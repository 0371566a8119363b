#pragma once
// The overlay's aiming aids: the magnifier that follows the pointer and the selection's size beside the selection.
// Told where the pointer and the selection are, they answer what to repaint, and paint themselves over the darkened
// copy and the selection; the stored picture is cut from the frozen one and never shows them.
#include <windows.h>

#include <string>
#include <vector>

#include "capture/FrozenDesktop.h"
#include "capture/SelectionGeometry.h"
#include "platform/Unique.h"

class AimingAids {
public:
    explicit AimingAids(const FrozenDesktop& frozen) : frozen_(frozen) {}

    // The overlay shows over `window`; the aids are shown only when `enabled`. The magnifier waits for the pointer to
    // move from where it rested at the show (screen coordinates).
    void Begin(HWND window, bool enabled, POINT pointerAtShow);
    // The overlay is hidden: nothing shows until the next Begin.
    void End() { active_ = false; }
    // The user aims: the pointer moved to `at` with no tool drawing. The magnifier follows it, and both aids come
    // back after a pause.
    std::vector<FrameBounds> FollowPointer(Point at);
    // Until the pointer moves again (it left the window).
    std::vector<FrameBounds> HideMagnifier();
    // The keys aim (they move the selection): the size label comes back; the magnifier, which would cover what they
    // move, goes until the pointer moves.
    std::vector<FrameBounds> AimWithKeys();
    // The button came up, or a tool draws: both aids go until the user aims again.
    std::vector<FrameBounds> Pause();
    // The selection's frame is now `frame`: the size label follows it.
    std::vector<FrameBounds> FollowSelection(const FrameBounds& frame);
    // The panels shown over the overlay (overlay coordinates); an aid that would lie under one does not show.
    std::vector<FrameBounds> KeepClearOf(std::vector<FrameBounds> covers);
    // Paints what of the aids lies in `area`; `frame` is the selection's as it is painted.
    void Paint(HDC dc, const RECT& area, const FrameBounds& frame);
    // The DPI of the monitor the magnifier was last on.
    UINT MagnifierDpi() const { return magnifierDpi_; }

private:
    HFONT AidFont(UINT dpi);
    std::vector<FrameBounds> PlaceLabel();
    std::vector<FrameBounds> PlaceMagnifierAt(Point at);
    void PaintMagnifier(HDC dc);
    void PaintSizeLabel(HDC dc, const FrameBounds& frame);

    const FrozenDesktop& frozen_;
    HWND window_ = nullptr;
    bool active_ = false;
    Point pointerAtShow_{}; // overlay coordinates
    bool pointerMoved_ = false;
    bool trackingLeave_ = false;
    bool aiming_ = true; // false from a pause until the user aims again
    std::vector<FrameBounds> covers_;
    FrameBounds frame_{};
    bool magnifierShown_ = false;
    Point magnifierPointer_{};   // the pixel in its centre
    FrameBounds magnifierBox_{}; // the view and its text below
    UINT magnifierDpi_ = 96;
    bool sizeLabelShown_ = false;
    FrameBounds sizeLabelBox_{};
    std::wstring sizeLabelText_;
    UINT sizeLabelDpi_ = 96;
    UniqueGdi<HFONT> aidFont_;
    UINT aidFontDpi_ = 0;
};
