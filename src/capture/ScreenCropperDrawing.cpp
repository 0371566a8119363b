// The overlay's drawing tools: the keys and the tool bar choose a tool and a colour; with a tool chosen, a press
// inside the finished selection draws on the frozen picture instead of starting a new selection. What is drawn
// shows through the drawing layer and is painted onto the picture when it is stored. With no tool chosen nothing
// here acts, and the overlay behaves as it did before there were tools.
#include "capture/ScreenCropper.h"

#include <shellscalingapi.h>

#include <algorithm>

#include "capture/ConfirmPanel.h"
#include "capture/DrawingToolBar.h"
#include "platform/Look.h"

namespace {
constexpr int kToolBarGap96 = 4;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30; // an auto-repeated press

bool KeyDown(int virtualKey) {
    return GetKeyState(virtualKey) < 0;
}
} // namespace

bool TScreenCroper::SelectionFinished() const {
    return showing && !buttonDown && selection.width > 0 && selection.height > 0;
}

bool TScreenCroper::ToolAimsAt(int x, int y) const {
    return tools.Tool() != DrawingTool::None && SelectionFinished() && RectOfSelection(selection).Contains(Point{x, y});
}

UINT TScreenCroper::SelectionDpi() const {
    return frozen.DpiAt(Point{selection.left, selection.top});
}

void TScreenCroper::InvalidatePixels(const PixelRect& area) {
    if (area.Empty())
        return;
    RECT r{area.left, area.top, area.right, area.bottom};
    InvalidateRect(Handle(), &r, FALSE);
}

void TScreenCroper::EnsureDrawingLayer() {
    drawingLayer.Cover(selection, frozen.Picture(), drawing.Shapes(), currentShape ? &*currentShape : nullptr);
}

bool TScreenCroper::PreviewDrawingKey(const MSG& message) {
    if (typing && PreviewTypingKey(message))
        return true;
    if (message.message != WM_KEYDOWN || !SelectionFinished())
        return false;
    if (message.wParam == VK_ESCAPE)
        return PutToolDown(); // with no tool chosen, Esc goes on to cancel as before
    const DrawingKeyMeaning meaning =
        MeaningOfKey(static_cast<unsigned>(message.wParam), KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), KeyDown(VK_MENU));
    const bool repeat = (message.lParam & kKeyWasDown) != 0;
    switch (meaning.key) {
    case DrawingKey::ChooseTool:
        if (!repeat && !drawingDrag)
            ChooseTool(meaning.tool);
        return true;
    case DrawingKey::CycleColour:
        if (!repeat)
            CycleColour();
        return true;
    case DrawingKey::Undo:
    case DrawingKey::Redo:
        if (!drawingDrag)
            UndoOrRedo(meaning.key == DrawingKey::Redo);
        return true;
    default:
        return false;
    }
}

// While a text is typed every key is the text's: letters do not choose tools, Enter ends the text instead of
// confirming, Esc ends it and puts the tool down.
bool TScreenCroper::PreviewTypingKey(const MSG& message) {
    if (message.message == WM_CHAR) {
        const wchar_t character = static_cast<wchar_t>(message.wParam);
        if (character >= 0x20 && character != 0x7F)
            TypeCharacter(character);
        return true;
    }
    if (message.message != WM_KEYDOWN)
        return false;
    switch (message.wParam) {
    case VK_RETURN:
        EndTyping();
        return true;
    case VK_ESCAPE:
        EndTyping();
        PutToolDown();
        return true;
    case VK_BACK:
        if (currentShape && !currentShape->text.empty())
            TypeCharacter(L'\b');
        return true;
    default:
        break;
    }
    if (KeyDown(VK_CONTROL) && (message.wParam == 'Z' || message.wParam == 'Y')) {
        EndTyping();
        return false; // undo or redo as without the text
    }
    TranslateMessage(&message); // the letter comes back as WM_CHAR
    return true;
}

void TScreenCroper::ChooseTool(DrawingTool tool) {
    if (typing)
        EndTyping();
    tools.Toggle(tool);
    UpdateToolBar();
    POINT cursorAt{};
    if (GetCursorPos(&cursorAt) && !buttonDown)
        screenImageMouseMove(cursorAt.x - frozen.Area().left, cursorAt.y - frozen.Area().top);
}

