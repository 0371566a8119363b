#pragma once
// The stored capture values as the capture uses them. A number the program does not know (written by hand, or by a
// later version) reads as the value that a missing one gives, which is also what the tray menu marks: otherwise a
// picture would go to no known folder, to a file that is never written, or fail every PNG save.
#include "capture/CaptureSettings.h"

// 0 to 3; anything else is the upload.
CaptureDestination DestinationOfStored(int stored);
// 0 to 2; anything else is JPEG.
ImageFormat FormatOfStored(int stored);
// 0 to 9; -1 (none chosen yet) and anything else is 7.
int PngCompressionOfStored(int stored);
