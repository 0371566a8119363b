#include "hotkeys/HotKeyManager.h"

#include <string>

#include "base/Messages.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "hotkeys/HookAliveCheck.h"
#include "hotkeys/HookRestartPolicy.h"
#include "hotkeys/HotKeyStorage.h"
#include "platform/Unique.h"
#include "settings/StorageLocation.h"

HotKeyManager::HotKeyManager(HWND mainWindow) : mainWindow(mainWindow) {
    hooker = std::make_unique<KeyboardHooker>(NarrowAscii(ProductNameString));
    editor = std::make_unique<THotKeyEditForm>(mainWindow);
    editorWindow = editor->Handle();
    editor->SetCaptureHandler([this](const KBDHK& keys) { OnKeyCaptured(keys); });
    HotKeyStorageBase::Initialize(ProgramKeyLocation().root, ProgramKeyLocation().path);
    hotKeys.careLeftOrRight = HotKeyStorageBase::ReadCareLeftOrRightServiceKey();
    LoadHotKeys();
}

HotKeyManager::~HotKeyManager() {
    // The hook and its window go with their thread, before anything the hook reads.
    hookThread.Stop();
}

bool HotKeyManager::InitHandler() {
    return handlerReady || StartHookThread(false);
}

bool HotKeyManager::InitHandlerAndHook() {
    if (handlerReady)
        return Hook();
    // The ready event of the thread's start orders its setUp before this read.
    return StartHookThread(true) && hooker->IsHooked();
}

bool HotKeyManager::StartHookThread(bool hookAtOnce) {
    const bool started = hookThread.Start(
        [this, hookAtOnce] {
            if (!hooker->Start(&HotKeyManager::OnKeyEvent, this))
                return false;
            if (hookAtOnce)
                (void)InstallHook(); // a failure leaves the thread running: the watchdog tries again
            return true;
        },
        [this] { hooker->Stop(); }, [this] { CheckHookAlive(); }, kHookAliveCheckMs);
    handlerReady = started;
    return started;
}

bool HotKeyManager::InstallHook() {
    if (!hooker->Hook())
        return false;
    hookedAt = GetTickCount();
    return true;
}

bool HotKeyManager::Hook() {
    return handlerReady && hookThread.Call([this] { return InstallHook(); });
}

bool HotKeyManager::Unhook() {
    return handlerReady && hookThread.Call([this] { return hooker->Unhook(); });
}

void HotKeyManager::LoadHotKeys() {
    for (int action = 0; action < kHotKeyActionCount; ++action)
        hotKeys.Load(action, HotKeyStorage::GetHotKey(action));
    PublishHotKeys();
}

void HotKeyManager::PublishHotKeys() {
    ScopedSrwLock published(hookHotKeysLock);
    hookHotKeys = hotKeys;
    hookCapturing = capturing;
}

void HotKeyManager::EditHotKeys() {
    if (editorOpen) {
        editor->BringToFront();
        return;
    }
    editorOpen = true;
    editor->SetCareLeftOrRight(hotKeys.careLeftOrRight);
    for (int action = 0; action < kHotKeyActionCount; ++action)
        editor->AddHotKeyRow(HotKeyCaption(action), hotKeys.Combination(action));
    // Key presses are combinations from now until the editor's outcome is in place: a key pressed right after the
    // editor hides must not fire what was captured and is about to be dropped.
    capturing = true;
    PublishHotKeys();
    const int result = editor->ShowModal();
    capturing = false;
    if (result == THotKeyEditForm::kConfirmed) {
        // The new distinction applies at once, not only after the next start.
        hotKeys.careLeftOrRight = editor->IsCareLeftOrRight();
        PublishHotKeys();
        HotKeyStorageBase::WriteCareLeftOrRightServiceKey(hotKeys.careLeftOrRight);
        for (int action = 0; action < kHotKeyActionCount; ++action) {
            // An action left without a key, as it is by default, stores nothing unless a key was stored before.
            const std::wstring text = hotKeys.Combination(action).ToText(true);
            if (text.empty() && HotKeyStorage::GetHotKey(action).empty())
                continue;
            HotKeyStorage::SetHotKey(action, text);
        }
    } else {
        // What was captured meanwhile is dropped; the left/right flag never changed.
        LoadHotKeys();
    }
    editor->ClearHotKeyRows();
    editorOpen = false;
}

void HotKeyManager::CloseEditor() {
    if (editorOpen)
        editor->EndModal(THotKeyEditForm::kClosed);
}

