#include "platform/TextDialog.h"

#include <cstdint>
#include <vector>

namespace {
HWND openDialog = nullptr;

struct DialogState {
    const std::wstring* text;
    std::wstring result;
};

// An in-memory dialog template: a header, then each item on a four-byte boundary.
class DialogTemplate {
public:
    void Header(const std::wstring& caption, short width, short height) {
        DLGTEMPLATE header{};
        header.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        header.cdit = 3;
        header.cx = width;
        header.cy = height;
        Append(&header, sizeof header);
        Word(0); // no menu
        Word(0); // the standard dialog class
        Text(caption);
        Word(8); // points
        Text(L"Tahoma");
    }
    void Item(DWORD style, short x, short y, short width, short height, WORD id, WORD classAtom,
              const std::wstring& text) {
        Align();
        DLGITEMTEMPLATE item{};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = width;
        item.cy = height;
        item.id = id;
        Append(&item, sizeof item);
        Word(0xFFFF);
        Word(classAtom);
        Text(text);
        Word(0); // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Append(const void* data, size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }
    void Word(WORD value) { Append(&value, sizeof value); }
    void Text(const std::wstring& text) { Append(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }
    void Align() {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
    }
    // DWORD elements keep the template aligned for the dialog manager.
    std::vector<std::uint8_t> bytes_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<DialogState*>(lParam);
        HWND edit = GetDlgItem(dialog, kTextDialogEditId);
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(edit, state->text->c_str());
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        openDialog = dialog;
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && state) {
            HWND edit = GetDlgItem(dialog, kTextDialogEditId);
            const int length = GetWindowTextLengthW(edit);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
            state->result = std::move(text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (openDialog == dialog)
            openDialog = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
} // namespace

std::optional<std::wstring> ShowTextDialog(HWND owner, const std::wstring& caption, const std::wstring& text,
                                           const std::wstring& okText, const std::wstring& cancelText) {
    // Dialog units: a box of about 60 characters by 8 lines above the two buttons at the right.
    DialogTemplate dialog;
    dialog.Header(caption, 280, 150);
    dialog.Item(WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 7, 7, 266, 116,
                kTextDialogEditId, kEditAtom, L"");
    dialog.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, 162, 129, 53, 14, IDOK, kButtonAtom, okText);
    dialog.Item(WS_TABSTOP | BS_PUSHBUTTON, 220, 129, 53, 14, IDCANCEL, kButtonAtom, cancelText);
    DialogState state{&text, {}};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, &DialogProcedure,
                                                   reinterpret_cast<LPARAM>(&state));
    if (result != IDOK)
        return std::nullopt;
    return state.result;
}

bool IsTextDialogOpen() {
    return openDialog != nullptr;
}

void CancelTextDialog() {
    if (openDialog)
        EndDialog(openDialog, IDCANCEL);
}
