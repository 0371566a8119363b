#include "settings/RegistryError.h"

#include <windows.h>

#include "base/Texts.h"

namespace {
std::function<void()>& CustomReaction() {
    static std::function<void()> reaction;
    return reaction;
}

void ShowErrorAndTerminate() {
    // The program is already ending after the first box; a burst of failing reads must not stack more boxes.
    static bool shown = false;
    if (shown)
        return;
    shown = true;
    MessageBoxW(nullptr, RegistryErrorString.c_str(), RegistryErrorCaptionString.c_str(),
                MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    PostQuitMessage(0);
}
} // namespace

void ReportRegistryError() {
    if (CustomReaction())
        CustomReaction()();
    else
        ShowErrorAndTerminate();
}

void SetRegistryErrorReaction(std::function<void()> reaction) {
    CustomReaction() = std::move(reaction);
}
