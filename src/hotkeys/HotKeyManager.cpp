#include "hotkeys/HotKeyManager.h"

#include <string>

#include "base/Messages.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "hotkeys/HotKeyStorage.h"
#include "settings/StorageLocation.h"

HotKeyManager::HotKeyManager(HWND mainWindow) : mainWindow(mainWindow) {
    hooker = std::make_unique<KeyboardHooker>(NarrowAscii(ProductNameString));
    editor = std::make_unique<THotKeyEditForm>(mainWindow);
    HotKeyStorageBase::Initialize(ProgramKeyLocation().root, ProgramKeyLocation().path);
    hotKeys.careLeftOrRight = HotKeyStorageBase::ReadCareLeftOrRightServiceKey();
    LoadHotKeys();
}

HotKeyManager::~HotKeyManager() = default;

bool HotKeyManager::InitHandler() {
    const bool started = hooker->Start(&HotKeyManager::OnKeyEvent, this);
    if (started)
        handlerReady = true;
    return started;
}

bool HotKeyManager::Hook() {
    return handlerReady && hooker->Hook();
}

bool HotKeyManager::Unhook() {
    return handlerReady && hooker->Unhook();
}

void HotKeyManager::LoadHotKeys() {
    for (int action = 0; action < kHotKeyActionCount; ++action)
        hotKeys.Load(action, HotKeyStorage::GetHotKey(action));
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
    if (editor->ShowModal() == THotKeyEditForm::kConfirmed) {
        // The new distinction applies at once, not only after the next start.
        hotKeys.careLeftOrRight = editor->IsCareLeftOrRight();
        HotKeyStorageBase::WriteCareLeftOrRightServiceKey(hotKeys.careLeftOrRight);
        for (int action = 0; action < kHotKeyActionCount; ++action)
            HotKeyStorage::SetHotKey(action, hotKeys.Combination(action).ToText(true));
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

// Inside the hook call, for every keyboard event of the desktop. Outside capture mode this allocates nothing,
// takes no lock and does no I/O: a match posts one message and returns.
void HotKeyManager::OnKeyEvent(void* clientData, const HookEventRecord& record, const KBDHK& snapshot) {
    auto* self = static_cast<HotKeyManager*>(clientData);
    if (!IsHotKeyPress(record.hookCode, record.message))
        return;
    if (self->editor->IsShowing()) {
        const int action = HotKeyActionOfCaption(self->editor->CaptureCombination(snapshot));
        if (action != kNoHotKeyAction)
            self->hotKeys.Combination(action).CopyKeys(snapshot);
        return;
    }
    const int action = self->hotKeys.Match(snapshot);
    if (action != kNoHotKeyAction)
        PostMessageW(self->mainWindow, HotKeyActionMessage, static_cast<WPARAM>(action), 0);
}
