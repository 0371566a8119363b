#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// A file type the save dialog offers: its name ("PNG (*.png)") and its pattern ("*.png").
struct SaveFileType {
    std::wstring name;
    std::wstring pattern;
};
struct SaveFileChoice {
    std::wstring path;
    int type = 0; // index into the types offered
};

// The system's save dialog with these types, `type` chosen and `name` proposed; the extension of the chosen type is
// added to a name typed without one. Nothing when the user cancelled.
std::optional<SaveFileChoice> PickSaveFile(HWND owner, const std::vector<SaveFileType>& types, int type,
                                           const std::wstring& name);
