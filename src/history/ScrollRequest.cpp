#include "history/ScrollRequest.h"

#include <climits>

int ScrolledPosition(ScrollRequest request, int position, int line, int page, int thumbPosition) {
    switch (request) {
    case ScrollRequest::LineUp:
        return position - line;
    case ScrollRequest::LineDown:
        return position + line;
    case ScrollRequest::PageUp:
        return position - page;
    case ScrollRequest::PageDown:
        return position + page;
    case ScrollRequest::Top:
        return 0;
    case ScrollRequest::Bottom:
        return INT_MAX / 2; // far enough past the end, and still safe to add to
    case ScrollRequest::Thumb:
        return thumbPosition;
    }
    return position;
}
