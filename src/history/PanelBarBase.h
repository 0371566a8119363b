#pragma once
#include <windows.h>

class PanelBarBase;

// The window in which windowless panels live: it places, paints and feeds them, and repaints one on request.
class PanelBarHost {
public:
    virtual void InvalidatePanel(const PanelBarBase& panel) = 0;

protected:
    ~PanelBarHost() = default;
};

// A strip drawn by its host window instead of a window of its own, so that a list of thousands costs no window
// handles. Bounds are in the host's content coordinates, in pixels; a disabled panel ignores input and draws its
// parts disabled.
class PanelBarBase {
public:
    PanelBarBase(PanelBarHost& owner, int height, int width) : owner_(owner), height_(height), width_(width) {}
    virtual ~PanelBarBase() = default;
    PanelBarBase(const PanelBarBase&) = delete;
    PanelBarBase& operator=(const PanelBarBase&) = delete;

    PanelBarHost& Owner() const { return owner_; }
    void SetPosition(int left, int top) {
        left_ = left;
        top_ = top;
    }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    RECT GetBounds() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) {
        if (enabled_ == enabled)
            return;
        enabled_ = enabled;
        Invalidate();
    }

protected:
    void Invalidate() const { owner_.InvalidatePanel(*this); }

private:
    PanelBarHost& owner_;
    int left_ = 0;
    int top_ = 0;
    int height_;
    int width_;
    bool enabled_ = true;
};
