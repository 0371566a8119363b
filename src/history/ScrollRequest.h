#pragma once
// Where a scroll bar's or a key's request moves a scrolling list. Portable: the scroll box maps the Win32 codes.

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// The position asked for, before the list clamps it to its range: a line is `line` pixels, a page the height in
// view, the bottom a position past any end, and the thumb the position the scroll bar reports.
int ScrolledPosition(ScrollRequest request, int position, int line, int page, int thumbPosition);
