#include "app/Viewer.h"

#include <algorithm>

#include "base/Texts.h"
#include "platform/FitLayout.h"
#include "platform/Look.h"
#include "platform/Shell.h"
#include "platform/Utils.h"
#include "service/ServiceRequests.h"
#include "platform/Foreground.h"

namespace {
constexpr int kClientWidth = 584;
// Client heights of the two states; with the tool-window frame the window is about 106 and 250 pixels high.
constexpr int kCollapsedClientHeight = 74;
constexpr int kExpandedClientHeight = kCollapsedClientHeight + 144;
constexpr int kMargin = 8;
constexpr int kRowHeight = 25;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN; // no border icons
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

using look::Scale;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
} // namespace

TViewerForm::TViewerForm(HWND owner, CommentCallback onComment, EditCallback onEdit)
    : onComment_(std::move(onComment)), onEdit_(std::move(onEdit)) {
    if (!CreateForm(L"TViewerForm", UploadedLinkString, kStyle, kExStyle, owner))
        return;
    commentEdit = MakeControl(L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                              kCommentEditId, WS_EX_CLIENTEDGE);
    editImageButton = MakeControl(L"BUTTON", EditImageString, kButton, kEditImageButtonId);
    copyLinkToBufferButton = MakeControl(L"BUTTON", CopyLinkButtonString, kButton, kCopyLinkButtonId);
    addCommentButton = MakeControl(L"BUTTON", AddCommentString, kButton, kAddCommentButtonId);
    SetHandCursorControls({editImageButton, copyLinkToBufferButton, addCommentButton});
    Layout(WindowDpi());
}

TViewerForm::~TViewerForm() {
    pictureLink.reset();
    Destroy();
}

void TViewerForm::Layout(UINT dpi) {
    dpi_ = dpi;
    HFONT font = UiFontAt(dpi);
    linkFont.reset(look::UiFont(13, dpi, true));
    for (HWND control : {commentEdit, editImageButton, copyLinkToBufferButton, addCommentButton})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    const int clientHeight = expanded_ ? kExpandedClientHeight : kCollapsedClientHeight;
    const int buttonsTop = clientHeight - kMargin - kRowHeight;
    // The buttons follow the bottom edge, each at least as wide as its caption needs (the comment button's for both
    // of its captions); the window widens with them. The comment box takes what lies between the link and them.
    const int row = Scale(kRowHeight, dpi);
    const fit::Row buttons =
        fit::PlaceRow(Scale(kMargin, dpi), Scale(6, dpi),
                      {{FitWidth(editImageButton, 170, dpi), 0, 0},
                       {FitWidth(copyLinkToBufferButton, 216, dpi, {CopyLinkButtonString}), 0, 0},
                       {FitWidth(addCommentButton, 170, dpi, {AddCommentString, PublishCommentString}), 0, 0}});
    clientWidth_ = std::max(Scale(kClientWidth, dpi), buttons.right + Scale(kMargin, dpi));
    // Spare width beyond the right margin is shared out so that the row stays flush with both margins.
    const int spare = clientWidth_ - Scale(kMargin, dpi) - buttons.right;
    const HWND rowButtons[] = {editImageButton, copyLinkToBufferButton, addCommentButton};
    for (int i = 0; i < 3; ++i)
        MoveWindow(rowButtons[i], buttons.lefts[static_cast<size_t>(i)] + spare * i / 2, Scale(buttonsTop, dpi),
                   buttons.widths[static_cast<size_t>(i)], row, TRUE);
    const int boxTop = kMargin + kRowHeight + kMargin;
    const int boxHeight = buttonsTop - kMargin - boxTop;
    MoveWindow(commentEdit, Scale(kMargin, dpi), Scale(boxTop, dpi), clientWidth_ - 2 * Scale(kMargin, dpi),
               Scale(boxHeight > 0 ? boxHeight : 0, dpi), TRUE);
    ShowWindow(commentEdit, expanded_ ? SW_SHOW : SW_HIDE);
    PlaceLink();

    RECT frame{0, 0, clientWidth_, Scale(clientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, TRUE);
}

// The label draws its text at its right edge; sized to the text and centred in the row, the link sits centred.
void TViewerForm::PlaceLink() {
    if (!pictureLink)
        return;
    pictureLink->SetFont(linkFont.get());
    SIZE extent{};
    {
        ScopedGetDc dc(pictureLink->Handle());
        ScopedSelect select(dc.get(), linkFont.get());
        GetTextExtentPoint32W(dc.get(), link_.c_str(), static_cast<int>(link_.size()), &extent);
    }
    const int row = clientWidth_ - 2 * Scale(kMargin, dpi_);
    const int width = std::min(static_cast<int>(extent.cx) + Scale(4, dpi_), row);
    MoveWindow(pictureLink->Handle(), Scale(kMargin, dpi_) + (row - width) / 2, Scale(kMargin, dpi_), width,
               Scale(kRowHeight, dpi_), TRUE);
}

void TViewerForm::SetExpanded(bool expanded) {
    expanded_ = expanded;
    Layout(dpi_);
}

void TViewerForm::Collapse() {
    SetExpanded(false);
    SetWindowTextW(addCommentButton, AddCommentString.c_str());
    commentMode = false;
}

std::wstring TViewerForm::CommentText() const {
    const int length = GetWindowTextLengthW(commentEdit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(commentEdit, text.data(), length + 1)));
    return text;
}

