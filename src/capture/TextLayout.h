#pragma once
// How a typed text is laid out inside the selection: where its lines break when it is wider than the room, and the
// dark edge that keeps light letters readable on light ground. The letters' widths come from the platform.
#include <string>
#include <vector>

#include "capture/DrawingShapes.h"

// The lines of `text` no wider than `room` where that can be: a line breaks after its last space that fits (the
// space itself is dropped), or inside a word that alone is wider, never before its first letter. `extents[i]` is
// the width of text[0..i]; an empty text has no lines.
std::vector<TextLine> BreakLines(const std::wstring& text, const std::vector<int>& extents, int room);
// The dark edge around letters of this colour at this pixel height: none on colours that show on white.
int TextOutlineWidth(Rgb colour, int fontHeight);
