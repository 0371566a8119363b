#include "history/HistoryItem.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/DateTime.h"
#include "base/Texts.h"
#include "history/HistoryEntryText.h"
#include "platform/Files.h"
#include "platform/Look.h"
#include "platform/Shell.h"
#include "platform/TextFit.h"
#include "platform/Unique.h"

namespace {
constexpr COLORREF kCommentColour = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kDisabledColour = RGB(0xA8, 0xA8, 0xA8);
constexpr COLORREF kSelectedBackground = RGB(0xEA, 0xF4, 0xFB);
constexpr COLORREF kHotBackground = RGB(0xF6, 0xF8, 0xFA);
constexpr COLORREF kButtonHotBackground = RGB(0xDD, 0xEC, 0xF7);
constexpr COLORREF kSeparator = RGB(0xE4, 0xE4, 0xE4);
constexpr COLORREF kDeleteColour = RGB(0xC8, 0x3C, 0x32);
// A preview file is a few kilobytes; anything far larger in the folder is not one of ours.
constexpr DWORD kLargestPreviewFile = 4 * 1024 * 1024;

std::atomic<std::uint64_t> nextSerial{1};

using look::Scale;

// The record's local time stamp (days since 30 December 1899).
SYSTEMTIME SystemTimeOf(double dateTime) {
    const CalendarTime parts = CalendarTimeOfDays(dateTime);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(parts.year);
    time.wMonth = static_cast<WORD>(parts.month);
    time.wDayOfWeek = static_cast<WORD>(parts.dayOfWeek);
    time.wDay = static_cast<WORD>(parts.day);
    time.wHour = static_cast<WORD>(parts.hour);
    time.wMinute = static_cast<WORD>(parts.minute);
    time.wSecond = static_cast<WORD>(parts.second);
    time.wMilliseconds = static_cast<WORD>(parts.millisecond);
    return time;
}

std::wstring FormatUploadTime(double dateTime) {
    const SYSTEMTIME time = SystemTimeOf(dateTime);
    wchar_t date[128] = {};
    wchar_t clock[128] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128);
    return UploadTimeLabelString + date + L" " + clock;
}