std::wstring TViewerForm::ImageId() const {
    return ImageIdFromLink(link_);
}

void TViewerForm::ShowUploadResult(const std::wstring& link) {
    if (!Handle())
        return;
    publishedComment.clear();
    SetWindowTextW(commentEdit, L"");
    Collapse();
    link_ = link;
    pictureLink =
        std::make_unique<LinkLabel>(Handle(), link_, look::kAccent, look::kAccentHover, [this] { pictureLinkClick(); });
    PlaceLink();
    if (!IsWindowVisible(Handle())) {
        // Centred on the primary monitor's work area whenever it comes up.
        RECT window{};
        GetWindowRect(Handle(), &window);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        SetWindowPos(Handle(), HWND_TOPMOST, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE);
        ShowWindow(Handle(), SW_SHOW);
    }
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringToForeground(Handle());
    SetFocus(copyLinkToBufferButton);
}

void TViewerForm::pictureLinkClick() {
    ShowWindow(Handle(), SW_HIDE);
    OpenWebAddress(nullptr, link_); // only an http or https address reaches the shell
}

void TViewerForm::copyLinkToBufferButtonClick() {
    CopyLinkToClipboard(link_);
    ShowWindow(Handle(), SW_HIDE);
}

void TViewerForm::addCommentButtonClick() {
    if (!commentMode) {
        SetWindowTextW(commentEdit, publishedComment.empty() ? CommentHintString.c_str() : publishedComment.c_str());
        SetExpanded(true);
        SetWindowTextW(addCommentButton, PublishCommentString.c_str());
        commentMode = true;
        SetFocus(commentEdit);
        return;
    }
    const std::wstring text = CommentText();
    if (text.empty() || text == CommentHintString) {
        Collapse();
        return;
    }
    const std::wstring link = link_;
    RequestResult result = onComment_ ? onComment_(ImageId(), text) : RequestResult{};
    if (result.ok && link_ == link) {
        // Messages run while the request waits: a new upload may have taken the window over meanwhile.
        publishedComment = text;
        Collapse();
        return;
    }
    // The typed text stays in the box for another try.
    if (!result.ok && !result.warningShown)
        ShowServiceWarning(CommentErrorCaptionString, CommentFailedString);
}

void TViewerForm::editImageButtonClick() {
    RequestResult result = onEdit_ ? onEdit_(ImageId()) : RequestResult{};
    if (!result.ok && !result.warningShown)
        ShowServiceWarning(EditErrorCaptionString, EditFailedString);
}

void TViewerForm::commentEditEnter() {
    if (CommentText() == CommentHintString)
        SetWindowTextW(commentEdit, L"");
}

void TViewerForm::FormClose() {
    publishedComment.clear();
    SetWindowTextW(commentEdit, L"");
    Collapse();
    ShowWindow(Handle(), SW_HIDE);
}

void TViewerForm::Close() {
    FormClose();
}

LRESULT TViewerForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kCommentEditId) {
            if (HIWORD(wParam) == EN_SETFOCUS)
                commentEditEnter();
            return 0;
        }
        if (HIWORD(wParam) != BN_CLICKED)
            return 0;
        switch (LOWORD(wParam)) {
        case kCopyLinkButtonId:
            copyLinkToBufferButtonClick();
            return 0;
        case kAddCommentButtonId:
            addCommentButtonClick();
            return 0;
        case kEditImageButtonId:
            editImageButtonClick();
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        FormClose(); // hidden, never destroyed: the window lives as long as the program
        return 0;
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}

void TViewerForm::OnDpiChanged(UINT dpi, const RECT&) {
    Layout(dpi);
}
