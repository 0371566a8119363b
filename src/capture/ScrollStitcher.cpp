#include "capture/ScrollStitcher.h"

#include <algorithm>
#include <cstring>

namespace {
// The moving part grows in blocks of rows, so that it never has to be moved to grow and can be released piece by
// piece once it is written out.
constexpr int kBlockRows = 64;

const std::uint8_t* RowOf(const PixelView& grab, int y) {
    return grab.pixels + static_cast<size_t>(y) * static_cast<size_t>(grab.stride);
}

std::vector<std::uint64_t> HashRows(const PixelView& grab) {
    std::vector<std::uint64_t> hashes(static_cast<size_t>(grab.height));
    for (int y = 0; y < grab.height; ++y)
        hashes[static_cast<size_t>(y)] = HashRow(reinterpret_cast<const std::uint32_t*>(RowOf(grab, y)), grab.width);
    return hashes;
}

bool SameRow(const void* a, const void* b, int width) {
    return std::memcmp(a, b, static_cast<size_t>(width) * 4) == 0;
}
} // namespace

// A grab's row hashes, each made when it is first asked for: a step asks for the rows it compares and appends,
// and a row hashed just before it is compared or copied is still in the cache.
class GrabRowHashes {
public:
    GrabRowHashes(const PixelView& grab, int width)
        : grab_(grab), width_(width), hashes_(static_cast<size_t>(grab.height)),
          known_(static_cast<size_t>(grab.height), 0) {}
    std::uint64_t operator()(int y) {
        const size_t at = static_cast<size_t>(y);
        if (!known_[at]) {
            hashes_[at] = HashRow(reinterpret_cast<const std::uint32_t*>(RowOf(grab_, y)), width_);
            known_[at] = 1;
        }
        return hashes_[at];
    }

private:
    const PixelView& grab_;
    int width_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint8_t> known_;
};

std::uint64_t HashRow(const std::uint32_t* row, int width) {
    // Four independent lanes over pairs of pixels keep the multiplications from waiting on each other.
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t lanes[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull,
                              0xC2B2AE3D27D4EB4Full};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
    const size_t size = static_cast<size_t>(width) * 4;
    size_t at = 0;
    for (; at + 32 <= size; at += 32)
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at + static_cast<size_t>(lane) * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
        }
    for (int lane = 0; at + 4 <= size; at += 4, lane = (lane + 1) % 4) {
        std::uint32_t pixel;
        std::memcpy(&pixel, bytes + at, 4);
        lanes[lane] = (lanes[lane] ^ pixel) * kPrime;
    }
    std::uint64_t hash = static_cast<std::uint64_t>(width);
    for (std::uint64_t lane : lanes)
        hash = (hash ^ (lane >> 29) ^ lane) * kPrime;
    return hash;
}

ScrollStitcher::ScrollStitcher(int heightLimit) : heightLimit_(heightLimit) {}

void ScrollStitcher::Begin(const PixelView& grab) {
    *this = ScrollStitcher(heightLimit_);
    width_ = matchWidth_ = grab.width;
    grabHeight_ = grab.height;
    first_.resize(static_cast<size_t>(grab.width) * static_cast<size_t>(grab.height));
    for (int y = 0; y < grab.height; ++y)
        std::memcpy(first_.data() + static_cast<size_t>(y) * static_cast<size_t>(grab.width), RowOf(grab, y),
                    static_cast<size_t>(grab.width) * 4);
    firstHashes_ = HashRows(grab);
}

int ScrollStitcher::Height() const {
    return split_ ? header_ + bodyRows_ + footer_ : grabHeight_;
}

const std::uint32_t* ScrollStitcher::BodyRow(int index) const {
    return bodyBlocks_[static_cast<size_t>(index / kBlockRows)].data() +
           static_cast<size_t>(index % kBlockRows) * static_cast<size_t>(width_);
}

void ScrollStitcher::AppendBodyRow(const std::uint32_t* row, std::uint64_t hash) {
    if (bodyRows_ % kBlockRows == 0) {
        bodyBlocks_.emplace_back();
        bodyBlocks_.back().reserve(static_cast<size_t>(kBlockRows) * static_cast<size_t>(width_));
    }
    Row& block = bodyBlocks_.back();
    block.insert(block.end(), row, row + width_);
    bodyHashes_.push_back(hash);
    ++bodyRows_;
}

void ScrollStitcher::SplitFirstGrab(const PixelView& grab, GrabRowHashes& hashes) {
    // The rows the first two grabs share at the same place at the top and at the bottom stood still while the
    // content moved: the header and the footer.
    const int height = grab.height;
    auto same = [&](int y) {
        return hashes(y) == firstHashes_[static_cast<size_t>(y)] &&
               SameRow(RowOf(grab, y), first_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), width_);
    };
    header_ = 0;
    while (header_ < height && same(header_))
        ++header_;
    footer_ = 0;
    while (footer_ < height - header_ && same(height - 1 - footer_))
        ++footer_;
    const size_t rowSize = static_cast<size_t>(width_);
    headerPixels_.assign(first_.begin(), first_.begin() + static_cast<std::ptrdiff_t>(header_ * rowSize));
    for (int y = header_; y < height - footer_; ++y)
        AppendBodyRow(first_.data() + static_cast<size_t>(y) * rowSize, firstHashes_[static_cast<size_t>(y)]);
    footerPixels_.assign(first_.end() - static_cast<std::ptrdiff_t>(footer_ * rowSize), first_.end());
    std::vector<std::uint32_t>().swap(first_);
    std::vector<std::uint64_t>().swap(firstHashes_);
    split_ = true;
}

