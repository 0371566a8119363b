// The rule for controls with a caption: the layout's width is the least, the measured text with the control's
// margins wins when it needs more, and the controls after a grown one move right.
#include <gtest/gtest.h>

#include <vector>

#include "platform/FitLayout.h"

namespace {
TEST(FitLayout, ControlIsItsLayoutWidthOrWhatItsTextNeeds) {
    struct Case {
        int layout, text, margins, width;
    } cases[] = {
        {216, 190, 16, 216}, // fits: the layout's width stays
        {216, 200, 16, 216}, // exactly fits with its margins
        {216, 201, 16, 217}, // one pixel more text, one pixel wider
        {90, 150, 24, 174},  // at a larger scale the font runs wider than the layout scaled
        {0, 40, 0, 40},      // a label with no width of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit::ControlWidth(c.layout, c.text, c.margins), c.width) << c.layout << " " << c.text;
}

// The result window's buttons at 96 DPI: 170, 216 and 170 from 8, 6 apart, ending at 576 (client 584 with the
// right margin); when the copy button's caption needs 230, it and the button after it move on.
TEST(FitLayout, RowPlacesControlsSideBySideAndPushesTheRestRight) {
    const fit::Row fits = fit::PlaceRow(8, 6, {{170, 120, 16}, {216, 180, 16}, {170, 140, 16}});
    EXPECT_EQ(fits.lefts, (std::vector<int>{8, 184, 406}));
    EXPECT_EQ(fits.widths, (std::vector<int>{170, 216, 170}));
    EXPECT_EQ(fits.right, 576);

    const fit::Row grown = fit::PlaceRow(8, 6, {{170, 120, 16}, {216, 230, 16}, {170, 140, 16}});
    EXPECT_EQ(grown.lefts, (std::vector<int>{8, 184, 436}));
    EXPECT_EQ(grown.widths, (std::vector<int>{170, 246, 170}));
    EXPECT_EQ(grown.right, 606);

    EXPECT_EQ(fit::PlaceRow(8, 6, {}).right, 8);
}

// A text cut to a width keeps the letters that fit together with the ellipsis after them.
TEST(FitLayout, TextTooWideKeepsTheLettersThatFitBeforeTheEllipsis) {
    const std::vector<int> extents{10, 20, 30, 40, 50}; // five letters, 10 pixels each
    struct Case {
        int width, ellipsis;
        size_t kept;
    } cases[] = {
        {50, 8, 5}, // fits exactly: nothing is cut
        {49, 8, 4}, // one pixel short: 40 + 8 fits
        {47, 8, 3}, // 40 + 8 does not
        {18, 8, 1}, {17, 8, 0}, {0, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit::LettersBeforeEllipsis(extents, c.width, c.ellipsis), c.kept) << c.width;
    EXPECT_EQ(fit::LettersBeforeEllipsis({}, 0, 8), 0u);
}
} // namespace
