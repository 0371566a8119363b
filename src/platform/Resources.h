#pragma once
#include <windows.h>

#include <optional>

#include "base/ImageDecoding.h"

// The program's own resources, compiled into the executable.

// An RCDATA picture (a menu image, the darkening tile) of the module (the executable when null); none when it is
// missing or does not decode.
std::optional<RgbaImage> LoadPictureResource(const wchar_t* name, HMODULE module = nullptr);
// An icon at the size asked for, which the caller destroys (UniqueIcon); null when missing.
HICON LoadIconResource(int id, int width, int height);
// An icon for a window class; the system shares and keeps it.
HICON LoadClassIconResource(int id);
// Starts a WAV resource and returns at once; nothing plays when there is no sound device.
void PlaySoundResource(const wchar_t* name);
