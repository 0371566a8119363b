#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "hotkeys/HookControl.h"
#include "hotkeys/HookThread.h"
#include "hotkeys/HotKeyEdit.h"
#include "hotkeys/HotKeySet.h"
#include "hotkeys/KeyPressTracker.h"
#include "hotkeys/KeyboardHooker.h"
#include "hotkeys/ShotReadiness.h"

// Connects the keyboard hook with the main window: matches every key press against the three hotkeys and posts
// HotKeyActionMessage (wParam = the action) to the main window, runs the hotkey editor and stores what the user
// confirms. While the editor shows, key presses go into its selected row instead and no action is posted.
//
// The hook and its handler window live on a thread of their own (HookThread), which only decodes, matches and posts;
// everything else runs on the main window's thread. The hook thread reads a copy of the hotkeys and of the editor's
// capture mode that the main thread replaces under a lock held only for the copy or the match, and sees whether the
// overlay shows from its window's visibility.
class HotKeyManager : public HookControl {
public:
    // Loads the left/right setting and the combinations; creates the hooker (no window, no hook yet) and the hidden
    // editor, owned by mainWindow.
    explicit HotKeyManager(HWND mainWindow);
    ~HotKeyManager() override;
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // The region overlay: while it shows, the cancel key is ours too and never reaches the window under it. Set
    // before InitHandler.
    void SetOverlayWindow(HWND overlay) { overlayWindow = overlay; }
    // Another window of a capture in progress that takes the cancel key the same way while it shows (the scrolling
    // capture's status: Esc stops it and must not reach the window being scrolled, which a dialog takes as Cancel).
    void SetCaptureStatusWindow(HWND status) { captureStatusWindow = status; }
    // What decides whether a region-shot press is taken or goes on down the chain, and the delayed shot's countdown
    // window, which any such press calls off. Without it every press of a hotkey is taken. Set before InitHandler.
    void SetShotReadiness(ShotReadiness* readiness, HWND countdown) {
        shotReadiness = readiness;
        countdownWindow = countdown;
    }
    // Starts the hook thread and creates the hook-handler window there; Hook and Unhook fail until this has succeeded.
    [[nodiscard]] bool InitHandler();
    // InitHandler and the first Hook as one step of the hook thread: once the handler window answers a message, the
    // hook is in place or could not be installed. True when both succeeded; the window answers either way.
    [[nodiscard]] bool InitHandlerAndHook();
    // True only when this call installed a new hook. Runs on the hook thread; callable from any thread.
    bool Hook() override;
    // True when no hook remains afterwards. Runs on the hook thread; callable from any thread.
    bool Unhook() override;

    // Runs the editor modally; a second call while it shows only brings it to the front.
    void EditHotKeys();
    // Reads the three combinations from storage again (defaults for missing or empty texts).
    void LoadHotKeys();
    bool IsEditorOpen() const { return editorOpen; }
    // Ends a showing editor as a close request would: the stored combinations come back.
    void CloseEditor();

    // The hook callback, on the hook thread; clientData is the manager. True withholds the event from the rest of
    // the hook chain.
    static bool OnKeyEvent(void* clientData, const HookEventRecord& record, std::uint32_t virtualKey,
                           const KBDHK& snapshot);

    const HotKeySet& HotKeys() const { return hotKeys; }
    KeyboardHooker& Hooker() { return *hooker; }
    THotKeyEditForm& Editor() { return *editor; }

    // After the hook could not be installed again: true when the program may restart for it, and that restart is
    // counted; false once 3 restarts came within 10 minutes, and from then on GaveUp holds for this run.
    bool MayRestartForHook();
    bool GaveUp() const { return gaveUp; }

    // How often the hook thread compares the keyboard's last raw input with the hook's last event.
    static constexpr DWORD kHookAliveCheckMs = 2000;

private:
    bool StartHookThread(bool hookAtOnce);
    // On the hook thread.
    bool InstallHook();
    void OnKeyCaptured(const KBDHK& keys);
    // Hands the current combinations, the left/right flag and the capture mode to the hook thread.
    void PublishHotKeys();
    // On the hook thread: a hook the system dropped is installed again at once.
    void CheckHookAlive();

    std::unique_ptr<KeyboardHooker> hooker;
    std::unique_ptr<THotKeyEditForm> editor;
    bool editorOpen = false;
    bool handlerReady = false;
    HWND mainWindow;
    HWND editorWindow = nullptr;
    HWND overlayWindow = nullptr;
    HWND captureStatusWindow = nullptr;
    HWND countdownWindow = nullptr;
    ShotReadiness* shotReadiness = nullptr; // the main window's; read and claimed on the hook thread
    HotKeySet hotKeys; // the three combinations and the left/right flag, on the main window's thread
    bool gaveUp = false;
    bool capturing = false; // from before the editor shows until what it leaves behind is in place

    // What the hook thread matches against: copies of hotKeys and capturing, replaced under the lock.
    SRWLOCK hookHotKeysLock = SRWLOCK_INIT;
    HotKeySet hookHotKeys;
    bool hookCapturing = false;
    // The hook thread's own state.
    KeyPressTracker tracker;
    AsyncKeyState systemKeys;
    DWORD hookedAt = 0;
    DWORD lastInputChecked = 0;

    HookThread hookThread;
};
