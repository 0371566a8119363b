#include "capture/DrawingTools.h"

namespace {
constexpr Rgb kColours[kDrawingColourCount] = {
    {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255},
};
} // namespace

Rgb DrawingColour(int index) {
    return kColours[((index % kDrawingColourCount) + kDrawingColourCount) % kDrawingColourCount];
}

DrawingKeyMeaning MeaningOfKey(unsigned virtualKey, bool ctrl, bool shift, bool alt) {
    if (alt)
        return {};
    if (ctrl) {
        if (virtualKey == 'Z' && !shift)
            return {DrawingKey::Undo, DrawingTool::None};
        if (virtualKey == 'Y' && !shift)
            return {DrawingKey::Redo, DrawingTool::None};
        return {};
    }
    if (shift)
        return {};
    switch (virtualKey) {
    case 'R':
        return {DrawingKey::ChooseTool, DrawingTool::Rectangle};
    case 'A':
        return {DrawingKey::ChooseTool, DrawingTool::Arrow};
    case 'P':
        return {DrawingKey::ChooseTool, DrawingTool::Pen};
    case 'M':
        return {DrawingKey::ChooseTool, DrawingTool::Marker};
    case 'T':
        return {DrawingKey::ChooseTool, DrawingTool::Text};
    case 'X':
        return {DrawingKey::ChooseTool, DrawingTool::Pixelate};
    case 'C':
        return {DrawingKey::CycleColour, DrawingTool::None};
    default:
        return {};
    }
}

void DrawingTools::Toggle(DrawingTool tool) {
    tool_ = tool_ == tool ? DrawingTool::None : tool;
}

void DrawingTools::CycleColour() {
    colour_ = (colour_ + 1) % kDrawingColourCount;
}

bool DrawingTools::PutDown() {
    if (tool_ == DrawingTool::None)
        return false;
    tool_ = DrawingTool::None;
    return true;
}

void DrawingTools::Reset() {
    tool_ = DrawingTool::None;
    colour_ = 0;
}

std::optional<Shape> BeginShape(DrawingTool tool, Rgb colour, Point at, const PixelRect& clip, unsigned dpi) {
    Shape shape;
    shape.colour = colour;
    shape.clip = clip;
    shape.points = {at, at};
    switch (tool) {
    case DrawingTool::Rectangle:
        shape.kind = ShapeKind::Rectangle;
        shape.width = ScaleToDpi(kStrokeWidth96, dpi);
        break;
    case DrawingTool::Arrow:
        shape.kind = ShapeKind::Arrow;
        shape.width = ScaleToDpi(kStrokeWidth96, dpi);
        break;
    case DrawingTool::Pen:
        shape.kind = ShapeKind::Pen;
        shape.width = ScaleToDpi(kStrokeWidth96, dpi);
        shape.points = {at};
        break;
    case DrawingTool::Marker:
        shape.kind = ShapeKind::Marker;
        shape.width = ScaleToDpi(kMarkerWidth96, dpi);
        shape.points = {at};
        break;
    case DrawingTool::Pixelate:
        shape.kind = ShapeKind::Pixelate;
        shape.width = ScaleToDpi(kPixelateBlock96, dpi);
        break;
    case DrawingTool::Text:
    case DrawingTool::None:
        return std::nullopt;
    }
    return shape;
}
