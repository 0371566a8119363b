#include "platform/SaveDialog.h"

#include <shobjidl.h>

namespace {
template <class T> struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p)
            p->Release();
    }
    T** put() { return &p; }
    T* operator->() const { return p; }
};
} // namespace

int TypeNamedBy(const std::wstring& path, const std::vector<SaveFileType>& types) {
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos)
        return -1;
    const std::wstring extension = path.substr(dot);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::wstring& pattern = types[i].pattern;
        if (pattern.size() > 1 && pattern[0] == L'*' &&
            CompareStringOrdinal(pattern.c_str() + 1, -1, extension.c_str(), -1, TRUE) == CSTR_EQUAL)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<SaveFileChoice> PickSaveFile(HWND owner, const std::vector<SaveFileType>& types, int type,
                                           const std::wstring& name) {
    ComPtr<IFileSaveDialog> dialog;
    if (types.empty() || FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.put()))))
        return std::nullopt;
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const SaveFileType& t : types)
        specs.push_back(COMDLG_FILTERSPEC{t.name.c_str(), t.pattern.c_str()});
    dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    dialog->SetFileTypeIndex(static_cast<UINT>(type + 1)); // one-based
    // The chosen type's extension, which the dialog follows when the user picks another type.
    const std::wstring& pattern = types[static_cast<size_t>(type)].pattern;
    dialog->SetDefaultExtension(pattern.size() > 2 ? pattern.c_str() + 2 : L"");
    dialog->SetFileName(name.c_str());
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST);
    if (FAILED(dialog->Show(owner)))
        return std::nullopt;
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put())))
        return std::nullopt;
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path)
        return std::nullopt;
    SaveFileChoice choice;
    choice.path = path;
    CoTaskMemFree(path);
    UINT index = 0;
    if (SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index >= 1 && index <= types.size())
        choice.type = static_cast<int>(index) - 1;
    else
        choice.type = type;
    // A name typed with the extension of another offered type ("shot.png" while JPEG is chosen) is kept by the
    // dialog as typed: the file is written in the type its name says.
    const int named = TypeNamedBy(choice.path, types);
    if (named >= 0)
        choice.type = named;
    return choice;
}
