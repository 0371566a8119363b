#pragma once
#include <string>

struct JpegInfo {
    unsigned width = 0;
    unsigned height = 0;
    int components = 0;
};

// True when the bytes are one complete JPEG: start and end markers in place and a header that libjpeg reads
// without error. Fills in the picture's size. Nothing is decoded beyond the header.
bool ProbeJpeg(const std::string& bytes, JpegInfo& info);
