#include "capture/OverlayDrawing.h"

#include <algorithm>

#include "capture/DrawingToolBar.h"
#include "platform/Look.h"

namespace {
constexpr int kToolBarGap96 = 4;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30; // an auto-repeated press

bool KeyDown(int virtualKey) {
    return GetKeyState(virtualKey) < 0;
}

DrawingVerdict Mine() {
    DrawingVerdict verdict;
    verdict.mine = true;
    return verdict;
}
} // namespace

OverlayDrawing::OverlayDrawing(const FrozenDesktop& frozen) : frozen_(frozen) {}

OverlayDrawing::~OverlayDrawing() = default;

void OverlayDrawing::MakeToolBar(HWND overlay) {
    toolBar_ = std::make_unique<DrawingToolBar>(overlay);
}

bool OverlayDrawing::AimsAt(Point at, const Selection& selection, bool finished) const {
    return tools_.Tool() != DrawingTool::None && finished && RectOfSelection(selection).Contains(at);
}

void OverlayDrawing::EnsureLayer(const Selection& selection) {
    layer_.Cover(selection, frozen_.Picture(), history_.Shapes(), current_ ? &*current_ : nullptr);
}

DrawingVerdict OverlayDrawing::OnKey(const MSG& message, const Selection& selection, bool finished) {
    DrawingVerdict verdict;
    if (typing_ && TypingKey(message, selection, verdict)) {
        verdict.mine = true;
        return verdict;
    }
    if (message.message != WM_KEYDOWN || !finished)
        return verdict;
    if (message.wParam == VK_ESCAPE) {
        PutDown(verdict); // with no tool chosen, Esc goes on to cancel as before
        return verdict;
    }
    const DrawingKeyMeaning meaning =
        MeaningOfKey(static_cast<unsigned>(message.wParam), KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), KeyDown(VK_MENU));
    const bool repeat = (message.lParam & kKeyWasDown) != 0;
    switch (meaning.key) {
    case DrawingKey::ChooseTool:
        if (!repeat && !dragging_)
            verdict = ChooseTool(meaning.tool);
        break;
    case DrawingKey::CycleColour:
        if (!repeat)
            verdict = CycleColour();
        break;
    case DrawingKey::Undo:
    case DrawingKey::Redo:
        if (!dragging_)
            UndoOrRedo(meaning.key == DrawingKey::Redo, selection, verdict);
        break;
    default:
        return verdict;
    }
    verdict.mine = true;
    return verdict;
}

// While a text is typed every key is the text's: letters do not choose tools, Enter ends the text instead of
// confirming, Esc ends it and puts the tool down. False for a key that goes on as without the text.
bool OverlayDrawing::TypingKey(const MSG& message, const Selection& selection, DrawingVerdict& verdict) {
    if (message.message == WM_CHAR) {
        const wchar_t character = static_cast<wchar_t>(message.wParam);
        if (character >= 0x20 && character != 0x7F)
            TypeCharacter(character, selection, verdict);
        return true;
    }
    if (message.message != WM_KEYDOWN)
        return false;
    switch (message.wParam) {
    case VK_RETURN:
        EndTyping(verdict);
        return true;
    case VK_ESCAPE:
        PutDown(verdict);
        return true;
    case VK_BACK:
        if (current_ && !current_->text.empty())
            TypeCharacter(L'\b', selection, verdict);
        return true;
    default:
        break;
    }
    if (KeyDown(VK_CONTROL) && (message.wParam == 'Z' || message.wParam == 'Y')) {
        EndTyping(verdict);
        return false; // undo or redo as without the text
    }
    TranslateMessage(&message); // the letter comes back as WM_CHAR
    return true;
}

DrawingVerdict OverlayDrawing::OnToolBarCommand(int command) {
    if (command == kCycleColourCommand)
        return CycleColour();
    const int tool = command - kChooseToolCommand;
    if (tool > static_cast<int>(DrawingTool::None) && tool <= static_cast<int>(DrawingTool::Pixelate))
        return ChooseTool(static_cast<DrawingTool>(tool));
    return {};
}

DrawingVerdict OverlayDrawing::ChooseTool(DrawingTool tool) {
    DrawingVerdict verdict = Mine();
    EndTyping(verdict);
    tools_.Toggle(tool);
    UpdateToolBar();
    verdict.hoverAgain = true;
    return verdict;
}

DrawingVerdict OverlayDrawing::CycleColour() {
    tools_.CycleColour();
    UpdateToolBar();
    return Mine();
}

DrawingVerdict OverlayDrawing::PutToolDown() {
    DrawingVerdict verdict;
    PutDown(verdict);
    return verdict;
}

void OverlayDrawing::PutDown(DrawingVerdict& verdict) {
    EndTyping(verdict);
    if (!tools_.PutDown())
        return;
    UpdateToolBar();
    verdict.mine = true;
}

