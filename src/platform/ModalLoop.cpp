#include "platform/ModalLoop.h"

ModalEnd RunModalLoop(const std::function<bool()>& done, HWND dialog, const std::function<bool(const MSG&)>& preview) {
    MSG message;
    while (!done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: leave the quit request for the main loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            return ModalEnd::Quit;
        }
        if (got < 0)
            return ModalEnd::Failed;
        if (preview && preview(message))
            continue;
        if (dialog && IsDialogMessageW(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ModalEnd::Done;
}
