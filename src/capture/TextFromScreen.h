#pragma once
// The overlay's text from the screen: O (or its tool bar button) on a finished selection hands the selection's
// picture, as the frozen desktop shows it without the drawing, to the capture flow for reading.
#include "base/ImageCodecs.h"
#include "capture/SelectionGeometry.h"
#include "recognition/GreyImage.h"

// O without Ctrl or Alt (Shift does not matter: the key, not the letter).
bool IsReadTextKey(unsigned virtualKey, bool ctrl, bool alt);
GreyImage SelectionForReading(const PixelView& frozen, const Selection& selection);