SIZE TextSize(HDC dc, HFONT font, const std::wstring& text) {
    ScopedSelect select(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Line breaks and tabs of a comment would draw as boxes on its one line.
std::wstring OneLine(std::wstring text) {
    for (wchar_t& c : text)
        if (c < L' ')
            c = L' ';
    return text;
}

void DrawText(HDC dc, HFONT font, COLORREF colour, const std::wstring& text, RECT rect, UINT flags) {
    ScopedSelect select(dc, font);
    SetTextColor(dc, colour);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                flags | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The small buttons' pictures, drawn into their square with the pen given.
void DrawGlyph(HDC dc, HistoryItemPart part, RECT box, HPEN pen) {
    ScopedSelect selectPen(dc, pen);
    ScopedSelect selectBrush(dc, GetStockObject(NULL_BRUSH));
    const int s = box.right - box.left;
    const int x = box.left;
    const int y = box.top;
    switch (part) {
    case HistoryItemPart::Delete: {
        const int inset = s / 4;
        Line(dc, x + inset, y + inset, x + s - inset, y + s - inset);
        Line(dc, x + s - inset - 1, y + inset, x + inset - 1, y + s - inset);
        break;
    }
    case HistoryItemPart::Edit: // a brush: a handle and its head
        Line(dc, x + s - 3, y + 2, x + s / 2, y + s / 2 + 1);
        Line(dc, x + s - 2, y + 3, x + s / 2 + 1, y + s / 2 + 2);
        Ellipse(dc, x + 2, y + s / 2, x + s / 2 + 2, y + s - 2);
        break;
    case HistoryItemPart::CopyLink: // two sheets
        Rectangle(dc, x + 1, y + 1, x + s * 2 / 3, y + s * 2 / 3 + 1);
        Rectangle(dc, x + s / 3, y + s / 3, x + s - 1, y + s);
        break;
    case HistoryItemPart::CommentButton: { // a speech bubble
        RoundRect(dc, x + 1, y + 1, x + s - 1, y + s * 3 / 4, s / 3, s / 3);
        Line(dc, x + s / 3, y + s * 3 / 4 - 1, x + s / 4, y + s - 1);
        Line(dc, x + s / 4, y + s - 1, x + s / 2, y + s * 3 / 4 - 1);
        break;
    }
    default:
        break;
    }
}

void DrawCheckBox(HDC dc, HTHEME theme, RECT box, bool checked, bool enabled, bool hot) {
    if (theme) {
        int state = checked ? (enabled ? (hot ? CBS_CHECKEDHOT : CBS_CHECKEDNORMAL) : CBS_CHECKEDDISABLED)
                            : (enabled ? (hot ? CBS_UNCHECKEDHOT : CBS_UNCHECKEDNORMAL) : CBS_UNCHECKEDDISABLED);
        DrawThemeBackground(theme, dc, BP_CHECKBOX, state, &box, nullptr);
        return;
    }
    UINT flags = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (checked)
        flags |= DFCS_CHECKED;
    if (!enabled)
        flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, flags);
}

RECT Offset(RECT rect, POINT by) {
    OffsetRect(&rect, by.x, by.y);
    return rect;
}
} // namespace

HistoryItemTools::HistoryItemTools(UINT dpi)
    : background_(CreateSolidBrush(look::kBackground)), selected_(CreateSolidBrush(kSelectedBackground)),
      hot_(CreateSolidBrush(kHotBackground)), buttonHot_(CreateSolidBrush(kButtonHotBackground)),
      separator_(CreatePen(PS_SOLID, 1, kSeparator)),
      accent_(CreatePen(PS_SOLID, std::max(1, Scale(1, dpi)), look::kAccent)),
      delete_(CreatePen(PS_SOLID, std::max(1, Scale(2, dpi)), kDeleteColour)),
      disabled_(CreatePen(PS_SOLID, std::max(1, Scale(1, dpi)), kDisabledColour)),
      disabledDelete_(CreatePen(PS_SOLID, std::max(1, Scale(2, dpi)), kDisabledColour)),
      theme_(OpenThemeData(nullptr, L"BUTTON")) {}

HistoryItemTools::~HistoryItemTools() = default;

HBRUSH HistoryItemTools::Background(bool selected, bool hot) const {
    return selected ? selected_.get() : hot ? hot_.get() : background_.get();
}

HPEN HistoryItemTools::GlyphPen(HistoryItemPart part, bool enabled) const {
    const bool deleting = part == HistoryItemPart::Delete;
    if (!enabled)
        return deleting ? disabledDelete_.get() : disabled_.get();
    return deleting ? delete_.get() : accent_.get();
}

struct HistoryItem::Parts {
    UINT dpi = 0;
    int width = 0;
    RECT checkBox{};
    RECT preview{};
    RECT date{};
    RECT caption{};
    RECT commentText{};
    RECT commentButton{};
    RECT link{};
    RECT copyLink{};
    RECT deleteButton{};
    RECT editButton{};
    // What shows of each text in its rectangle.
    std::wstring dateShown, captionShown, commentShown, linkShown;
};

HistoryItem::HistoryItem(PanelBarHost& owner, const std::wstring& comment, const std::wstring& previewPicturePath,
                         double uploadTime, const std::wstring& key, const std::wstring& imageId,
                         const std::wstring& link, Handler copyLink, Handler selection, Handler commentHandler,
                         Handler edit, Handler deleteHandler, int height, int width)
    : PanelBarBase(owner, height, width), link_(link), imageId_(imageId), key_(key), uploadTime_(uploadTime),
      previewPicturePath_(previewPicturePath), comment_(comment), copyLink_(std::move(copyLink)),
      selection_(std::move(selection)), commentClick_(std::move(commentHandler)), edit_(std::move(edit)),
      deleteClick_(std::move(deleteHandler)), serial_(nextSerial++) {}

HistoryItem::~HistoryItem() = default;

void HistoryItem::SetComment(const std::wstring& text) {
    comment_ = text;
    parts_.reset(); // the comment row is laid out anew
    Invalidate();
}

void HistoryItem::SetSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    Invalidate();
}