void TScreenCroper::CycleColour() {
    tools.CycleColour();
    UpdateToolBar();
}

bool TScreenCroper::PutToolDown() {
    if (typing)
        EndTyping();
    if (!tools.PutDown())
        return false;
    UpdateToolBar();
    return true;
}

void TScreenCroper::CancelCaptureByKey() {
    if (showing && PutToolDown())
        return;
    CancelCapture();
}

void TScreenCroper::UndoOrRedo(bool redo) {
    if (typing)
        EndTyping();
    if (!(redo ? drawing.Redo() : drawing.Undo()))
        return;
    drawingLayer.MarkStale();
    InvalidatePixels(RectOfSelection(selection));
}

void TScreenCroper::ResetDrawing() {
    tools.Reset();
    drawing.Clear();
    currentShape.reset();
    drawingDrag = typing = false;
    drawingLayer.Release();
    UpdateToolBar();
}

bool TScreenCroper::DrawingMouseDown(int x, int y) {
    if (typing)
        EndTyping();
    if (!ToolAimsAt(x, y))
        return false;
    const PixelRect clip = RectOfSelection(selection);
    const UINT dpi = SelectionDpi();
    if (tools.Tool() == DrawingTool::Text) {
        Shape text;
        text.kind = ShapeKind::Text;
        text.colour = tools.Colour();
        text.points = {Point{x, y}};
        text.clip = clip;
        text.fontHeight = ScaleToDpi(kTextHeight96, dpi);
        if (frozen.PictureDc())
            MeasureText(text, frozen.PictureDc());
        currentShape = std::move(text);
        typing = true;
        InvalidatePixels(ShapeBounds(*currentShape));
        return true;
    }
    currentShape = BeginShape(tools.Tool(), tools.Colour(), Point{x, y}, clip, dpi);
    if (!currentShape)
        return false;
    drawingDrag = true;
    EnsureDrawingLayer();
    if (currentShape->kind == ShapeKind::Pen || currentShape->kind == ShapeKind::Marker) {
        drawingLayer.AddSegment(*currentShape, Point{x, y}, Point{x, y});
        InvalidatePixels(SegmentBounds(Point{x, y}, Point{x, y}, currentShape->width, clip));
    } else {
        drawingLayer.Redraw(ShapeBounds(*currentShape), frozen.Picture(), drawing.Shapes(), &*currentShape);
        InvalidatePixels(ShapeBounds(*currentShape));
    }
    SetCapture(Handle());
    return true;
}

void TScreenCroper::DrawingMouseMove(int x, int y) {
    if (!drawingDrag || !currentShape)
        return;
    Shape& shape = *currentShape;
    const Point to{x, y};
    if (shape.kind == ShapeKind::Pen || shape.kind == ShapeKind::Marker) {
        // Only the new segment is painted and repainted, however long the stroke has grown.
        const Point from = shape.points.back();
        if (from == to)
            return;
        shape.points.push_back(to);
        EnsureDrawingLayer();
        drawingLayer.AddSegment(shape, from, to);
        InvalidatePixels(SegmentBounds(from, to, shape.width, shape.clip));
        return;
    }
    if (shape.points.back() == to)
        return;
    const PixelRect before = ShapeBounds(shape);
    shape.points.back() = to;
    const PixelRect changed = Union(before, ShapeBounds(shape));
    EnsureDrawingLayer();
    drawingLayer.Redraw(changed, frozen.Picture(), drawing.Shapes(), &shape);
    InvalidatePixels(changed);
}

void TScreenCroper::DrawingMouseUp(int x, int y) {
    DrawingMouseMove(x, y);
    CommitShape();
    if (GetCapture() == Handle())
        ReleaseCapture();
}

