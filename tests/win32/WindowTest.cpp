// The window base, in-process under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

#include "platform/Window.h"

namespace {
constexpr UINT kThrowMessage = WM_APP + 7;
constexpr UINT kAnswerMessage = WM_APP + 8;

class ThrowingWindow : public Window {
public:
    ThrowingWindow() { (void)Create(L"GlimmetTestThrowingWindow", L"", WS_POPUP, 0, nullptr); }
    ~ThrowingWindow() override { Destroy(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kThrowMessage)
            throw std::runtime_error("handler failed");
        if (message == kAnswerMessage)
            return 42;
        return Window::HandleMessage(message, wParam, lParam);
    }
};
} // namespace

TEST(Window, AHandlerThatThrowsGetsTheDefaultAnswerAndTheWindowCarriesOn) {
    ThrowingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    const int before = Window::HandlerExceptions();
    // DefWindowProc answers an application message with 0.
    EXPECT_EQ(SendMessageW(window.Handle(), kThrowMessage, 0, 0), 0);
    EXPECT_EQ(Window::HandlerExceptions(), before + 1);
    EXPECT_TRUE(IsWindow(window.Handle()));
    EXPECT_EQ(SendMessageW(window.Handle(), kAnswerMessage, 0, 0), 42);
    EXPECT_EQ(Window::HandlerExceptions(), before + 1);
}
