#pragma once
// Which drawing tool and colour the overlay has, and what a key does to them. The overlay asks only while a
// finished selection exists; with no tool chosen, nothing here changes what the overlay does.
#include <optional>

#include "capture/DrawingShapes.h"

enum class DrawingTool { None, Rectangle, Arrow, Pen, Marker, Text, Pixelate };

// Red first, then yellow, green, blue, black, white.
constexpr int kDrawingColourCount = 6;
Rgb DrawingColour(int index);

// What a key press means to the drawing tools. Letters are virtual-key codes ('R' is 0x52).
enum class DrawingKey { None, ChooseTool, CycleColour, Undo, Redo };
struct DrawingKeyMeaning {
    DrawingKey key = DrawingKey::None;
    DrawingTool tool = DrawingTool::None; // for ChooseTool
};
// R rectangle, A arrow, P pen, M marker, T text, X pixelate, C colour; Ctrl+Z undo, Ctrl+Y redo. Alt, or Ctrl with
// any other letter, means nothing here.
DrawingKeyMeaning MeaningOfKey(unsigned virtualKey, bool ctrl, bool shift, bool alt);

class DrawingTools {
public:
    DrawingTool Tool() const { return tool_; }
    int ColourIndex() const { return colour_; }
    Rgb Colour() const { return DrawingColour(colour_); }
    // The tool's key or button: chooses it, or puts it down when it is the one chosen.
    void Toggle(DrawingTool tool);
    void CycleColour();
    // Esc: puts a chosen tool down and says so; false when none was chosen (Esc then cancels the overlay).
    bool PutDown();
    void Reset();

private:
    DrawingTool tool_ = DrawingTool::None;
    int colour_ = 0;
};

// The shape a tool begins with a press at `at`, in the selection `clip`, sized for the DPI; none for Text, which is
// typed, and for no tool.
std::optional<Shape> BeginShape(DrawingTool tool, Rgb colour, Point at, const PixelRect& clip, unsigned dpi);