void HistoryItem::ClickDelete() {
    if (deleteClick_)
        deleteClick_(*this);
}

void HistoryItem::Click(HistoryItemPart part) {
    if (!IsEnabled())
        return;
    switch (part) {
    case HistoryItemPart::CheckBox:
        selected_ = !selected_;
        Invalidate();
        if (selection_)
            selection_(*this);
        break;
    case HistoryItemPart::Preview:
    case HistoryItemPart::Link:
        OpenWebAddress(nullptr, link_); // only an http or https address reaches the shell
        break;
    case HistoryItemPart::CopyLink:
        if (copyLink_)
            copyLink_(*this);
        break;
    case HistoryItemPart::CommentButton:
        if (commentClick_)
            commentClick_(*this);
        break;
    case HistoryItemPart::Delete:
        ClickDelete();
        break;
    case HistoryItemPart::Edit:
        if (edit_)
            edit_(*this);
        break;
    case HistoryItemPart::None:
        break;
    }
}

const std::wstring& HistoryItem::HintOf(HistoryItemPart part) {
    static const std::wstring none;
    switch (part) {
    case HistoryItemPart::CheckBox:
        return SelectItemString;
    case HistoryItemPart::Link:
        return OpenItemLinkString;
    case HistoryItemPart::CopyLink:
        return CopyItemLinkString;
    case HistoryItemPart::CommentButton:
        return EditItemCommentString;
    case HistoryItemPart::Delete:
        return DeleteItemString;
    case HistoryItemPart::Edit:
        return EditItemImageString;
    default:
        return none;
    }
}

void HistoryItem::ReleasePreview() {
    preview_.reset();
    previewLoaded_ = false;
}

void HistoryItem::LoadPreview() {
    previewLoaded_ = true;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(previewPicturePath_, kLargestPreviewFile);
    if (!bytes || bytes->empty())
        return; // no preview file: the preview stays empty
    // A file that is no JPEG leaves the preview empty, like a missing one.
    if (auto thumbnail = MakePreviewThumbnail(bytes->data(), bytes->size()))
        preview_ = std::make_unique<PreviewThumbnail>(std::move(*thumbnail));
}

const std::wstring& HistoryItem::DateText() {
    if (dateText_.empty())
        dateText_ = FormatUploadTime(uploadTime_);
    return dateText_;
}

