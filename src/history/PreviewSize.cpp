#include "history/PreviewSize.h"

PreviewSize PreviewPictureSize(int width, int height) {
    if (height < 101)
        return {width, height};
    return {width / (height / 100), 100};
}
