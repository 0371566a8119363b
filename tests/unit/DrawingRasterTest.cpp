// Shapes on pixels: where each kind paints, that its colour is exact, that nothing reaches outside the selection
// it was drawn in or outside the bounds the overlay repaints, and the pixelate blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "capture/DrawingRaster.h"

namespace {
// A small picture whose pixels tell where they are: red = x, green = y, blue = 7.
struct Picture {
    int width, height, originX, originY;
    std::vector<std::uint8_t> bits;
    Picture(int w, int h, int ox = 0, int oy = 0) : width(w), height(h), originX(ox), originY(oy) {
        bits.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &bits[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = 7;
                p[1] = static_cast<std::uint8_t>(oy + y);
                p[2] = static_cast<std::uint8_t>(ox + x);
            }
    }
    Canvas View() { return Canvas{bits.data(), width, height, width * 4, originX, originY}; }
    Rgb At(int x, int y) const {
        const std::uint8_t* p = &bits[(static_cast<size_t>(y - originY) * width + (x - originX)) * 4];
        return Rgb{p[2], p[1], p[0]};
    }
    static Rgb Original(int x, int y) { return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7}; }
    bool Changed(int x, int y) const { return !(At(x, y) == Original(x, y)); }
};

constexpr Rgb kRed{255, 0, 0};

Shape Make(ShapeKind kind, std::vector<Point> points, PixelRect clip, int width = 3) {
    Shape shape;
    shape.kind = kind;
    shape.colour = kRed;
    shape.width = width;
    shape.points = std::move(points);
    shape.clip = clip;
    return shape;
}

constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kWhite{255, 255, 255};

Shape Coloured(Shape shape, Rgb colour) {
    shape.colour = colour;
    return shape;
}
} // namespace

TEST(DrawingRaster, RectangleStrokeLiesInsideTheDraggedRectangleInExactlyItsColour) {
    Picture picture(40, 30);
    Canvas canvas = picture.View();
    // Dragged from (25, 20) up to (5, 4), either way round: pixels 5..25 by 4..20, a 3-pixel stroke inside.
    PaintShape(canvas, Make(ShapeKind::Rectangle, {{25, 20}, {5, 4}}, PixelRect{0, 0, 40, 30}), canvas.Area());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x <= 25 && y >= 4 && y <= 20;
            const bool hollow = x >= 8 && x <= 22 && y >= 7 && y <= 17;
            if (inside && !hollow)
                EXPECT_EQ(picture.At(x, y), kRed) << x << "," << y;
            else
                EXPECT_FALSE(picture.Changed(x, y)) << x << "," << y;
        }
}

TEST(DrawingRaster, StrokesAreTheirWidthAcrossAndExactInColour) {
    struct Case {
        const char* what;
        ShapeKind kind;
        std::vector<Point> points;
        Point probe; // a pixel in the middle of the stroke
        int across;  // how many pixels the stroke covers on the probe's column
    } cases[] = {
        {"pen, horizontal", ShapeKind::Pen, {{5, 10}, {30, 10}}, {15, 10}, 3},
        {"pen, several segments", ShapeKind::Pen, {{5, 10}, {12, 10}, {20, 10}, {30, 10}}, {16, 10}, 3},
        {"arrow shaft", ShapeKind::Arrow, {{2, 10}, {36, 10}}, {8, 10}, 3},
    };
    for (const Case& c : cases) {
        Picture picture(40, 30);
        Canvas canvas = picture.View();
        PaintShape(canvas, Make(c.kind, c.points, canvas.Area()), canvas.Area());
        int covered = 0;
        for (int y = 0; y < 30; ++y)
            if (picture.Changed(c.probe.x, y)) {
                ++covered;
                EXPECT_EQ(picture.At(c.probe.x, y), kRed) << c.what;
            }
        EXPECT_EQ(covered, c.across) << c.what;
        EXPECT_EQ(picture.At(c.probe.x, c.probe.y), kRed) << c.what;
    }
}

