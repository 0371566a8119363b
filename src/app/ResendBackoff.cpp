#include "app/ResendBackoff.h"

unsigned ResendBackoff::NextWaitMs() {
    const unsigned wait = nextMs_;
    nextMs_ = nextMs_ >= kLongestMs / 2 ? kLongestMs : nextMs_ * 2;
    return wait;
}