void OverlayDrawing::UndoOrRedo(bool redo, const Selection& selection, DrawingVerdict& verdict) {
    EndTyping(verdict);
    if (!(redo ? history_.Redo() : history_.Undo()))
        return;
    layer_.MarkStale();
    verdict.repaint.push_back(RectOfSelection(selection));
}

void OverlayDrawing::Reset() {
    tools_.Reset();
    history_.Clear();
    current_.reset();
    dragging_ = typing_ = false;
    layer_.Release();
    UpdateToolBar();
}

DrawingVerdict OverlayDrawing::OnButtonDown(Point at, const Selection& selection, bool finished) {
    DrawingVerdict verdict;
    EndTyping(verdict);
    if (!AimsAt(at, selection, finished))
        return verdict;
    const PixelRect clip = RectOfSelection(selection);
    const UINT dpi = frozen_.DpiAt(Point{selection.left, selection.top});
    if (tools_.Tool() == DrawingTool::Text) {
        Shape text;
        text.kind = ShapeKind::Text;
        text.colour = tools_.Colour();
        text.points = {at};
        text.clip = clip;
        text.fontHeight = ScaleToDpi(kTextHeight96, dpi);
        if (frozen_.PictureDc())
            MeasureText(text, frozen_.PictureDc());
        current_ = std::move(text);
        typing_ = true;
        verdict.repaint.push_back(ShapeBounds(*current_));
        verdict.mine = true;
        return verdict;
    }
    current_ = BeginShape(tools_.Tool(), tools_.Colour(), at, clip, dpi);
    if (!current_)
        return verdict;
    dragging_ = true;
    EnsureLayer(selection);
    if (current_->kind == ShapeKind::Pen) {
        layer_.AddSegment(*current_, at, at);
        verdict.repaint.push_back(SegmentBounds(at, at, current_->width, clip));
    } else {
        layer_.Redraw(ShapeBounds(*current_), frozen_.Picture(), history_.Shapes(), &*current_);
        verdict.repaint.push_back(ShapeBounds(*current_));
    }
    verdict.mine = true;
    verdict.mouse = DrawingVerdict::Mouse::Capture;
    return verdict;
}

DrawingVerdict OverlayDrawing::OnMouseMove(Point to, const Selection& selection) {
    DrawingVerdict verdict = Mine();
    if (!dragging_ || !current_)
        return verdict;
    Shape& shape = *current_;
    if (shape.kind == ShapeKind::Pen || shape.kind == ShapeKind::Marker) {
        // Only the new segment is painted and repainted, however long the stroke has grown.
        const Point from = shape.points.back();
        if (from == to)
            return verdict;
        shape.points.push_back(to);
        EnsureLayer(selection);
        const PixelRect grown = SegmentBounds(from, to, shape.width, shape.clip);
        // A marker multiplies once where its segments overlap, and a light pen's dark edge lies under all of its
        // colour: both are painted whole again where they grow.
        if (shape.kind == ShapeKind::Marker || DarkEdgeWidth(shape) > 0)
            layer_.Redraw(grown, frozen_.Picture(), history_.Shapes(), &shape);
        else
            layer_.AddSegment(shape, from, to);
        verdict.repaint.push_back(grown);
        return verdict;
    }
    if (shape.points.back() == to)
        return verdict;
    const PixelRect before = ShapeBounds(shape);
    shape.points.back() = to;
    const PixelRect changed = Union(before, ShapeBounds(shape));
    EnsureLayer(selection);
    layer_.Redraw(changed, frozen_.Picture(), history_.Shapes(), &shape);
    verdict.repaint.push_back(changed);
    return verdict;
}

DrawingVerdict OverlayDrawing::OnButtonUp(Point at, const Selection& selection) {
    DrawingVerdict verdict = OnMouseMove(at, selection);
    CommitShape(selection, verdict);
    verdict.mouse = DrawingVerdict::Mouse::Release;
    return verdict;
}

DrawingVerdict OverlayDrawing::OnCaptureLost(const Selection& selection) {
    DrawingVerdict verdict = Mine();
    CommitShape(selection, verdict);
    return verdict;
}

void OverlayDrawing::CommitShape(const Selection& selection, DrawingVerdict& verdict) {
    dragging_ = false;
    if (!current_)
        return;
    Shape shape = std::move(*current_);
    current_.reset();
    const PixelRect bounds = ShapeBounds(shape);
    const bool dragged = shape.kind == ShapeKind::Pen || shape.kind == ShapeKind::Marker ||
                         !(shape.points.front() == shape.points.back());
    if (dragged) {
        if (shape.kind == ShapeKind::Pixelate) {
            // The blocks take the mean of what lies beneath, frozen pixels and earlier shapes, once and for good.
            EnsureLayer(selection);
            layer_.Redraw(bounds, frozen_.Picture(), history_.Shapes(), nullptr);
            shape.blocks = PixelateMeans(layer_.View(), PixelateArea(shape), shape.width);
        }
        history_.Add(std::move(shape));
    }
    // A click without a drag draws nothing.
    if (layer_.Active())
        layer_.Redraw(bounds, frozen_.Picture(), history_.Shapes(), nullptr);
    verdict.repaint.push_back(bounds);
}