TEST(DrawingRaster, ArrowHeadIsWiderThanTheShaftAtTheTip) {
    Picture picture(60, 40);
    Canvas canvas = picture.View();
    PaintShape(canvas, Make(ShapeKind::Arrow, {{5, 20}, {50, 20}}, canvas.Area()), canvas.Area());
    auto coveredAt = [&](int x) {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            n += picture.Changed(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(coveredAt(20), 3);
    EXPECT_GT(coveredAt(40), 9); // 10 before the tip the head is about two thirds of its 15-pixel width
    EXPECT_TRUE(picture.Changed(50, 20));
    EXPECT_FALSE(picture.Changed(52, 20));
}

TEST(DrawingRaster, MarkerDarkensTowardsItsColourOnceWhereItsSegmentsOverlap) {
    Picture picture(40, 30);
    Canvas canvas = picture.View();
    Shape marker = Make(ShapeKind::Marker, {{5, 15}, {20, 15}, {21, 15}, {35, 15}}, canvas.Area(), 8);
    marker.colour = Rgb{255, 255, 0};
    PaintShape(canvas, marker, canvas.Area());
    // Yellow keeps red and green where they are lower and takes blue to 0; where segments join, the same.
    for (int x : {10, 20, 21, 30})
        EXPECT_EQ(picture.At(x, 15), (Rgb{static_cast<std::uint8_t>(x), 15, 0})) << x;
}

// A drawing larger than its selection changes nothing outside it; and nothing outside the bounds the overlay
// repaints for it, inside or out.
TEST(DrawingRaster, EveryShapeStaysInsideItsSelectionAndItsBounds) {
    const PixelRect selection{10, 8, 30, 24};
    std::vector<Point> zigzag;
    for (int i = 0; i < 40; ++i)
        zigzag.push_back(Point{i, (i % 2) ? 0 : 31});
    Shape pixelate = Make(ShapeKind::Pixelate, {{2, 2}, {37, 28}}, selection, 4);
    struct Case {
        const char* what;
        Shape shape;
    } cases[] = {
        {"rectangle wider than the selection", Make(ShapeKind::Rectangle, {{2, 2}, {37, 12}}, selection)},
        {"rectangle across an edge", Make(ShapeKind::Rectangle, {{20, 12}, {39, 29}}, selection)},
        {"arrow out of the selection", Make(ShapeKind::Arrow, {{15, 15}, {39, 0}}, selection)},
        {"arrow into it from outside", Make(ShapeKind::Arrow, {{0, 0}, {20, 16}}, selection)},
        {"pen zigzag over everything", Make(ShapeKind::Pen, zigzag, selection)},
        {"marker zigzag", Make(ShapeKind::Marker, zigzag, selection, 16)},
        {"one pen dot on the edge", Make(ShapeKind::Pen, {{10, 8}}, selection)},
        {"pixelate larger than the selection", pixelate},
        {"yellow rectangle across an edge, with its dark edge",
         Coloured(Make(ShapeKind::Rectangle, {{20, 12}, {39, 29}}, selection), kYellow)},
        {"white arrow out of the selection", Coloured(Make(ShapeKind::Arrow, {{15, 15}, {39, 0}}, selection), kWhite)},
        {"yellow pen zigzag", Coloured(Make(ShapeKind::Pen, zigzag, selection), kYellow)},
        {"wide yellow pen stroke inside", Coloured(Make(ShapeKind::Pen, {{14, 12}, {26, 20}}, selection, 6), kYellow)},
    };
    for (Case& c : cases) {
        Picture picture(40, 32);
        Canvas canvas = picture.View();
        if (c.shape.kind == ShapeKind::Pixelate)
            c.shape.blocks = PixelateMeans(canvas, PixelateArea(c.shape), c.shape.width);
        PaintShape(canvas, c.shape, canvas.Area());
        const PixelRect bounds = ShapeBounds(c.shape);
        int changed = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x)
                if (picture.Changed(x, y)) {
                    ++changed;
                    EXPECT_TRUE(selection.Contains(Point{x, y})) << c.what << " at " << x << "," << y;
                    EXPECT_TRUE(bounds.Contains(Point{x, y})) << c.what << " at " << x << "," << y;
                }
        EXPECT_GT(changed, 0) << c.what;
    }
}

TEST(DrawingRaster, SegmentBoundsHoldWhatTheSegmentPaints) {
    const PixelRect all{0, 0, 40, 32};
    const Point ends[][2] = {{{3, 3}, {30, 25}}, {{30, 3}, {3, 25}}, {{20, 16}, {20, 16}}, {{0, 31}, {39, 31}}};
    for (int width : {1, 3, 16})
        for (const auto& end : ends) {
            Picture picture(40, 32);
            Canvas canvas = picture.View();
            const Shape pen = Make(ShapeKind::Pen, {end[0], end[1]}, all, width);
            PaintSegment(canvas, pen, end[0], end[1], all);
            const PixelRect bounds = SegmentBounds(end[0], end[1], width, all);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 40; ++x) {
                    if (picture.Changed(x, y)) {
                        EXPECT_TRUE(bounds.Contains(Point{x, y})) << width << " at " << x << "," << y;
                    }
                }
        }
}

