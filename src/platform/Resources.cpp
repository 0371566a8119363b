#include "platform/Resources.h"

// winmm is delay-loaded: its functions are called through their loading stubs, not through import slots of their
// own. ld drops a stub that only its slot refers to, and the slot stays null (the build's import check says so).
#define _WINMM_
#include <mmsystem.h>

#include <cstdint>

std::optional<RgbaImage> LoadPictureResource(const wchar_t* name, HMODULE module) {
    if (!module)
        module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, name, MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    return DecodeImage(static_cast<const std::uint8_t*>(data), SizeofResource(module, resource));
}

HICON LoadIconResource(int id, int width, int height) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, 0));
}

HICON LoadClassIconResource(int id) {
    return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

void PlaySoundResource(const wchar_t* name) {
    PlaySoundW(name, GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}
