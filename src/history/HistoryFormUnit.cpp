#include "history/HistoryFormUnit.h"

#include <commctrl.h>

#include <algorithm>

#include "base/Texts.h"
#include "platform/Look.h"
#include "platform/Tooltip.h"
#include "platform/Foreground.h"

namespace {
constexpr int kClientWidth = 509;
constexpr int kClientHeight = 427;
constexpr int kMinimumHeight = 246; // of the whole window
constexpr int kBarHeight = 35;
constexpr COLORREF kBarColour = RGB(0xF3, 0xF4, 0xF6);
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

using look::Scale;

} // namespace

THistoryForm::THistoryForm(HWND owner, Actions actions)
    : actions_(std::move(actions)), barBrush_(CreateSolidBrush(kBarColour)) {
    ClassOptions options;
    options.background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!CreateForm(L"THistoryForm", HistoryCaptionString, kStyle, kExStyle, owner, options))
        return;
    selectAllCheckBox = MakeControl(L"BUTTON", L"", WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, kSelectAllId);
    selectedCountLabel =
        MakeControl(L"STATIC", L"", WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kSelectedCountId);
    deleteSelectedButton =
        MakeControl(L"BUTTON", DeleteSelectedString, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kDeleteSelectedId);
    SetHandCursorControls({selectAllCheckBox, deleteSelectedButton});
    const HistoryScrollBoxSource& source = *this;
    scrollBox = std::make_unique<HistoryScrollBox>(Handle(), source);

    TOOLINFOW tool{};
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(selectAllCheckBox);
    tool.lpszText = const_cast<wchar_t*>(SelectAllString.c_str());
    tooltip_.reset(CreateTooltip(Handle(), tool));

    ApplyDpi(WindowDpi());
    list_.UpdateSelectionInfo();
}

THistoryForm::~THistoryForm() {
    tooltip_.reset();
    scrollBox.reset();
    Destroy();
}