TEST(DrawingRaster, PixelateMeansEachBlockWithPartialBlocksAtTheEdges) {
    // Red is x and green is y: a block's mean is the middle of its columns and rows, rounded half up.
    struct Case {
        const char* what;
        PixelRect area;
        int block;
        int columns, rows;
        Rgb first, last;
    } cases[] = {
        {"whole blocks", PixelRect{0, 0, 24, 12}, 12, 2, 1, Rgb{6, 6, 7}, Rgb{18, 6, 7}}, // 5.5, 17.5
        {"partial last column and row", PixelRect{0, 0, 30, 20}, 12, 3, 2, Rgb{6, 6, 7}, Rgb{27, 16, 7}},
        {"from an odd corner", PixelRect{5, 3, 20, 16}, 12, 2, 2, Rgb{11, 9, 7}, Rgb{18, 15, 7}}, // 10.5, 8.5
        {"one pixel", PixelRect{7, 9, 8, 10}, 12, 1, 1, Rgb{7, 9, 7}, Rgb{7, 9, 7}},
        {"area beyond the canvas is cut to it", PixelRect{30, 20, 60, 50}, 12, 1, 1, Rgb{35, 25, 7}, Rgb{35, 25, 7}},
    };
    for (const Case& c : cases) {
        Picture picture(40, 30);
        const std::vector<Rgb> means = PixelateMeans(picture.View(), c.area, c.block);
        ASSERT_EQ(means.size(), static_cast<size_t>(c.columns * c.rows)) << c.what;
        EXPECT_EQ(means.front(), c.first) << c.what;
        EXPECT_EQ(means.back(), c.last) << c.what;
    }
}

TEST(DrawingRaster, PixelateFillsEachBlockOfTheClippedAreaWithItsMeanAndNothingElse) {
    // Dragged from (10,4) to (45,27), past the selection's right and bottom edges, on a canvas that starts at
    // (10,0).
    Picture picture(40, 30, 10, 0);
    Canvas canvas = picture.View();
    Shape shape = Make(ShapeKind::Pixelate, {{45, 27}, {10, 4}}, PixelRect{6, 4, 32, 24}, 12);
    const PixelRect onCanvas = PixelateArea(shape);
    ASSERT_EQ(onCanvas, (PixelRect{10, 4, 32, 24}));
    shape.blocks = PixelateMeans(canvas, onCanvas, shape.width);
    ASSERT_EQ(shape.blocks.size(), 4u);
    PaintShape(canvas, shape, canvas.Area());
    for (int y = 0; y < 30; ++y)
        for (int x = 10; x < 50; ++x) {
            if (!onCanvas.Contains(Point{x, y})) {
                EXPECT_FALSE(picture.Changed(x, y)) << x << "," << y;
                continue;
            }
            // Blocks 10..21 and 22..31 across, 4..15 and 16..23 down.
            const int left = x < 22 ? 10 : 22, right = x < 22 ? 22 : 32;
            const int top = y < 16 ? 4 : 16, bottom = y < 16 ? 16 : 24;
            const Rgb mean{static_cast<std::uint8_t>((left + right) / 2), static_cast<std::uint8_t>((top + bottom) / 2),
                           7};
            EXPECT_EQ(picture.At(x, y), mean) << x << "," << y;
        }
}

