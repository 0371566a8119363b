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

// The offered type whose pattern ("*.png") the path's extension matches in any letter case; -1 for none.
int TypeNamedBy(const std::wstring& path, const std::vector<SaveFileType>& types);

// The system's save dialog with these types, `type` chosen and `name` proposed; the extension of the chosen type is
// added to a name typed without one, and a name typed with another offered type's extension takes that type.
// Nothing when the user cancelled.
std::optional<SaveFileChoice> PickSaveFile(HWND owner, const std::vector<SaveFileType>& types, int type,
                                           const std::wstring& name);
