// The drawing tools' state and the shapes' undo and redo.
#include <gtest/gtest.h>

#include <string>

#include "capture/DrawingHistory.h"
#include "capture/DrawingTools.h"

namespace {
Shape ShapeNumbered(int n) {
    Shape shape;
    shape.points = {Point{n, n}};
    return shape;
}

// The shapes' numbers, oldest first: "1 2 3".
std::string Numbers(const DrawingHistory& history) {
    std::string text;
    for (const Shape& shape : history.Shapes())
        text += (text.empty() ? "" : " ") + std::to_string(shape.points[0].x);
    return text;
}
} // namespace

TEST(DrawingHistory, UndoAndRedoTakeTheNewestShapeOffAndBackInOrder) {
    // Each step: 'a' adds the next number, 'u' undoes, 'r' redoes; then what is drawn and whether the step did
    // anything.
    struct Case {
        const char* steps;
        const char* drawn;
        bool lastChanged;
    } cases[] = {
        {"aaa", "1 2 3", true},
        {"aaau", "1 2", true},
        {"aaauur", "1 2", true},
        {"aaauurr", "1 2 3", true},
        {"aaauurrr", "1 2 3", false}, // nothing left to redo
        {"au", "", true},
        {"auu", "", false},      // undo past the first shape does nothing
        {"auuur", "1", true},    // and leaves what it undid for redo
        {"aaauua", "1 4", true}, // a new shape after an undo drops the redo list
        {"aaauuar", "1 4", false},
        {"u", "", false},
        {"r", "", false},
    };
    for (const Case& c : cases) {
        DrawingHistory history;
        int next = 0;
        bool changed = false;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'a') {
                history.Add(ShapeNumbered(++next));
                changed = true;
            } else if (*step == 'u') {
                changed = history.Undo();
            } else {
                changed = history.Redo();
            }
        }
        EXPECT_EQ(Numbers(history), c.drawn) << c.steps;
        EXPECT_EQ(changed, c.lastChanged) << c.steps;
    }
}

TEST(DrawingTools, TheSameKeyPutsTheToolDownAndEscPutsItDownBeforeAnythingElse) {
    DrawingTools tools;
    EXPECT_EQ(tools.Tool(), DrawingTool::None);
    EXPECT_FALSE(tools.PutDown()); // no tool: Esc is the overlay's, which cancels
    tools.Toggle(DrawingTool::Rectangle);
    EXPECT_EQ(tools.Tool(), DrawingTool::Rectangle);
    tools.Toggle(DrawingTool::Pen); // another tool's key changes tools
    EXPECT_EQ(tools.Tool(), DrawingTool::Pen);
    tools.Toggle(DrawingTool::Pen); // the same key again puts it down
    EXPECT_EQ(tools.Tool(), DrawingTool::None);
    tools.Toggle(DrawingTool::Pixelate);
    EXPECT_TRUE(tools.PutDown()); // the first Esc only puts the tool down
    EXPECT_EQ(tools.Tool(), DrawingTool::None);
    EXPECT_FALSE(tools.PutDown()); // the second one is the overlay's
}

TEST(DrawingTools, ColoursStartRedAndCycleThroughSixBackToRed) {
    DrawingTools tools;
    const Rgb expected[] = {{255, 0, 0}, {255, 255, 0},   {0, 255, 0}, {0, 0, 255},
                            {0, 0, 0},   {255, 255, 255}, {255, 0, 0}};
    for (const Rgb& colour : expected) {
        EXPECT_EQ(tools.Colour(), colour) << tools.ColourIndex();
        tools.CycleColour();
    }
}

TEST(DrawingTools, KeysMeanToolsColourUndoAndRedoOnlyWithTheirModifiers) {
    struct Case {
        unsigned key;
        bool ctrl, shift, alt;
        DrawingKey meaning;
        DrawingTool tool;
    } cases[] = {
        {'R', false, false, false, DrawingKey::ChooseTool, DrawingTool::Rectangle},
        {'A', false, false, false, DrawingKey::ChooseTool, DrawingTool::Arrow},
        {'P', false, false, false, DrawingKey::ChooseTool, DrawingTool::Pen},
        {'M', false, false, false, DrawingKey::ChooseTool, DrawingTool::Marker},
        {'T', false, false, false, DrawingKey::ChooseTool, DrawingTool::Text},
        {'X', false, false, false, DrawingKey::ChooseTool, DrawingTool::Pixelate},
        {'C', false, false, false, DrawingKey::CycleColour, DrawingTool::None},
        {'Z', true, false, false, DrawingKey::Undo, DrawingTool::None},
        {'Y', true, false, false, DrawingKey::Redo, DrawingTool::None},
        {'Z', false, false, false, DrawingKey::None, DrawingTool::None},
        {'R', true, false, false, DrawingKey::None, DrawingTool::None},
        {'R', false, true, false, DrawingKey::None, DrawingTool::None},
        {'R', false, false, true, DrawingKey::None, DrawingTool::None},
        {'Z', true, false, true, DrawingKey::None, DrawingTool::None},
        {'Q', false, false, false, DrawingKey::None, DrawingTool::None},
        {0x0D, false, false, false, DrawingKey::None, DrawingTool::None}, // Enter stays the confirm panel's
    };
    for (const Case& c : cases) {
        const DrawingKeyMeaning meaning = MeaningOfKey(c.key, c.ctrl, c.shift, c.alt);
        EXPECT_EQ(meaning.key, c.meaning) << c.key << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt;
        EXPECT_EQ(meaning.tool, c.tool) << c.key;
    }
}

TEST(DrawingTools, ShapesBeginSizedForTheSelectionsDpi) {
    const PixelRect clip{0, 0, 100, 100};
    struct Case {
        DrawingTool tool;
        unsigned dpi;
        ShapeKind kind;
        int width;
    } cases[] = {
        {DrawingTool::Rectangle, 96, ShapeKind::Rectangle, 3},
        {DrawingTool::Arrow, 96, ShapeKind::Arrow, 3},
        {DrawingTool::Rectangle, 144, ShapeKind::Rectangle, 5},
        {DrawingTool::Arrow, 192, ShapeKind::Arrow, 6},
        {DrawingTool::Pen, 96, ShapeKind::Pen, 3},
        {DrawingTool::Marker, 96, ShapeKind::Marker, 16},
        {DrawingTool::Pixelate, 96, ShapeKind::Pixelate, 12},
        {DrawingTool::Pixelate, 144, ShapeKind::Pixelate, 18},
    };
    for (const Case& c : cases) {
        const std::optional<Shape> shape = BeginShape(c.tool, Rgb{255, 0, 0}, Point{5, 6}, clip, c.dpi);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->kind, c.kind);
        EXPECT_EQ(shape->width, c.width) << static_cast<int>(c.tool) << " at " << c.dpi;
        EXPECT_EQ(shape->clip, clip);
    }
    EXPECT_FALSE(BeginShape(DrawingTool::Text, Rgb{}, Point{}, clip, 96)); // typed, not dragged
    EXPECT_FALSE(BeginShape(DrawingTool::None, Rgb{}, Point{}, clip, 96));
}
