// The upload result window in-process under Wine: its two states, the comment hint, publishing, the editor button
// and the rule that the user sees each failure once.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestDriver.h"
#include "base/Texts.h"
#include "app/Viewer.h"

namespace {
// Watches, on a thread of its own, for a message box with the caption; reads it and presses OK. The window under
// test shows its boxes on this (the test's) thread, inside the click.
class BoxWatch {
public:
    BoxWatch(std::wstring caption, DWORD timeoutMs)
        : thread_([this, caption, timeoutMs] {
              HWND box = testdriver::FindMessageBox(caption, timeoutMs, GetCurrentProcessId());
              if (box) {
                  text_ = testdriver::MessageBoxText(box);
                  testdriver::PressButton(box, IDOK);
              }
              done_ = true;
          }) {}
    // The text of the box that was shown, if one was. Looking for the box reads the captions of this thread's
    // windows, so this thread keeps handling messages until the watch ends.
    std::optional<std::wstring> Seen() {
        testdriver::WaitFor([this] { return done_.load(); }, 60000);
        thread_.join();
        return text_;
    }

private:
    std::optional<std::wstring> text_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class Viewer : public testing::Test {
protected:
    Viewer()
        : viewer(
              nullptr,
              [this](const std::wstring& imageId, const std::wstring& text) {
                  comments.push_back(imageId + L"|" + text);
                  return commentResult;
              },
              [this](const std::wstring& imageId) {
                  edits.push_back(imageId);
                  return editResult;
              }) {}
    ~Viewer() override { testdriver::PumpMessages(50); }

    HWND Item(int id) const { return GetDlgItem(viewer.Handle(), id); }
    void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    HWND LinkLabel() const { return FindWindowExW(viewer.Handle(), nullptr, L"GlimmetLinkLabel", nullptr); }
    int ClientHeight() const {
        RECT client{};
        GetClientRect(viewer.Handle(), &client);
        return client.bottom;
    }
    int Scaled(int value) const { return MulDiv(value, static_cast<int>(GetDpiForWindow(viewer.Handle())), 96); }
    bool Expanded() const { return IsWindowVisible(Item(TViewerForm::kCommentEditId)) != FALSE; }
    void SetComment(const std::wstring& text) { SetWindowTextW(Item(TViewerForm::kCommentEditId), text.c_str()); }
    std::wstring Comment() const { return TextOf(Item(TViewerForm::kCommentEditId)); }
    // Clicks and returns the text of the box the click showed, if it showed one with the caption.
    std::optional<std::wstring> ClickWatching(int id, const std::wstring& caption, DWORD timeoutMs) {
        BoxWatch watch(caption, timeoutMs);
        Click(id);
        return watch.Seen();
    }

    RequestResult commentResult{true, false};
    RequestResult editResult{true, false};
    std::vector<std::wstring> comments;
    std::vector<std::wstring> edits;
    TViewerForm viewer;
};

TEST_F(Viewer, ShowsTheLinkCollapsedOnTopWithTheCopyButtonFocused) {
    ASSERT_NE(viewer.Handle(), nullptr);
    EXPECT_FALSE(viewer.IsShowing());
    viewer.ShowUploadResult(L"http://127.0.0.1:8765/file/abc");
    EXPECT_TRUE(viewer.IsShowing());
    EXPECT_EQ(TextOf(viewer.Handle()), UploadedLinkString);
    EXPECT_NE(GetWindowLongPtrW(viewer.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWindowLongPtrW(viewer.Handle(), GWL_STYLE) & WS_SYSMENU, 0); // no border icons
    ASSERT_NE(LinkLabel(), nullptr);
    EXPECT_EQ(TextOf(LinkLabel()), L"http://127.0.0.1:8765/file/abc");
    RECT link{};
    GetWindowRect(LinkLabel(), &link);
    MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&link), 2);
    RECT client{};
    GetClientRect(viewer.Handle(), &client);
    EXPECT_GE(client.right, Scaled(584)) << "wider only where the buttons' captions need it";
    EXPECT_LE(std::abs((link.left + link.right) - client.right), 2) << "the link is centred";
    EXPECT_EQ(ClientHeight(), Scaled(74));
    EXPECT_FALSE(Expanded());
    EXPECT_EQ(TextOf(Item(TViewerForm::kCopyLinkButtonId)), CopyLinkButtonString);
    EXPECT_EQ(TextOf(Item(TViewerForm::kAddCommentButtonId)), AddCommentString);
    EXPECT_EQ(TextOf(Item(TViewerForm::kEditImageButtonId)), EditImageString);
    EXPECT_EQ(GetFocus(), Item(TViewerForm::kCopyLinkButtonId));
}

TEST_F(Viewer, PublishWithoutTypingOrWithTheHintCollapsesWithoutARequest) {
    viewer.ShowUploadResult(L"http://h/file/abc");
    for (bool typeHint : {false, true}) {
        SCOPED_TRACE(typeHint ? "the hint typed" : "nothing typed");
        Click(TViewerForm::kAddCommentButtonId);
        EXPECT_TRUE(Expanded());
        EXPECT_EQ(ClientHeight(), Scaled(74 + 144));
        EXPECT_EQ(TextOf(Item(TViewerForm::kAddCommentButtonId)), PublishCommentString);
        EXPECT_EQ(GetFocus(), Item(TViewerForm::kCommentEditId));
        EXPECT_EQ(Comment(), L"") << "the hint goes when the box gets the focus";
        if (typeHint)
            SetComment(CommentHintString);
        Click(TViewerForm::kAddCommentButtonId);
        EXPECT_FALSE(Expanded());
        EXPECT_EQ(ClientHeight(), Scaled(74));
        EXPECT_EQ(TextOf(Item(TViewerForm::kAddCommentButtonId)), AddCommentString);
    }
    EXPECT_TRUE(comments.empty());
}

TEST_F(Viewer, HintIsPutInTheBoxAndGoesOnlyWhenTheBoxGetsTheFocus) {
    viewer.ShowUploadResult(L"http://h/file/abc");
    Click(TViewerForm::kAddCommentButtonId);
    SetFocus(Item(TViewerForm::kCopyLinkButtonId));
    SetComment(CommentHintString);
    SetFocus(Item(TViewerForm::kCommentEditId));
    EXPECT_EQ(Comment(), L"");
    SetComment(CommentHintString + L"!");
    SetFocus(Item(TViewerForm::kCopyLinkButtonId));
    SetFocus(Item(TViewerForm::kCommentEditId));
    EXPECT_EQ(Comment(), CommentHintString + L"!");
}

TEST_F(Viewer, PublishedCommentGoesWithTheLinksIdAndComesBackInTheBox) {
    viewer.ShowUploadResult(L"http://h/file/abc");
    Click(TViewerForm::kAddCommentButtonId);
    SetComment(L"Первая строка\r\n\"вторая\"");
    Click(TViewerForm::kAddCommentButtonId);
    EXPECT_EQ(comments, (std::vector<std::wstring>{L"abc|Первая строка\r\n\"вторая\""}));
    EXPECT_FALSE(Expanded());
    Click(TViewerForm::kAddCommentButtonId);
    EXPECT_EQ(Comment(), L"Первая строка\r\n\"вторая\"");

    viewer.ShowUploadResult(L"no-slash-link"); // a new link starts over: collapsed, empty, the whole link as id
    EXPECT_FALSE(Expanded());
    EXPECT_EQ(Comment(), L"");
    Click(TViewerForm::kAddCommentButtonId);
    EXPECT_EQ(Comment(), L"");
    SetComment(L"x");
    Click(TViewerForm::kAddCommentButtonId);
    EXPECT_EQ(comments.back(), L"no-slash-link|x");
}

TEST_F(Viewer, FailedPublishWarnsOnceAndKeepsTheTypedText) {
    viewer.ShowUploadResult(L"http://h/file/abc");
    struct {
        RequestResult result;
        bool box;
    } cases[] = {{{false, false}, true}, {{false, true}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box ? "the request stayed silent" : "the request has warned");
        commentResult = c.result;
        if (!Expanded())
            Click(TViewerForm::kAddCommentButtonId);
        SetComment(L"не дошло");
        const std::optional<std::wstring> seen =
            ClickWatching(TViewerForm::kAddCommentButtonId, CommentErrorCaptionString, c.box ? 5000 : 1000);
        EXPECT_EQ(seen, c.box ? std::optional<std::wstring>(CommentFailedString) : std::nullopt);
        EXPECT_TRUE(Expanded());
        EXPECT_EQ(Comment(), L"не дошло");
        EXPECT_EQ(TextOf(Item(TViewerForm::kAddCommentButtonId)), PublishCommentString);
    }
    EXPECT_EQ(comments.size(), 2u);
}

TEST_F(Viewer, EditorButtonWarnsOnlyWhenTheRequestHasNot) {
    viewer.ShowUploadResult(L"http://h/file/pic_1");
    struct {
        RequestResult result;
        bool box;
    } cases[] = {{{false, false}, true}, {{false, true}, false}, {{true, false}, false}};
    for (const auto& c : cases) {
        editResult = c.result;
        const std::optional<std::wstring> seen =
            ClickWatching(TViewerForm::kEditImageButtonId, EditErrorCaptionString, c.box ? 5000 : 1000);
        EXPECT_EQ(seen, c.box ? std::optional<std::wstring>(EditFailedString) : std::nullopt);
        EXPECT_TRUE(viewer.IsShowing()); // the window does not change
    }
    EXPECT_EQ(edits, (std::vector<std::wstring>(3, L"pic_1")));
}

TEST_F(Viewer, CopyAndLinkClickHideTheWindowAndCloseResetsIt) {
    viewer.ShowUploadResult(L"http://h/file/abc");
    ASSERT_TRUE(testdriver::SetClipboardText(L"before"));
    Click(TViewerForm::kCopyLinkButtonId);
    EXPECT_EQ(testdriver::ReadClipboardText(), L"http://h/file/abc");
    EXPECT_FALSE(viewer.IsShowing());

    viewer.ShowUploadResult(L"http://h/file/def");
    SendMessageW(LinkLabel(), WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(viewer.IsShowing());

    viewer.ShowUploadResult(L"http://h/file/ghi");
    Click(TViewerForm::kAddCommentButtonId);
    SetComment(L"unsent");
    SendMessageW(viewer.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(viewer.IsShowing());
    EXPECT_TRUE(IsWindow(viewer.Handle())) << "closing hides; the window lives as long as the program";
    EXPECT_FALSE(Expanded());
    EXPECT_EQ(Comment(), L"");
    EXPECT_EQ(TextOf(Item(TViewerForm::kAddCommentButtonId)), AddCommentString);
}
} // namespace