// On the main window's thread, posted by the hook thread.
void HotKeyManager::OnKeyCaptured(const KBDHK& keys) {
    // A press captured just before the editor closed arrives after it; it no longer counts.
    if (!editor->IsShowing())
        return;
    const int action = HotKeyActionOfCaption(editor->CaptureCombination(keys));
    if (action == kNoHotKeyAction)
        return;
    hotKeys.Combination(action).CopyKeys(keys);
    PublishHotKeys();
}

// Inside the hook call, for every keyboard event of the desktop, on the hook thread. Allocates nothing and does no
// I/O; the lock is held by the other side only while it copies three combinations. A match posts one message.
bool HotKeyManager::OnKeyEvent(void* clientData, const HookEventRecord& record, std::uint32_t virtualKey,
                               const KBDHK& snapshot) {
    auto* self = static_cast<HotKeyManager*>(clientData);
    const bool press = IsHotKeyPress(record.hookCode, record.message);
    const bool overlayUp = press && self->overlayWindow && IsWindowVisible(self->overlayWindow);
    // The scrolling capture's status window takes the cancel key as the overlay does; a region-shot press meanwhile
    // is one the program ignores, so it goes on down the chain.
    const bool overlayShowing =
        overlayUp || (press && self->captureStatusWindow && IsWindowVisible(self->captureStatusWindow));
    KeyEventVerdict verdict;
    {
        ScopedSrwLock reading(self->hookHotKeysLock, ScopedSrwLock::Shared);
        verdict = self->tracker.OnEvent(record.hookCode, record.message, virtualKey, snapshot, self->hookHotKeys,
                                        overlayShowing, self->hookCapturing, GetTickCount(), &self->systemKeys);
    }
    if (verdict.capture) {
        const std::uint64_t packed = snapshot.PackedKeys();
        PostMessageW(self->editorWindow, THotKeyEditForm::kKeyCapturedMessage,
                     static_cast<WPARAM>(static_cast<std::uint32_t>(packed)),
                     static_cast<LPARAM>(static_cast<std::uint32_t>(packed >> 32)));
        return verdict.withhold;
    }
    if (verdict.action == kNoHotKeyAction)
        return verdict.withhold;
    LPARAM detail = 0;
    if (verdict.action == MakeScreenShot && self->shotReadiness) {
        // Decided here, not when the main window gets to it: a press withheld is one the program acts on.
        const bool countdownShowing = self->countdownWindow && IsWindowVisible(self->countdownWindow);
        switch (self->shotReadiness->OnRegionPress(countdownShowing, overlayUp)) {
        case RegionPress::Ignored:
            self->tracker.PassOn(virtualKey);
            return false;
        case RegionPress::Starts:
            detail = RegionShotRearmTaken;
            break;
        case RegionPress::Acts:
            break;
        }
    }
    PostMessageW(self->mainWindow, HotKeyActionMessage, static_cast<WPARAM>(verdict.action), detail);
    return verdict.withhold;
}

namespace {
const wchar_t kHookRestartsValue[] = L"HookRestarts";

std::uint64_t SecondsNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) / 10'000'000u;
}
} // namespace

bool HotKeyManager::MayRestartForHook() {
    if (gaveUp)
        return false;
    const HookRestartDecision decision =
        DecideHookRestart(ParseRestartTimes(HotKeyStorageBase::ReadStringValue(kHookRestartsValue)), SecondsNow());
    HotKeyStorageBase::WriteStringValue(kHookRestartsValue, FormatRestartTimes(decision.times));
    gaveUp = !decision.restart;
    return decision.restart;
}

void HotKeyManager::CheckHookAlive() {
    // Only after the user typed: an idle keyboard, or a busy mouse, tells nothing about the hook.
    const DWORD keyboardInput = hooker->LastKeyboardInputTick();
    if (keyboardInput == 0 || keyboardInput == lastInputChecked)
        return;
    lastInputChecked = keyboardInput;
    if (!hooker->IsHooked() || !HookSeemsDropped(keyboardInput, hooker->LastEventTick(), hookedAt))
        return;
    // The input may be an event whose hook call waits for this thread, which was busy with this check when it came:
    // the calls waiting are let through first, and a live hook has seen it then.
    MSG pending;
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (!HookSeemsDropped(keyboardInput, hooker->LastEventTick(), hookedAt))
        return;
    // On this thread Unhook and Hook run directly. When this fails the main window's watchdog tries again.
    (void)ReinstallHook(*this);
}
