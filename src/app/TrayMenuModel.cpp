#include "app/TrayMenuModel.h"

int TrayMenuModel::ApplyDestination(int destination) {
    switch (destination) {
    case 0:
        destinationMark = 0;
        openFileVisible = false;
        openSaveFolderVisible = false;
        jpegEnabled = true;
        pngEnabled = false;
        bmpEnabled = false;
        return 0;
    case 1:
        destinationMark = 1;
        openFileVisible = true;
        openSaveFolderVisible = false;
        jpegEnabled = pngEnabled = bmpEnabled = true;
        return kNoMark;
    case 2:
        destinationMark = 2;
        openFileVisible = true;
        openSaveFolderVisible = true;
        jpegEnabled = pngEnabled = bmpEnabled = true;
        return kNoMark;
    case 3:
        destinationMark = 3;
        openFileVisible = false;
        openSaveFolderVisible = false;
        jpegEnabled = false;
        pngEnabled = false;
        bmpEnabled = true;
        return 2;
    default:
        return kNoMark;
    }
}

void TrayMenuModel::ApplyFormat(int format) {
    if (format < 0 || format > 2)
        return;
    formatMark = format;
    qualityMenuVisible = format == 0;
    compressionMenuVisible = format == 1;
}

void TrayMenuModel::MarkQuality(int n) {
    if (n == 0)
        qualityMark = 95;
    else if (n >= 5 && n <= 100 && n % 5 == 0)
        qualityMark = n;
    else
        qualityMark = kNoMark;
}

void TrayMenuModel::MarkCompression(int n) {
    if (n == -1)
        compressionMark = 7;
    else if (n >= 0 && n <= 9)
        compressionMark = n;
    else
        compressionMark = kNoMark;
}

void TrayMenuModel::SetInstantShot(bool marked) {
    instantShot = marked;
    resizeNeededEnabled = !marked;
}

int TrayMenuModel::CaptureDelayOf(int stored) {
    return stored == 5 || stored == 10 ? stored : 3;
}
