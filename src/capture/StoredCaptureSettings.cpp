#include "capture/StoredCaptureSettings.h"

CaptureDestination DestinationOfStored(int stored) {
    return stored >= 0 && stored <= 3 ? static_cast<CaptureDestination>(stored) : CaptureDestination::Upload;
}

ImageFormat FormatOfStored(int stored) {
    return stored >= 0 && stored <= 2 ? static_cast<ImageFormat>(stored) : ImageFormat::Jpeg;
}

int PngCompressionOfStored(int stored) {
    return stored >= 0 && stored <= 9 ? stored : 7;
}
