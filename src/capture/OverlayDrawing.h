#pragma once
// The overlay's drawing: the tools and the colour (chosen by their keys and by the tool bar), the shapes drawn on the
// frozen picture inside a finished selection, the text being typed, and the drawing layer that shows them. Each event
// it is handed it answers with a verdict, which the overlay acts on; it never reaches back into the overlay. With no
// tool chosen nothing here acts, and the overlay behaves as it did before there were tools.
#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "capture/DrawingHistory.h"
#include "capture/DrawingLayer.h"
#include "capture/DrawingTools.h"
#include "capture/FrozenDesktop.h"

class DrawingToolBar;

// What the drawing made of an event.
struct DrawingVerdict {
    // The event was the drawing's: the overlay gives it to nothing else.
    bool mine = false;
    // A tool was chosen or put down by its key or button: the cursor is chosen again where the pointer rests.
    bool hoverAgain = false;
    // A shape is being dragged from now on, or its drag ended.
    enum class Mouse { Keep, Capture, Release } mouse = Mouse::Keep;
    // What changed on the overlay (overlay coordinates); repainted even when the event was not the drawing's.
    std::vector<PixelRect> repaint;
};

class OverlayDrawing {
public:
    explicit OverlayDrawing(const FrozenDesktop& frozen);
    ~OverlayDrawing();
    OverlayDrawing(const OverlayDrawing&) = delete;
    OverlayDrawing& operator=(const OverlayDrawing&) = delete;

    // The tool bar, a child of the overlay; its clicks come to the overlay as WM_COMMAND (DrawingToolBar.h), and
    // the overlay hands them to OnToolBarCommand.
    void MakeToolBar(HWND overlay);

    // `selection` is the overlay's; `finished` says that it is drawn and released on a shown overlay and has an area.
    DrawingVerdict OnKey(const MSG& message, const Selection& selection, bool finished);
    DrawingVerdict OnToolBarCommand(int command);
    DrawingVerdict OnButtonDown(Point at, const Selection& selection, bool finished);
    DrawingVerdict OnMouseMove(Point at, const Selection& selection);
    DrawingVerdict OnButtonUp(Point at, const Selection& selection);
    // Another window took the mouse in the middle of a drag: the shape ends where it stands.
    DrawingVerdict OnCaptureLost(const Selection& selection);
    // Esc: puts a chosen tool down (a text being typed ends first); not the drawing's when no tool was chosen.
    DrawingVerdict PutToolDown();
    // The overlay closed: a text being typed is kept as far as it goes, a shape still being dragged is dropped.
    DrawingVerdict Finish();
    void Reset();

    bool Dragging() const { return dragging_; }
    // With a tool chosen, the inside of a finished selection is for drawing, up to its edges.
    bool AimsAt(Point at, const Selection& selection, bool finished) const;
    const std::vector<Shape>& Shapes() const { return history_.Shapes(); }
    // Paints the selection's inside (`frame` is the framed selection) from the drawing layer, with the caret of a
    // text being typed; false when nothing is drawn, and the frozen picture shows there.
    bool PaintInside(HDC dc, const RECT& frame, const Selection& inside);

    // Under the confirm panel at `panelAt`, or above it where the desktop ends; hidden while the selection has no
    // area.
    // `panelLeftOfAnchor`: the panel was flipped to the left of the selection's anchor, so the bar, which is wider,
    // ends where the panel ends instead of reaching past it.
    void ShowToolBar(POINT panelAt, SIZE panelSize, UINT dpi, const Selection& selection, bool panelLeftOfAnchor);
    void HideToolBar();
    HWND ToolBarWindow() const;

private:
    DrawingVerdict ChooseTool(DrawingTool tool);
    DrawingVerdict CycleColour();
    bool TypingKey(const MSG& message, const Selection& selection, DrawingVerdict& verdict);
    void TypeCharacter(wchar_t character, const Selection& selection, DrawingVerdict& verdict);
    void EndTyping(DrawingVerdict& verdict);
    void PutDown(DrawingVerdict& verdict);
    void UndoOrRedo(bool redo, const Selection& selection, DrawingVerdict& verdict);
    void CommitShape(const Selection& selection, DrawingVerdict& verdict);
    void EnsureLayer(const Selection& selection);
    void UpdateToolBar();

    const FrozenDesktop& frozen_;
    DrawingTools tools_;
    DrawingHistory history_;
    std::optional<Shape> current_; // being dragged, or typed
    bool dragging_ = false;
    bool typing_ = false;
    DrawingLayer layer_;
    std::unique_ptr<DrawingToolBar> toolBar_;
};
