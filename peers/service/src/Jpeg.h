#pragma once
#include <string>

#include "PictureHeader.h"

// True when the bytes are one complete JPEG: start and end markers in place and a header that libjpeg reads
// without error. Fills in the picture's size. Nothing is decoded beyond the header.
bool ProbeJpeg(const ByteSource& bytes, PictureInfo& info);
