#pragma once
#include <windows.h>

#include <functional>

#include "platform/Window.h"

// Runs a request once the popup menus of this thread are gone from the screen: their windows hidden or destroyed,
// then one settle step in which what lay beneath them repaints. A menu command arrives while its menu may still be
// on the screen, and a desktop frozen then would keep the menu, or the hole it leaves, in the picture.
class AfterMenuCloses : public Window {
public:
    AfterMenuCloses();
    ~AfterMenuCloses() override;

    // A request while one waits replaces nothing: the first runs, the second is dropped, as two presses of the
    // region-shot key within its second are.
    void Run(std::function<void()> request);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTimer(UINT_PTR id);
    void Settle();

    std::function<void()> request_;
    ULONGLONG deadline_ = 0;
};
