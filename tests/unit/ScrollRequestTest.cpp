#include <gtest/gtest.h>

#include <climits>

#include "history/ScrollRequest.h"

TEST(ScrollRequest, EachRequestMovesByItsStepFromThePosition) {
    struct Case {
        ScrollRequest request;
        int expected;
    };
    // From 500, with lines of 30, a page of 400 and the thumb at 1234.
    const Case cases[] = {
        {ScrollRequest::LineUp, 470},   {ScrollRequest::LineDown, 530}, {ScrollRequest::PageUp, 100},
        {ScrollRequest::PageDown, 900}, {ScrollRequest::Top, 0},        {ScrollRequest::Bottom, INT_MAX / 2},
        {ScrollRequest::Thumb, 1234},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrolledPosition(c.request, 500, 30, 400, 1234), c.expected) << static_cast<int>(c.request);
}
