#include "capture/DrawingHistory.h"

#include <utility>

void DrawingHistory::Add(Shape shape) {
    shapes_.push_back(std::move(shape));
    undone_.clear();
}

bool DrawingHistory::Undo() {
    if (shapes_.empty())
        return false;
    undone_.push_back(std::move(shapes_.back()));
    shapes_.pop_back();
    return true;
}

bool DrawingHistory::Redo() {
    if (undone_.empty())
        return false;
    shapes_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return true;
}

void DrawingHistory::Clear() {
    shapes_.clear();
    undone_.clear();
}