void OverlayDrawing::TypeCharacter(wchar_t character, const Selection& selection, DrawingVerdict& verdict) {
    if (!current_)
        return;
    Shape& text = *current_;
    const PixelRect before = ShapeBounds(text);
    if (character == L'\b')
        text.text.pop_back();
    else
        text.text.push_back(character);
    if (frozen_.PictureDc())
        MeasureText(text, frozen_.PictureDc());
    const PixelRect changed = Union(before, ShapeBounds(text));
    EnsureLayer(selection);
    layer_.Redraw(changed, frozen_.Picture(), history_.Shapes(), &text);
    verdict.repaint.push_back(changed);
}

void OverlayDrawing::EndTyping(DrawingVerdict& verdict) {
    if (!typing_)
        return;
    typing_ = false;
    if (!current_)
        return;
    const PixelRect bounds = ShapeBounds(*current_);
    if (!current_->text.empty())
        history_.Add(std::move(*current_));
    current_.reset();
    if (layer_.Active())
        layer_.Redraw(bounds, frozen_.Picture(), history_.Shapes(), nullptr);
    verdict.repaint.push_back(bounds);
}

bool OverlayDrawing::PaintInside(HDC dc, const RECT& frame, const Selection& inside) {
    if (history_.Empty() && !current_) {
        layer_.Release(); // nothing drawn any more: the frame goes back
        return false;
    }
    layer_.Cover(inside, frozen_.Picture(), history_.Shapes(), current_ ? &*current_ : nullptr);
    if (!layer_.Active())
        return false;
    const PixelRect& area = layer_.Area();
    BitBlt(dc, frame.left + 1, frame.top + 1, area.Width(), area.Height(), layer_.Dc(), 0, 0, SRCCOPY);
    if (typing_ && current_) {
        // The caret after the last letter, on the overlay only.
        const PixelRect bounds = ShapeBounds(*current_);
        const Point origin = TextOrigin(*current_);
        const int lines = std::max<int>(1, static_cast<int>(current_->lines.size()));
        const int caretX = origin.x + current_->caretX;
        const int caretTop = origin.y + current_->outline + (lines - 1) * current_->lineHeight;
        if (!bounds.Empty() && caretX < bounds.right) {
            RECT caret{caretX, std::max(caretTop, bounds.top), caretX + 1,
                       std::min(caretTop + current_->lineHeight, bounds.bottom)};
            SetBkColor(dc, RGB(current_->colour.r, current_->colour.g, current_->colour.b));
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &caret, nullptr, 0, nullptr);
        }
    }
    return true;
}

DrawingVerdict OverlayDrawing::Finish() {
    DrawingVerdict verdict;
    // A shape still being dragged when the overlay closed (a second request, the program ending) is dropped; a
    // text being typed is kept as far as it goes.
    if (!typing_)
        current_.reset();
    dragging_ = false;
    EndTyping(verdict);
    return verdict;
}

void OverlayDrawing::ShowToolBar(POINT panelAt, SIZE panelSize, UINT dpi, const Selection& selection,
                                 bool panelLeftOfAnchor) {
    if (!toolBar_ || selection.width <= 0 || selection.height <= 0) {
        HideToolBar();
        return;
    }
    // Under the panel, or above it where the desktop ends.
    const SIZE size = DrawingToolBar::SizeForDpi(dpi);
    const int gap = look::Scale(kToolBarGap96, dpi);
    const int width = frozen_.Width(), height = frozen_.Height();
    POINT at{panelLeftOfAnchor ? panelAt.x + panelSize.cx - size.cx : panelAt.x, panelAt.y + panelSize.cy + gap};
    if (at.y + size.cy > height)
        at.y = panelAt.y - gap - size.cy;
    at.x = std::max(0L, std::min<LONG>(at.x, width - size.cx));
    at.y = std::max(0L, at.y);
    toolBar_->ShowAt(at, dpi);
    UpdateToolBar();
}

HWND OverlayDrawing::ToolBarWindow() const {
    return toolBar_ ? toolBar_->Handle() : nullptr;
}

void OverlayDrawing::HideToolBar() {
    if (toolBar_)
        toolBar_->Hide();
}

void OverlayDrawing::UpdateToolBar() {
    if (toolBar_)
        toolBar_->ShowState(tools_.Tool(), tools_.Colour());
}
