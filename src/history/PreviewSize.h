#pragma once
// The size of an upload's preview picture. Portable.

struct PreviewSize {
    int width = 0;
    int height = 0;
};

// Pictures under 101 pixels high keep their size; higher ones get height 100 and width = width div (height div 100),
// both integer divisions: 1366 x 768 gives 195 x 100, 800 x 150 gives 800 x 100.
PreviewSize PreviewPictureSize(int width, int height);