void HistoryItem::Layout(HDC dc, const HistoryItemLook& look) {
    const RECT bounds = GetBounds();
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (parts_ && parts_->dpi == look.dpi && parts_->width == width)
        return;
    const UINT dpi = look.dpi;
    auto parts = std::make_unique<Parts>();
    parts->dpi = dpi;
    parts->width = width;
    const int margin = Scale(5, dpi);
    const int box = Scale(13, dpi);
    const int checkLeft = margin + (Scale(18, dpi) - box) / 2;
    parts->checkBox = {checkLeft, (height - box) / 2, checkLeft + box, (height - box) / 2 + box};
    const int previewLeft = Scale(18, dpi) + 2 * margin;
    parts->preview = {previewLeft, margin, previewLeft + Scale(kPreviewBoxWidth, dpi), height - margin};

    const int column = width - margin - Scale(25, dpi);
    const int button = Scale(16, dpi);
    const int buttonLeft = column + (Scale(25, dpi) - button) / 2;
    parts->deleteButton = {buttonLeft, margin + Scale(10, dpi) - Scale(4, dpi), buttonLeft + button,
                           margin + Scale(10, dpi) - Scale(4, dpi) + button};
    parts->editButton = {buttonLeft, height - margin - button, buttonLeft + button, height - margin};

    const int infoLeft = parts->preview.right + margin;
    const int infoRight = column - margin;
    const int dateHeight = TextSize(dc, look.dateFont, L"0").cy;
    parts->date = {infoLeft, Scale(7, dpi), infoRight, Scale(7, dpi) + dateHeight};

    const int stripTop = height - margin - Scale(20, dpi);
    const int linkWidth = std::min<int>(TextSize(dc, look.linkFont, link_).cx, Scale(255, dpi));
    parts->link = {infoLeft, stripTop, std::min(infoLeft + linkWidth, infoRight), stripTop + Scale(20, dpi)};
    const int small = Scale(14, dpi);
    const int copyLeft = std::min(infoLeft + Scale(265, dpi), infoRight - small);
    parts->copyLink = {copyLeft, stripTop + Scale(3, dpi), copyLeft + small, stripTop + Scale(3, dpi) + small};

    const int rowTop = parts->date.bottom;
    const int rowHeight = stripTop - rowTop;
    int x = infoLeft;
    if (!comment_.empty()) {
        const int captionWidth = TextSize(dc, look.captionFont, CommentLabelString).cx;
        parts->caption = {x, rowTop, std::min(x + captionWidth, infoRight), rowTop + rowHeight};
        x = parts->caption.right + 1;
    }
    const std::wstring shown = comment_.empty() ? NoCommentString : OneLine(ShortenComment(comment_));
    const int textWidth = TextSize(dc, look.commentFont, shown).cx;
    const int commentButtonLeft = std::min(x + textWidth + Scale(4, dpi), infoRight - small);
    parts->commentText = {x, rowTop, std::max(x, commentButtonLeft - Scale(4, dpi)), rowTop + rowHeight};
    parts->commentButton = {commentButtonLeft, rowTop + (rowHeight - small) / 2, commentButtonLeft + small,
                            rowTop + (rowHeight - small) / 2 + small};
    auto fitted = [dc](HFONT font, const std::wstring& text, const RECT& rect) {
        ScopedSelect select(dc, font);
        return FitWithEllipsis(dc, text, rect.right - rect.left);
    };
    parts->dateShown = fitted(look.dateFont, DateText(), parts->date);
    if (!comment_.empty())
        parts->captionShown = fitted(look.captionFont, CommentLabelString, parts->caption);
    parts->commentShown = fitted(look.commentFont, shown, parts->commentText);
    parts->linkShown = fitted(look.linkFont, link_, parts->link);
    parts_ = std::move(parts);
}

