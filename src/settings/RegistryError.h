#pragma once
#include <functional>

// The registry error reaction shared by every storage class: the error box, then the application ends at the next
// turn of its message loop. The failed operation is not aborted; it finishes with its default result.
void ReportRegistryError();

// Replaces the reaction (in-process tests count calls instead of showing the box); an empty function restores it.
void SetRegistryErrorReaction(std::function<void()> reaction);
