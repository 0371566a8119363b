#pragma once
#include <windows.h>

#include <memory>

#include "hotkeys/HookControl.h"
#include "hotkeys/HotKeyEdit.h"
#include "hotkeys/HotKeySet.h"
#include "hotkeys/KeyboardHooker.h"

// Connects the keyboard hook with the main window: matches every key press against the three hotkeys and posts
// HotKeyActionMessage (wParam = the action) to the main window, runs the hotkey editor and stores what the user
// confirms. While the editor shows, key presses go into its selected row instead and no action is posted.
class HotKeyManager : public HookControl {
public:
    // Loads the left/right setting and the combinations; creates the hooker (no window, no hook yet) and the hidden
    // editor, owned by mainWindow.
    explicit HotKeyManager(HWND mainWindow);
    ~HotKeyManager() override;
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // Creates the hook-handler window; Hook and Unhook fail until this has succeeded.
    [[nodiscard]] bool InitHandler();
    // True only when this call installed a new hook.
    bool Hook() override;
    // True when no hook remains afterwards.
    bool Unhook() override;

    // Runs the editor modally; a second call while it shows only brings it to the front.
    void EditHotKeys();
    // Reads the three combinations from storage again (defaults for missing or empty texts).
    void LoadHotKeys();
    bool IsEditorOpen() const { return editorOpen; }
    // Ends a showing editor as a close request would: the stored combinations come back.
    void CloseEditor();

    // The hook callback; clientData is the manager.
    static void OnKeyEvent(void* clientData, const HookEventRecord& record, const KBDHK& snapshot);

    const HotKeySet& HotKeys() const { return hotKeys; }
    KeyboardHooker& Hooker() { return *hooker; }
    THotKeyEditForm& Editor() { return *editor; }

private:
    std::unique_ptr<KeyboardHooker> hooker;
    std::unique_ptr<THotKeyEditForm> editor;
    bool editorOpen = false;
    bool handlerReady = false;
    HWND mainWindow;
    HotKeySet hotKeys; // the three combinations and the left/right flag
};