void HistoryItem::Paint(HDC dc, POINT origin, const HistoryItemLook& look) {
    Layout(dc, look);
    const RECT bounds = GetBounds();
    const RECT area{origin.x, origin.y, origin.x + bounds.right - bounds.left, origin.y + bounds.bottom - bounds.top};
    const bool enabled = IsEnabled();
    const HistoryItemTools& tools = *look.tools;
    FillRect(dc, &area, tools.Background(selected_, look.hotEntry));
    {
        ScopedSelect select(dc, tools.Separator());
        Line(dc, area.left, area.bottom - 1, area.right, area.bottom - 1);
    }
    SetBkMode(dc, TRANSPARENT);

    DrawCheckBox(dc, tools.ButtonTheme(), Offset(parts_->checkBox, origin), selected_, enabled,
                 look.hot == HistoryItemPart::CheckBox);

    if (!previewLoaded_)
        LoadPreview();
    if (preview_) {
        const RECT box = Offset(parts_->preview, origin);
        const int width = Scale(preview_->width, look.dpi);
        const int height = Scale(preview_->height, look.dpi);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = preview_->width;
        info.bmiHeader.biHeight = -preview_->height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, box.left + (box.right - box.left - width) / 2, box.top + (box.bottom - box.top - height) / 2,
                      width, height, 0, 0, preview_->width, preview_->height, preview_->bgra.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }

    const COLORREF text = enabled ? look::kText : kDisabledColour;
    DrawText(dc, look.dateFont, text, parts_->dateShown, Offset(parts_->date, origin), DT_LEFT);
    if (!comment_.empty())
        DrawText(dc, look.captionFont, text, parts_->captionShown, Offset(parts_->caption, origin), DT_LEFT);
    DrawText(dc, look.commentFont, enabled ? kCommentColour : kDisabledColour, parts_->commentShown,
             Offset(parts_->commentText, origin), DT_LEFT);
    const COLORREF linkColour = !enabled                            ? kDisabledColour
                                : look.hot == HistoryItemPart::Link ? look::kAccentHover
                                                                    : look::kAccent;
    DrawText(dc, look.linkFont, linkColour, parts_->linkShown, Offset(parts_->link, origin), DT_LEFT);

    const std::pair<HistoryItemPart, RECT> buttons[] = {
        {HistoryItemPart::CommentButton, parts_->commentButton},
        {HistoryItemPart::CopyLink, parts_->copyLink},
        {HistoryItemPart::Delete, parts_->deleteButton},
        {HistoryItemPart::Edit, parts_->editButton},
    };
    for (const auto& [part, rect] : buttons) {
        RECT box = Offset(rect, origin);
        if (enabled && (look.hot == part || look.pressed == part)) {
            RECT back = box;
            InflateRect(&back, Scale(2, look.dpi), Scale(2, look.dpi));
            FillRect(dc, &back, tools.ButtonHotBackground());
        }
        DrawGlyph(dc, part, box, tools.GlyphPen(part, enabled));
    }
}

std::vector<PaintedText> HistoryItem::PaintedTexts(const HistoryItemLook& look) const {
    std::vector<PaintedText> texts;
    if (!parts_)
        return texts;
    const std::wstring comment = comment_.empty() ? NoCommentString : OneLine(ShortenComment(comment_));
    texts.push_back({dateText_, parts_->dateShown, parts_->date, look.dateFont});
    if (!comment_.empty())
        texts.push_back({CommentLabelString, parts_->captionShown, parts_->caption, look.captionFont});
    texts.push_back({comment, parts_->commentShown, parts_->commentText, look.commentFont});
    texts.push_back({link_, parts_->linkShown, parts_->link, look.linkFont});
    return texts;
}

RECT HistoryItem::PartRect(HistoryItemPart part) const {
    if (!parts_)
        return {};
    switch (part) {
    case HistoryItemPart::CheckBox:
        return parts_->checkBox;
    case HistoryItemPart::Preview:
        return preview_ ? parts_->preview : RECT{};
    case HistoryItemPart::Link:
        return parts_->link;
    case HistoryItemPart::CopyLink:
        return parts_->copyLink;
    case HistoryItemPart::CommentButton:
        return parts_->commentButton;
    case HistoryItemPart::Delete:
        return parts_->deleteButton;
    case HistoryItemPart::Edit:
        return parts_->editButton;
    case HistoryItemPart::None:
        break;
    }
    return {};
}

HistoryItemPart HistoryItem::HitTest(POINT point) const {
    if (!parts_)
        return HistoryItemPart::None;
    // The check box reacts in its whole column, the small buttons a little beyond their pictures.
    const int slack = 2;
    const HistoryItemPart parts[] = {HistoryItemPart::CheckBox, HistoryItemPart::Preview,       HistoryItemPart::Link,
                                     HistoryItemPart::CopyLink, HistoryItemPart::CommentButton, HistoryItemPart::Delete,
                                     HistoryItemPart::Edit};
    for (HistoryItemPart part : parts) {
        RECT rect = PartRect(part);
        if (part == HistoryItemPart::CheckBox)
            InflateRect(&rect, 3, 3);
        else if (part != HistoryItemPart::Preview && part != HistoryItemPart::Link)
            InflateRect(&rect, slack, slack);
        if (PtInRect(&rect, point))
            return part;
    }
    return HistoryItemPart::None;
}
