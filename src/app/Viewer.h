#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Form.h"
#include "platform/LinkLabel.h"
#include "platform/Unique.h"
#include "service/ServiceClient.h"

// The upload result window: an always-on-top tool window with the picture's link, from which the user opens or
// copies it, publishes a comment or asks for the online editor. Made hidden once; collapsed it shows the link and
// three buttons, expanded (comment mode) also the comment box.
class TViewerForm : public Form {
public:
    // Both callbacks get the image id, taken from the link; on false they also tell whether the request has already
    // shown its warning, so that the user sees it once.
    using CommentCallback = std::function<RequestResult(const std::wstring& imageId, const std::wstring& comment)>;
    using EditCallback = std::function<RequestResult(const std::wstring& imageId)>;

    // Control ids, for the tests that drive the window.
    static constexpr int kCommentEditId = 101;
    static constexpr int kEditImageButtonId = 102;
    static constexpr int kCopyLinkButtonId = 103;
    static constexpr int kAddCommentButtonId = 104;

    TViewerForm(HWND owner, CommentCallback onComment, EditCallback onEdit);
    ~TViewerForm() override;

    // Resets the window for the link (collapsed, no comment) and shows it in front, the copy button focused.
    void ShowUploadResult(const std::wstring& link);
    // As when the window is closed: the comment state is reset and the window hidden.
    void Close();

    void pictureLinkClick();
    void copyLinkToBufferButtonClick();
    void addCommentButtonClick();
    void editImageButtonClick();
    void commentEditEnter();
    void FormClose();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;

private:
    void Layout(UINT dpi);
    void PlaceLink();
    void SetExpanded(bool expanded);
    void Collapse();
    std::wstring CommentText() const;
    std::wstring ImageId() const;

    CommentCallback onComment_;
    EditCallback onEdit_;
    std::unique_ptr<LinkLabel> pictureLink;
    HWND commentEdit = nullptr;
    HWND editImageButton = nullptr;
    HWND copyLinkToBufferButton = nullptr;
    HWND addCommentButton = nullptr;
    UniqueGdi<HFONT> linkFont;
    UINT dpi_ = 96;
    int clientWidth_ = 584;

    std::wstring link_;
    bool commentMode = false;
    bool expanded_ = false;
    std::wstring publishedComment;
};