void THistoryForm::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    HFONT font = UiFontAt(dpi);
    for (HWND control : {selectAllCheckBox, selectedCountLabel, deleteSelectedButton})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    scrollBox->SetFonts(dpi);
    if (!placed_) {
        RECT frame{0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
        AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
        SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Layout();
}

void THistoryForm::Layout() {
    RECT client{};
    GetClientRect(Handle(), &client);
    const int width = client.right - client.left;
    const int bar = Scale(kBarHeight, dpi_);
    const int margin = Scale(5, dpi_);
    MoveWindow(selectAllCheckBox, margin, margin, Scale(18, dpi_), Scale(23, dpi_), TRUE);
    const int buttonWidth = FitWidth(deleteSelectedButton, 95, dpi_);
    const int labelLeft = margin + Scale(18, dpi_) + 2 * margin;
    MoveWindow(selectedCountLabel, labelLeft, margin, std::max(0, width - labelLeft - buttonWidth - 3 * margin),
               bar - 2 * margin, TRUE);
    MoveWindow(deleteSelectedButton, width - margin - buttonWidth, (bar - Scale(25, dpi_)) / 2, buttonWidth,
               Scale(25, dpi_), TRUE);
    MoveWindow(scrollBox->Handle(), 0, bar, width, std::max(0, static_cast<int>(client.bottom) - bar), TRUE);
}

void THistoryForm::CentreOnScreen() {
    RECT window{};
    GetWindowRect(Handle(), &window);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + std::max(0L, (work.bottom - work.top - height) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = true;
}

void THistoryForm::ShowEntries(const HistoryStorageItems& records) {
    if (!Handle())
        return;
    if (!IsShowing()) {
        filling_ = true;
        entries_.reserve(records.size());
        for (const HistoryStorageItem& record : records)
            AddEntry(record);
        filling_ = false;
        list_.UpdateSelectionInfo();
        ApplyBar();
        scrollBox->ScrollTo(0);
        scrollBox->EntriesChanged();
        if (!placed_)
            CentreOnScreen();
        ShowWindow(Handle(), SW_SHOW);
    }
    SetFocus(selectAllCheckBox);
    BringToForeground(Handle());
    BringWindowToTop(Handle());
}

void THistoryForm::AddEntry(const HistoryStorageItem& record) {
    RECT client{};
    GetClientRect(scrollBox->Handle(), &client);
    auto entry = std::make_unique<HistoryItem>(
        *scrollBox, record.Comment, record.PreviewPicturePath, record.UploadTime, record.Key, record.ImageID,
        record.URL, actions_.copyEntryLink, [this](HistoryItem& item) { EntrySelectionChanged(item); },
        actions_.commentEntry, actions_.editEntry, actions_.deleteEntry, Scale(HistoryItem::kHeight, dpi_),
        client.right);
    HistoryItem* added = entry.get();
    entries_.push_back(std::move(entry));
    list_.Add(added);
    if (!filling_)
        scrollBox->EntriesChanged();
}

void THistoryForm::RemoveEntry(HistoryItem& entry) {
    list_.Remove(&entry);
}

HistoryItem* THistoryForm::FindEntryByImageID(const std::wstring& imageId) const {
    for (const auto& entry : entries_)
        if (entry->GetImageID() == imageId)
            return entry.get();
    return nullptr;
}

HistoryItem* THistoryForm::FindEntry(std::uint64_t serial) const {
    for (const auto& entry : entries_)
        if (entry->Serial() == serial)
            return entry.get();
    return nullptr;
}

HistoryItem* THistoryForm::EntryAtRow(std::size_t row) const {
    return row < entries_.size() ? entries_[entries_.size() - 1 - row].get() : nullptr;
}

void THistoryForm::FormClose() {
    list_.Close();
}

void THistoryForm::selectAllCheckBoxClick() {
    list_.SelectAllClicked(IsSelectAllChecked());
}

void THistoryForm::deleteSelectedButtonClick() {
    list_.DeleteSelected();
}

void THistoryForm::EntrySelectionChanged(HistoryItem& entry) {
    list_.EntrySelectionChanged(&entry);
}

void THistoryForm::ShowSelectedCount(const std::wstring& text) {
    countText_ = text;
    if (!filling_)
        SetWindowTextW(selectedCountLabel, countText_.c_str());
}

void THistoryForm::EnableSelectAll(bool enabled) {
    selectAllEnabled_ = enabled;
    if (!filling_)
        EnableWindow(selectAllCheckBox, enabled);
}

void THistoryForm::EnableDeleteSelected(bool enabled) {
    deleteEnabled_ = enabled;
    if (!filling_)
        EnableWindow(deleteSelectedButton, enabled);
}

void THistoryForm::ApplyBar() {
    SetWindowTextW(selectedCountLabel, countText_.c_str());
    EnableWindow(selectAllCheckBox, selectAllEnabled_);
    EnableWindow(deleteSelectedButton, deleteEnabled_);
}

bool THistoryForm::IsSelectAllChecked() const {
    return selectAllChecked_;
}

void THistoryForm::CheckSelectAll(bool checked) {
    if (selectAllChecked_ == checked)
        return;
    selectAllChecked_ = checked;
    SendMessageW(selectAllCheckBox, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void THistoryForm::DestroyEntry(HistoryListEntry* entry) {
    scrollBox->EntryGone(static_cast<HistoryItem*>(entry));
    // Closing destroys the newest entry first, which is the last one held.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->get() == entry) {
            entries_.erase(std::next(it).base());
            break;
        }
    }
    // A closing window is hidden first; its scroll range is brought up to date when it shows again.
    if (IsShowing())
        scrollBox->EntriesChanged();
}

void THistoryForm::Hide() {
    scrollBox->HideHint();
    ShowWindow(Handle(), SW_HIDE);
}

LRESULT THistoryForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return 0;
        if (LOWORD(wParam) == kSelectAllId) {
            // The box is checked by the window itself, so that setting it from code runs no click.
            CheckSelectAll(!IsSelectAllChecked());
            selectAllCheckBoxClick();
        } else if (LOWORD(wParam) == kDeleteSelectedId) {
            deleteSelectedButtonClick();
        } else if (LOWORD(wParam) == IDCANCEL) {
            PostMessageW(Handle(), WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_PAINT:
        PaintBar();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, kBarColour);
        SetTextColor(dc, look::kText);
        return reinterpret_cast<LRESULT>(barBrush_.get());
    }
    case WM_GETMINMAXINFO: {
        // The width is fixed; the height goes down to the minimum.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT frame{0, 0, Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_)};
        AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi_);
        limits->ptMinTrackSize.x = limits->ptMaxTrackSize.x = frame.right - frame.left;
        limits->ptMinTrackSize.y = Scale(kMinimumHeight, dpi_);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The wheel goes to the focus; over the list it scrolls the list wherever the focus is.
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT box{};
        GetWindowRect(scrollBox->Handle(), &box);
        if (PtInRect(&box, at))
            scrollBox->scrollBoxMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    }
    case WM_CLOSE:
        FormClose(); // hidden, never destroyed: the window lives as long as the program
        return 0;
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}

void THistoryForm::OnDpiChanged(UINT dpi, const RECT& suggested) {
    ApplyDpi(dpi);
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void THistoryForm::PaintBar() {
    ScopedPaint paint(Handle());
    HDC dc = paint.Dc();
    RECT client{};
    GetClientRect(Handle(), &client);
    RECT bar{0, 0, client.right, Scale(kBarHeight, dpi_)};
    FillRect(dc, &bar, barBrush_.get());
    RECT line{0, bar.bottom - 1, client.right, bar.bottom};
    UniqueGdi<HBRUSH> frame(CreateSolidBrush(look::kFrame));
    FillRect(dc, &line, frame.get());
}
