#include "hotkeys/HotKeyEdit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Texts.h"
#include "hotkeys/HotKeyLook.h"
#include "hotkeys/HotKeySet.h"
#include "platform/Foreground.h"
#include "platform/ModalLoop.h"

using look::Scale;

namespace {
constexpr int kCheckBoxId = 10;
constexpr int kApplyButtonId = 11;
// At 96 DPI: the editor is 513 wide; rows are 25 high with 1 pixel between them.
constexpr int kRowHeight = 25;
constexpr int kRowPitch = kRowHeight + 1;
constexpr int kPanelTop = 42;
constexpr int kBelowPanel = 37; // what the client height adds below the rows: check box, button, margins
constexpr int kIntroMargin = 16;
} // namespace

// The framed container of the rows.
class HotKeyPanel : public Window {
public:
    explicit HotKeyPanel(HWND parent) : background_(CreateSolidBrush(look::kBackground)) {
        ClassOptions options;
        options.background = background_.get();
        if (!Create(L"HotKeyPanel", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, options))
            return;
    }
    ~HotKeyPanel() override { Destroy(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            ScopedPaint paint(Handle());
            HDC dc = paint.Dc();
            RECT client;
            GetClientRect(Handle(), &client);
            UniqueGdi<HBRUSH> frame(CreateSolidBrush(hotkeylook::kRowFrame));
            FrameRect(dc, &client, frame.get());
            return 0;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }

private:
    UniqueGdi<HBRUSH> background_;
};

THotKeyEditForm::THotKeyEditForm(HWND owner) {
    // A tool window with a title and no border icons or system menu: it closes through "Применить" only.
    if (!CreateForm(L"THotKeyEditForm", HotKeyEditCaptionString, WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN,
                    WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, owner))
        return;
    infoLabel_ = MakeControl(L"STATIC", HotKeyEditInfoString, WS_VISIBLE | SS_CENTER | SS_NOPREFIX);
    hotKeyPanel_ = std::make_unique<HotKeyPanel>(Handle());
    careLeftOrRightKeyCheckBox_ =
        MakeControl(L"BUTTON", CareLeftOrRightString, WS_VISIBLE | BS_AUTOCHECKBOX, kCheckBoxId);
    SendMessageW(careLeftOrRightKeyCheckBox_, BM_SETCHECK, BST_CHECKED, 0);
    applyButton_ = MakeControl(L"BUTTON", ApplyButtonString, WS_VISIBLE | BS_OWNERDRAW, kApplyButtonId);
    SetHandCursorControls({careLeftOrRightKeyCheckBox_, applyButton_});
    Layout(WindowDpi());
}

THotKeyEditForm::~THotKeyEditForm() {
    rows_.clear();
    hotKeyPanel_.reset();
    Destroy();
}

void THotKeyEditForm::SetCareLeftOrRight(bool value) {
    SendMessageW(careLeftOrRightKeyCheckBox_, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    careLeftOrRightKeyCheckBoxClick();
}

bool THotKeyEditForm::IsCareLeftOrRight() const {
    return SendMessageW(careLeftOrRightKeyCheckBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void THotKeyEditForm::AddHotKeyRow(const std::wstring& caption, const KBDHK& combination) {
    auto row = std::make_unique<HotKeyItem>(hotKeyPanel_->Handle(), [this](HotKeyItem& item) { SelectRow(item); });
    row->SetCaption(caption);
    row->SetDisplayText(combination.ToText(IsCareLeftOrRight()));
    row->SetFullText(combination.ToText(true));
    HotKeyItem& added = *row;
    rows_.push_back(std::move(row));
    if (rows_.size() == 1)
        SelectRow(added);
    Layout(dpi_);
}

std::wstring THotKeyEditForm::CaptureCombination(const KBDHK& snapshot) {
    for (const auto& row : rows_) {
        if (row->IsSelected()) {
            row->SetDisplayText(snapshot.ToText(IsCareLeftOrRight()));
            row->SetFullText(snapshot.ToText(true));
            return row->GetCaption();
        }
    }
    return {};
}

void THotKeyEditForm::ClearHotKeyRows() {
    rows_.clear();
    Layout(dpi_);
}

void THotKeyEditForm::SelectRow(HotKeyItem& selected) {
    // The radio boxes sit in different rows, so the system does not keep one of them on: this does.
    for (const auto& row : rows_) {
        if (row.get() != &selected && row->IsSelected())
            row->SetSelected(false);
    }
    if (!selected.IsSelected())
        selected.SetSelected(true);
}

void THotKeyEditForm::FocusSelectedRow() {
    // Keys pressed here are combinations, not commands: keep the focus off the check box and the button, where
    // Space would toggle or press them.
    for (const auto& row : rows_) {
        if (row->IsSelected()) {
            SetFocus(row->RadioBox());
            return;
        }
    }
}

void THotKeyEditForm::careLeftOrRightKeyCheckBoxClick() {
    const bool careLeftOrRight = IsCareLeftOrRight();
    for (const auto& row : rows_) {
        KBDHK combination;
        combination.FromText(row->GetFullText());
        row->SetDisplayText(combination.ToText(careLeftOrRight));
    }
}

void THotKeyEditForm::applyButtonClick() {
    std::vector<KBDHK> combinations(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        combinations[i].FromText(rows_[i]->GetFullText());
    const int count = static_cast<int>(combinations.size());
    const std::wstring* refusal = nullptr;
    if (!HaveEveryCombinationAKey(combinations.data(), count))
        refusal = &HotKeyMissingString;
    else if (!AreCombinationsDistinct(combinations.data(), count, IsCareLeftOrRight()))
        refusal = &HotKeysNotUniqueString;
    if (!refusal) {
        modalResult_ = kConfirmed;
        return;
    }
    MessageBoxW(Handle(), refusal->c_str(), HotKeySaveErrorCaptionString.c_str(),
                MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    FocusSelectedRow();
}

int THotKeyEditForm::ShowModal() {
    if (!Handle())
        return 0;
    modalResult_ = 0;
    showing_ = true;
    Layout(GetDpiForWindow(Handle()));
    ShowWindow(Handle(), SW_SHOW);
    BringToForeground(Handle());
    FocusSelectedRow();

    (void)RunModalLoop([this] { return modalResult_ != 0; });
    ShowWindow(Handle(), SW_HIDE);
    showing_ = false;
    return modalResult_;
}

void THotKeyEditForm::BringToFront() {
    if (!Handle())
        return;
    ShowWindow(Handle(), SW_SHOW);
    BringToForeground(Handle());
}

void THotKeyEditForm::Layout(UINT dpi) {
    if (!Handle())
        return;
    if (dpi == 0)
        dpi = 96;
    if (dpi != dpi_ || !fontGiven_) {
        dpi_ = dpi;
        fontGiven_ = true;
        HFONT font = UiFontAt(dpi);
        for (HWND control : {infoLabel_, careLeftOrRightKeyCheckBox_, applyButton_})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    const int rowsBottom = rows_.empty() ? 0 : static_cast<int>(rows_.size()) * kRowPitch - 1;
    const int height = rowsBottom + kPanelTop + kBelowPanel;
    // 513 wide at 96 DPI, wider when the check box and the button need more for their captions.
    const int checkBoxWidth = FitWidth(careLeftOrRightKeyCheckBox_, 332, dpi);
    const int applyWidth = FitWidth(applyButton_, 87, dpi);
    const int width = std::max(Scale(hotkeylook::kEditorWidth, dpi),
                               Scale(5, dpi) + checkBoxWidth + Scale(8, dpi) + applyWidth + Scale(6, dpi));
    const int inner = width - Scale(10, dpi);
    // The intro keeps clear of the window's edges; where its lines need more height, everything below moves down.
    const int introWidth = width - 2 * Scale(kIntroMargin, dpi);
    const int infoHeight =
        std::max(Scale(27, dpi), static_cast<int>(TextBlock(UiFontAt(dpi), HotKeyEditInfoString, introWidth).cy));
    MoveWindow(infoLabel_, Scale(kIntroMargin, dpi), Scale(10, dpi), introWidth, infoHeight, FALSE);
    const int panelTop = std::max(Scale(kPanelTop, dpi), Scale(10 + 5, dpi) + infoHeight);
    const int below = panelTop - Scale(kPanelTop, dpi);
    // The panel's 1-pixel frame surrounds the rows.
    MoveWindow(hotKeyPanel_->Handle(), Scale(5, dpi), panelTop, inner, Scale(rowsBottom, dpi) + 2, FALSE);
    const int rowWidth = inner - 2;
    // The radio boxes take half the editor's width, or what the widest caption needs when the font runs wider.
    int split = Scale(hotkeylook::kEditorWidth / 2, dpi);
    for (const auto& row : rows_)
        split = std::max(split, row->RadioWidthNeeded(UiFontAt(dpi), dpi));
    split = std::min(split, rowWidth * 3 / 4);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->Place(1, 1 + Scale(static_cast<int>(i) * kRowPitch, dpi), rowWidth, Scale(kRowHeight, dpi), split,
                        dpi, UiFontAt(dpi));
    MoveWindow(careLeftOrRightKeyCheckBox_, Scale(5, dpi), Scale(height - 31, dpi) + below, checkBoxWidth,
               Scale(25, dpi), FALSE);
    MoveWindow(applyButton_, width - Scale(6, dpi) - applyWidth, Scale(height - 31, dpi) + below, applyWidth,
               Scale(25, dpi), FALSE);

    // Centred on its monitor, the primary one while hidden.
    RECT frame{0, 0, width, Scale(height, dpi) + below};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)), dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - frameWidth) / 2,
                 work.top + (work.bottom - work.top - frameHeight) / 2, frameWidth, frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, TRUE);
}

void THotKeyEditForm::DrawApplyButton(const DRAWITEMSTRUCT& item) {
    // Flat: the accent colour with white text, darker while pressed.
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    UniqueGdi<HBRUSH> fill(
        CreateSolidBrush((item.itemState & ODS_SELECTED) ? hotkeylook::kAccentPressed : look::kAccent));
    FillRect(dc, &area, fill.get());
    wchar_t text[64] = {};
    GetWindowTextW(item.hwndItem, text, static_cast<int>(std::size(text)));
    HGDIOBJ oldFont = SelectObject(dc, UiFontAt(dpi_));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look::kBackground);
    DrawTextW(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    // The keyboard focus shows as the dotted rectangle inside the flat face, as on the system's buttons.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        const int inset = Scale(3, dpi_);
        InflateRect(&area, -inset, -inset);
        SetTextColor(dc, look::kBackground);
        DrawFocusRect(dc, &area);
    }
}

LRESULT THotKeyEditForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kKeyCapturedMessage:
        if (onKeyCaptured_) {
            const std::uint64_t packed = std::uint64_t{static_cast<std::uint32_t>(wParam)} |
                                         std::uint64_t{static_cast<std::uint32_t>(lParam)} << 32;
            onKeyCaptured_(KBDHK::FromPackedKeys(packed));
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCheckBoxId && HIWORD(wParam) == BN_CLICKED) {
            careLeftOrRightKeyCheckBoxClick();
            FocusSelectedRow();
        } else if (LOWORD(wParam) == kApplyButtonId && HIWORD(wParam) == BN_CLICKED) {
            applyButtonClick();
        }
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->hwndItem == applyButton_) {
            DrawApplyButton(*item);
            return TRUE;
        }
        return Form::HandleMessage(message, wParam, lParam);
    }
    case WM_CTLCOLORBTN: // the check box on the form's background, as the static controls
        return Form::HandleMessage(WM_CTLCOLORSTATIC, wParam, lParam);
    case WM_CLOSE:
        // No close button; a close request from the system ends the showing without confirmation.
        if (showing_)
            modalResult_ = kClosed;
        return 0;
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}

void THotKeyEditForm::OnDpiChanged(UINT dpi, const RECT&) {
    Layout(dpi);
}
