#pragma once
#include <windows.h>

#include <cstddef>

#include "HookProc.h"
#include "platform/Window.h"

// True when all `size` bytes at `address` lie in one committed, readable region of this process that is no guard
// page, so that reading them cannot fault (nor disarm a guard page). Any process can send the handler window a
// record naming an address of its choosing.
bool IsReadableMemory(const void* address, std::size_t size);

// The hidden hook-handler window: HOOKPROC.DLL finds it by class "THookHandlerForm" and its title, and sends it each
// hook event as a WM_COPYDATA. A payload of exactly 16 bytes is taken as a record and handed on; anything else is
// ignored. The answer is kHookRecordWithhold when the handler keeps the event from the rest of the chain, else 0.
// Never shown; it lives on the hook's thread.
class THookHandlerForm : public Window {
public:
    using RecordHandler = bool (*)(void* handlerData, const HookEventRecord& record); // true: withhold

    THookHandlerForm(const std::wstring& title, RecordHandler handler, void* handlerData);
    ~THookHandlerForm() override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool OnCopyData(const COPYDATASTRUCT* data);

    RecordHandler handler_;
    void* handlerData_;
};