void TScreenCroper::CommitShape() {
    drawingDrag = false;
    if (!currentShape)
        return;
    Shape shape = std::move(*currentShape);
    currentShape.reset();
    const PixelRect bounds = ShapeBounds(shape);
    const bool dragged = shape.kind == ShapeKind::Pen || shape.kind == ShapeKind::Marker ||
                         !(shape.points.front() == shape.points.back());
    if (dragged) {
        if (shape.kind == ShapeKind::Pixelate) {
            // The blocks take the mean of what lies beneath, frozen pixels and earlier shapes, once and for good.
            EnsureDrawingLayer();
            drawingLayer.Redraw(bounds, frozen.Picture(), drawing.Shapes(), nullptr);
            shape.blocks = PixelateMeans(drawingLayer.View(), PixelateArea(shape), shape.width);
        }
        drawing.Add(std::move(shape));
    }
    // A click without a drag draws nothing.
    if (drawingLayer.Active())
        drawingLayer.Redraw(bounds, frozen.Picture(), drawing.Shapes(), nullptr);
    InvalidatePixels(bounds);
}

void TScreenCroper::TypeCharacter(wchar_t character) {
    if (!currentShape)
        return;
    Shape& text = *currentShape;
    const PixelRect before = ShapeBounds(text);
    if (character == L'\b')
        text.text.pop_back();
    else
        text.text.push_back(character);
    if (frozen.PictureDc())
        MeasureText(text, frozen.PictureDc());
    const PixelRect changed = Union(before, ShapeBounds(text));
    EnsureDrawingLayer();
    drawingLayer.Redraw(changed, frozen.Picture(), drawing.Shapes(), &text);
    InvalidatePixels(changed);
}

void TScreenCroper::EndTyping() {
    if (!typing)
        return;
    typing = false;
    if (!currentShape)
        return;
    const PixelRect bounds = ShapeBounds(*currentShape);
    if (!currentShape->text.empty())
        drawing.Add(std::move(*currentShape));
    currentShape.reset();
    if (drawingLayer.Active())
        drawingLayer.Redraw(bounds, frozen.Picture(), drawing.Shapes(), nullptr);
    InvalidatePixels(bounds);
}

bool TScreenCroper::PaintDrawingInside(HDC dc, const RECT& frame) {
    if (!DrawingShown()) {
        drawingLayer.Release(); // nothing drawn any more: the frame goes back
        return false;
    }
    drawingLayer.Cover(SelectionOfFrame(cropRegionImage), frozen.Picture(), drawing.Shapes(),
                       currentShape ? &*currentShape : nullptr);
    if (!drawingLayer.Active())
        return false;
    const PixelRect& area = drawingLayer.Area();
    BitBlt(dc, frame.left + 1, frame.top + 1, area.Width(), area.Height(), drawingLayer.Dc(), 0, 0, SRCCOPY);
    if (typing && currentShape) {
        // The caret after the last letter, on the overlay only.
        const PixelRect bounds = ShapeBounds(*currentShape);
        const int caretX = currentShape->points[0].x + currentShape->textWidth - 1;
        if (!bounds.Empty() && caretX < bounds.right) {
            RECT caret{caretX, bounds.top, caretX + 1, bounds.bottom};
            SetBkColor(dc, RGB(currentShape->colour.r, currentShape->colour.g, currentShape->colour.b));
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &caret, nullptr, 0, nullptr);
        }
    }
    return true;
}

void TScreenCroper::FinishDrawing() {
    // A shape still being dragged when the overlay closed (a second request, the program ending) is dropped; a
    // text being typed is kept as far as it goes.
    if (!typing)
        currentShape.reset();
    drawingDrag = false;
    EndTyping();
}

void TScreenCroper::ShowToolBar(POINT panelAt, SIZE panelSize, UINT dpi) {
    if (!toolBar || selection.width <= 0 || selection.height <= 0) {
        if (toolBar)
            toolBar->Hide();
        return;
    }
    // Under the panel, or above it where the desktop ends.
    const SIZE size = DrawingToolBar::SizeForDpi(dpi);
    const int gap = look::Scale(kToolBarGap96, dpi);
    const int width = frozen.Width(), height = frozen.Height();
    POINT at{panelAt.x, panelAt.y + panelSize.cy + gap};
    if (at.y + size.cy > height)
        at.y = panelAt.y - gap - size.cy;
    at.x = std::max(0L, std::min<LONG>(at.x, width - size.cx));
    at.y = std::max(0L, at.y);
    toolBar->ShowAt(at, dpi);
    UpdateToolBar();
}

void TScreenCroper::UpdateToolBar() {
    if (toolBar)
        toolBar->ShowState(tools.Tool(), tools.Colour());
}
