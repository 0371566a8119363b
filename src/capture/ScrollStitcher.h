#pragma once
// Stitching the grabs of a scrolling window into one tall picture. Each grab is matched against the picture so far
// by the rows they share: row hashes first, then the pixels of the whole overlap. Rows that stay the same at the
// grab's top and bottom are the window's fixed header and footer, kept once at their place; the moving part between
// them is appended once. A strip at the right edge that changes with every step without scrolling (a scroll bar the
// program draws inside its content) is found at the first step and left out of the picture. Only the stitched
// picture is kept: a grab is done with once `Add` returns.
#include <cstdint>
#include <vector>

#include "base/ImageCodecs.h"

class GrabRowHashes;

// The tallest picture a scrolling capture makes, header and footer included.
constexpr int kScrollHeightLimit = 30000;

// What one grab did to the picture.
enum class StitchStep {
    Appended,     // the content moved and its new rows were appended
    NoMove,       // the grab equals the last one: the end of the content
    NoMatch,      // the grab shares no rows with the picture (the content changed on its own, a new size)
    LimitReached, // appended up to the height limit, and no further
};

class ScrollStitcher {
public:
    explicit ScrollStitcher(int heightLimit = kScrollHeightLimit);

    // The first grab; anything stitched before is dropped.
    void Begin(const PixelView& grab);
    StitchStep Add(const PixelView& grab);

    // The picture's width: the grabs', less a changing strip at their right edge.
    int Width() const { return matchWidth_; }
    // The picture's height so far: header, moving part and footer.
    int Height() const;
    int HeaderRows() const { return header_; }
    int FooterRows() const { return footer_; }
    // The rows between the header and the footer of a grab, and how far they moved in the last step.
    int MovingRows() const { return grabHeight_ - header_ - footer_; }
    int LastMove() const { return lastMove_; }
    // Writes the picture, Height() rows of Width() 32-bit pixels `stride` bytes apart, releasing its parts as they
    // are written; the stitcher is empty afterwards.
    void MoveInto(std::uint8_t* destination, int stride);

private:
    using Row = std::vector<std::uint32_t>;
    const std::uint32_t* BodyRow(int index) const;
    void AppendBodyRow(const std::uint32_t* row, std::uint64_t hash);
    void SplitFirstGrab(const PixelView& grab, GrabRowHashes& hashes);
    // Where the new body's first row lies in the body so far; -1 when nowhere.
    int FindPlace(const PixelView& grab, GrabRowHashes& hashes, int bodyRows) const;
    // At the first step, when no place matches the whole width: the narrowest strip at the right whose leaving out
    // lets the grab match; -1 when none does (the width stays).
    int PlaceWithoutEdgeStrip(const PixelView& grab, int bodyRows);
    void HashBodyAgain();
    bool BodyMatchesAt(const PixelView& grab, GrabRowHashes& hashes, int place) const;

    int heightLimit_;
    int width_ = 0;
    int matchWidth_ = 0;   // the columns compared and kept
    bool stepped_ = false; // a step has moved the content
    int grabHeight_ = 0;
    bool split_ = false; // the header and footer are known (from the first two grabs)
    int header_ = 0;
    int footer_ = 0;
    int lastMove_ = 0;
    // Until the second grab: the first one whole, with its row hashes.
    std::vector<std::uint32_t> first_;
    std::vector<std::uint64_t> firstHashes_;
    // After it: the header of the first grab, the moving part in blocks of rows, the footer of the last grab.
    std::vector<std::uint32_t> headerPixels_;
    std::vector<Row> bodyBlocks_;
    int bodyRows_ = 0;
    std::vector<std::uint64_t> bodyHashes_;
    std::vector<std::uint32_t> footerPixels_;
};

// A row's hash: equal rows have equal hashes.
std::uint64_t HashRow(const std::uint32_t* row, int width);