namespace {
// Whether a pixel lies on the way from the original to red, each channel between the two.
bool BetweenOriginalAndRed(const Rgb& shown, const Rgb& original) {
    auto between = [](int v, int from, int to) { return v >= std::min(from, to) && v <= std::max(from, to); };
    return between(shown.r, original.r, 255) && between(shown.g, original.g, 0) && between(shown.b, original.b, 0);
}
} // namespace

TEST(DrawingRaster, SlantedStrokesAndArrowsHaveSmoothEdgesAndTheirFullPixelsExact) {
    struct Case {
        const char* what;
        ShapeKind kind;
        std::vector<Point> points;
        int width;
    } cases[] = {
        {"pen, slanted", ShapeKind::Pen, {{5, 5}, {50, 30}}, 5},
        {"pen, steep, two segments", ShapeKind::Pen, {{10, 2}, {18, 20}, {30, 37}}, 3},
        {"arrow, slanted", ShapeKind::Arrow, {{4, 34}, {50, 6}}, 3},
    };
    for (const Case& c : cases) {
        Picture picture(60, 40);
        Canvas canvas = picture.View();
        PaintShape(canvas, Make(c.kind, c.points, canvas.Area(), c.width), canvas.Area());
        int full = 0, partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                if (!picture.Changed(x, y))
                    continue;
                const Rgb shown = picture.At(x, y);
                EXPECT_TRUE(BetweenOriginalAndRed(shown, Picture::Original(x, y))) << c.what << " " << x << "," << y;
                (shown == kRed ? full : partial) += 1;
            }
        EXPECT_GT(full, 30) << c.what;
        EXPECT_GT(partial, 20) << c.what << ": the edges are blended";
    }
    // Along the middle of a slanted stroke the pixels are exactly its colour; beside it, half a pixel out of its
    // reach, untouched.
    Picture picture(60, 40);
    Canvas canvas = picture.View();
    PaintShape(canvas, Make(ShapeKind::Pen, {{5, 5}, {45, 45}}, canvas.Area(), 5), canvas.Area());
    for (int i = 8; i < 35; ++i) {
        EXPECT_EQ(picture.At(i, i), kRed) << i;
        EXPECT_EQ(picture.At(i + 1, i), kRed) << i;   // 0.7 from the middle line, 2.5 the stroke's half width
        EXPECT_FALSE(picture.Changed(i + 5, i)) << i; // 3.5 from it
    }
}

