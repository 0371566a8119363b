#pragma once
// The shapes drawn on one overlay, oldest first, with undo and redo: undo takes the newest shape off and keeps it for
// redo; a new shape drops what was kept.
#include <vector>

#include "capture/DrawingShapes.h"

class DrawingHistory {
public:
    void Add(Shape shape);
    // False, and nothing changes, when there is nothing to undo or redo.
    bool Undo();
    bool Redo();
    void Clear();
    const std::vector<Shape>& Shapes() const { return shapes_; }
    bool Empty() const { return shapes_.empty(); }

private:
    std::vector<Shape> shapes_;
    std::vector<Shape> undone_; // the last undone on top
};