bool ScrollStitcher::BodyMatchesAt(const PixelView& grab, GrabRowHashes& hashes, int place) const {
    // Row by row, the hash first and then the pixels, while the row is in the cache; a wrong place mostly fails
    // on its first row's hash.
    const int bodyRows = grab.height - header_ - footer_;
    const int overlap = std::min(bodyRows_ - place, bodyRows);
    for (int i = 0; i < overlap; ++i)
        if (hashes(header_ + i) != bodyHashes_[static_cast<size_t>(place + i)] ||
            !SameRow(RowOf(grab, header_ + i), BodyRow(place + i), matchWidth_))
            return false;
    return true;
}

int ScrollStitcher::FindPlace(const PixelView& grab, GrabRowHashes& hashes, int bodyRows) const {
    // The whole overlap must match, not just a row or two: content with repeated rows (blank lines, stripes) has
    // many places where a few rows agree. Where several places match all of it, the last step's move wins, as a
    // window scrolls by the same amount each time; otherwise the smallest move, which matches the most rows.
    const int last = bodyRows_ - bodyRows;
    const int minOverlap = std::max(1, std::min(8, bodyRows / 4));
    const int farthest = bodyRows_ - minOverlap;
    if (lastMove_ > 0 && last + lastMove_ <= farthest && BodyMatchesAt(grab, hashes, last + lastMove_))
        return last + lastMove_;
    for (int place = last + 1; place <= farthest; ++place)
        if (place != last + lastMove_ && BodyMatchesAt(grab, hashes, place))
            return place;
    return -1;
}

void ScrollStitcher::HashBodyAgain() {
    for (int i = 0; i < bodyRows_; ++i)
        bodyHashes_[static_cast<size_t>(i)] = HashRow(BodyRow(i), matchWidth_);
}

int ScrollStitcher::PlaceWithoutEdgeStrip(const PixelView& grab, int bodyRows) {
    // Only the first grab's moving part is stitched yet, so hashing it again for each width is cheap.
    const int widest = std::min(64, width_ / 3);
    for (int strip = 1; strip <= widest; ++strip) {
        matchWidth_ = width_ - strip;
        HashBodyAgain();
        GrabRowHashes hashes(grab, matchWidth_);
        const int place = FindPlace(grab, hashes, bodyRows);
        if (place >= 0)
            return place;
    }
    matchWidth_ = width_;
    HashBodyAgain();
    return -1;
}

StitchStep ScrollStitcher::Add(const PixelView& grab) {
    if (width_ == 0 || grab.width != width_ || grab.height != grabHeight_)
        return StitchStep::NoMatch;
    GrabRowHashes hashes(grab, matchWidth_);
    if (!split_) {
        bool unchanged = true;
        for (int y = 0; y < grab.height && unchanged; ++y)
            unchanged =
                hashes(y) == firstHashes_[static_cast<size_t>(y)] &&
                SameRow(RowOf(grab, y), first_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), width_);
        if (unchanged)
            return StitchStep::NoMove;
        SplitFirstGrab(grab, hashes);
    }
    const int bodyRows = grab.height - header_ - footer_;
    if (BodyMatchesAt(grab, hashes, bodyRows_ - bodyRows))
        return StitchStep::NoMove;
    const int hashedWidth = matchWidth_;
    int place = FindPlace(grab, hashes, bodyRows);
    if (place < 0 && !stepped_)
        place = PlaceWithoutEdgeStrip(grab, bodyRows);
    if (place < 0)
        return StitchStep::NoMatch;
    stepped_ = true;
    GrabRowHashes narrowed(grab, matchWidth_); // hashed only when this step found the strip
    lastMove_ = place - (bodyRows_ - bodyRows);
    const int shared = bodyRows_ - place;
    const int fresh = bodyRows - shared;
    const int room = std::max(0, heightLimit_ - Height());
    const int appended = std::min(fresh, room);
    for (int i = 0; i < appended; ++i)
        AppendBodyRow(reinterpret_cast<const std::uint32_t*>(RowOf(grab, header_ + shared + i)),
                      matchWidth_ == hashedWidth ? hashes(header_ + shared + i) : narrowed(header_ + shared + i));
    for (int y = 0; y < footer_; ++y)
        std::memcpy(footerPixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
                    RowOf(grab, grab.height - footer_ + y), static_cast<size_t>(width_) * 4);
    return appended < fresh ? StitchStep::LimitReached : StitchStep::Appended;
}

void ScrollStitcher::MoveInto(std::uint8_t* destination, int stride) {
    const size_t rowBytes = static_cast<size_t>(matchWidth_) * 4;
    int y = 0;
    auto put = [&](const std::uint32_t* row) {
        std::memcpy(destination + static_cast<size_t>(y++) * static_cast<size_t>(stride), row, rowBytes);
    };
    if (!split_) {
        for (int row = 0; row < grabHeight_; ++row)
            put(first_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_));
    } else {
        for (int row = 0; row < header_; ++row)
            put(headerPixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_));
        for (Row& block : bodyBlocks_) {
            for (size_t at = 0; at < block.size(); at += static_cast<size_t>(width_))
                put(block.data() + at);
            Row().swap(block);
        }
        for (int row = 0; row < footer_; ++row)
            put(footerPixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_));
    }
    *this = ScrollStitcher(heightLimit_);
}