TEST(DrawingRaster, MarkerMultipliesWhatLiesBeneathOnceSoBlackStaysBlack) {
    Picture picture(40, 30);
    std::uint8_t* black = &picture.bits[(static_cast<size_t>(15) * 40 + 20) * 4];
    black[0] = black[1] = black[2] = 0;
    Canvas canvas = picture.View();
    // Back and forth over itself: every pixel under it is still multiplied once.
    Shape marker = Make(ShapeKind::Marker, {{5, 15}, {35, 15}, {10, 15}, {30, 16}}, canvas.Area(), 8);
    marker.colour = Rgb{255, 128, 0};
    PaintShape(canvas, marker, canvas.Area());
    auto multiplied = [](int value, int by) { return static_cast<std::uint8_t>((value * by + 127) / 255); };
    for (int x : {2, 5, 10, 25, 30, 35, 38}) {
        const Rgb original = Picture::Original(x, 15);
        EXPECT_EQ(picture.At(x, 15),
                  (Rgb{multiplied(original.r, 255), multiplied(original.g, 128), multiplied(original.b, 0)}))
            << x;
    }
    EXPECT_EQ(picture.At(20, 15), (Rgb{0, 0, 0})) << "black stays black";
    EXPECT_FALSE(picture.Changed(20, 25)) << "outside the stroke";
    // Drawn as the overlay shows it while the stroke grows: where each new segment goes, what lay beneath and the
    // whole stroke so far again. The same pixels.
    Picture grown(40, 30);
    std::uint8_t* grownBlack = &grown.bits[(static_cast<size_t>(15) * 40 + 20) * 4];
    grownBlack[0] = grownBlack[1] = grownBlack[2] = 0;
    const std::vector<std::uint8_t> beneath = grown.bits;
    Canvas grownCanvas = grown.View();
    for (size_t n = 1; n <= marker.points.size(); ++n) {
        Shape part = marker;
        part.points.resize(n);
        const PixelRect region =
            SegmentBounds(part.points[n > 1 ? n - 2 : 0], part.points[n - 1], 8, grownCanvas.Area());
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x)
                for (int c = 0; c < 4; ++c) {
                    const size_t at = (static_cast<size_t>(y) * 40 + x) * 4 + c;
                    grown.bits[at] = beneath[at];
                }
        PaintShape(grownCanvas, part, region);
    }
    EXPECT_EQ(grown.bits, picture.bits);
}

// Yellow and white strokes lie on a dark edge so that they show on white; their full pixels keep their colour
// exactly. Red and the other colours that show on white have none.
TEST(DrawingRaster, LightStrokesLieOnADarkEdgeAndKeepTheirFullPixelsExact) {
    const PixelRect all{0, 0, 40, 30};
    const struct {
        const char* what;
        Shape shape;
    } shapes[] = {
        {"rectangle", Make(ShapeKind::Rectangle, {{25, 20}, {5, 4}}, all)},
        {"arrow", Make(ShapeKind::Arrow, {{2, 8}, {36, 22}}, all)},
        {"pen", Make(ShapeKind::Pen, {{5, 10}, {20, 14}, {30, 10}}, all)},
    };
    for (const auto& s : shapes)
        for (const Rgb colour : {kYellow, kWhite, kRed}) {
            SCOPED_TRACE(testing::Message()
                         << s.what << " in " << int(colour.r) << "," << int(colour.g) << "," << int(colour.b));
            Picture picture(40, 30);
            std::fill(picture.bits.begin(), picture.bits.end(), std::uint8_t{255}); // on white
            Canvas canvas = picture.View();
            PaintShape(canvas, Coloured(s.shape, colour), canvas.Area());
            int dark = 0, exact = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const Rgb p = picture.At(x, y);
                    dark += p.r < 128 && p.g < 128 && p.b < 128 ? 1 : 0;
                    exact += p == colour ? 1 : 0;
                }
            EXPECT_GT(exact, 20);
            if (colour == kRed)
                EXPECT_EQ(dark, 0);
            else
                EXPECT_GT(dark, 20);
        }
    // The rectangle's edge is one pixel on both sides of its 3-pixel stroke, which stays where it was.
    Picture picture(40, 30);
    Canvas canvas = picture.View();
    PaintShape(canvas, Coloured(shapes[0].shape, kYellow), canvas.Area());
    const Rgb row12[] = {picture.At(3, 12), picture.At(4, 12), picture.At(5, 12),
                         picture.At(7, 12), picture.At(8, 12), picture.At(9, 12)};
    EXPECT_EQ(row12[0], Picture::Original(3, 12));
    EXPECT_EQ(row12[1], kDarkEdgeColour);
    EXPECT_EQ(row12[2], kYellow);
    EXPECT_EQ(row12[3], kYellow);
    EXPECT_EQ(row12[4], kDarkEdgeColour);
    EXPECT_EQ(row12[5], Picture::Original(9, 12));
}
