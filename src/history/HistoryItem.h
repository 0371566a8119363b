#pragma once
#include <windows.h>
#include <uxtheme.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryEntryList.h"
#include "history/PanelBarBase.h"
#include "history/PreviewThumbnail.h"
#include "platform/Unique.h"

// The parts of an entry that react to the pointer.
enum class HistoryItemPart { None, CheckBox, Preview, Link, CopyLink, CommentButton, Delete, Edit };

// The brushes, pens and theme every entry paints with, made by the host once for its DPI, so that a paint of the
// list makes none of its own.
class HistoryItemTools {
public:
    explicit HistoryItemTools(UINT dpi);
    ~HistoryItemTools();
    HistoryItemTools(const HistoryItemTools&) = delete;
    HistoryItemTools& operator=(const HistoryItemTools&) = delete;

    HBRUSH Background(bool selected, bool hot) const;
    HBRUSH ButtonHotBackground() const { return buttonHot_.get(); }
    HPEN Separator() const { return separator_.get(); }
    HPEN GlyphPen(HistoryItemPart part, bool enabled) const;
    // Null without visual styles: the check box is then drawn by the classic frame control.
    HTHEME ButtonTheme() const { return theme_.get(); }

private:
    UniqueGdi<HBRUSH> background_, selected_, hot_, buttonHot_;
    UniqueGdi<HPEN> separator_, accent_, delete_, disabled_, disabledDelete_;
    UniqueTheme theme_;
};

// What the host lends an entry for painting: the fonts at the host's DPI, the part under the pointer and the pressed
// one. The fonts belong to the host.
struct HistoryItemLook {
    UINT dpi = 96;
    HFONT dateFont = nullptr;
    HFONT linkFont = nullptr;
    HFONT captionFont = nullptr;
    HFONT commentFont = nullptr;
    HistoryItemPart hot = HistoryItemPart::None;
    HistoryItemPart pressed = HistoryItemPart::None;
    const HistoryItemTools* tools = nullptr;
    bool hotEntry = false; // the pointer is over the entry
};

// A text an entry paints: the whole of it, what shows of it (cut with "…" where the whole does not fit), and the
// rectangle and font it is painted in.
struct PaintedText {
    std::wstring whole;
    std::wstring shown;
    RECT rect{};
    HFONT font = nullptr;
};

// One upload in the history window: the selection check box, the preview, the date and time, the comment with its
// button, the link with its copy button, and the delete and edit buttons. It only shows and forwards: every action is
// a handler of the window's. Drawn by the window's scroll box; the preview is decoded when the entry is first
// painted, and may be released again when it is far out of view.
class HistoryItem : public PanelBarBase, public HistoryListEntry {
public:
    using Handler = std::function<void(HistoryItem& entry)>;

    // The entry's height at 96 DPI.
    static constexpr int kHeight = 72;

    HistoryItem(PanelBarHost& owner, const std::wstring& comment, const std::wstring& previewPicturePath,
                double uploadTime, const std::wstring& key, const std::wstring& imageId, const std::wstring& link,
                Handler copyLink, Handler selection, Handler commentHandler, Handler edit, Handler deleteHandler,
                int height, int width);
    ~HistoryItem() override;

    const std::wstring& GetURL() const { return link_; }
    const std::wstring& GetImageID() const { return imageId_; }
    double GetUploadTime() const { return uploadTime_; }
    // The text the comment dialog starts with: the comment that failed to publish, else the published one.
    const std::wstring& GetCommentForEditing() const { return unsentComment_.empty() ? comment_ : unsentComment_; }
    // Shows a newly published comment; the unsent one is kept.
    void SetComment(const std::wstring& text);
    void SetUnsentComment(const std::wstring& text) { unsentComment_ = text; }
    // A number of this entry's own, never given to another: an action that waited finds its entry by it, or learns
    // that the entry is gone.
    std::uint64_t Serial() const { return serial_; }

    bool IsSelected() const override { return selected_; }
    void SetSelected(bool selected) override;
    void SetEnabled(bool enabled) override { PanelBarBase::SetEnabled(enabled); }
    void ClickDelete() override;

    // Paints the entry with its top left corner at `origin` of the device context.
    void Paint(HDC dc, POINT origin, const HistoryItemLook& look);
    // The part at a point relative to the entry's top left corner, as last painted.
    HistoryItemPart HitTest(POINT point) const;
    // The part's rectangle relative to the entry, as last painted; empty for a part not shown.
    RECT PartRect(HistoryItemPart part) const;
    // The texts of the last paint (the date, the comment's caption and text, the link), in the look's fonts.
    std::vector<PaintedText> PaintedTexts(const HistoryItemLook& look) const;
    // What a click on the part does. The entry may be gone when this returns.
    void Click(HistoryItemPart part);
    static const std::wstring& HintOf(HistoryItemPart part);
    static bool IsClickable(HistoryItemPart part) { return part != HistoryItemPart::None; }

    bool HoldsPreview() const { return preview_ != nullptr; }
    // Frees the decoded preview; it is decoded again when the entry is painted next.
    void ReleasePreview();

private:
    void Layout(HDC dc, const HistoryItemLook& look);
    void LoadPreview();
    const std::wstring& DateText();

    std::wstring link_;
    std::wstring imageId_;
    std::wstring key_;
    double uploadTime_;
    std::wstring previewPicturePath_;
    std::wstring comment_;
    std::wstring unsentComment_;
    std::wstring dateText_;
    Handler copyLink_;
    Handler selection_;
    Handler commentClick_;
    Handler edit_;
    Handler deleteClick_;
    std::uint64_t serial_;
    bool selected_ = false;

    std::unique_ptr<PreviewThumbnail> preview_;
    bool previewLoaded_ = false;
    // Layout of the last paint, relative to the entry; redone when the DPI, the width or the comment changes.
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
