#pragma once
// A run of bytes that is either in memory or in a file, read in pieces: a request body, one of its parts, a picture
// on its way to a store. Large bodies stay in their file; only what is asked for is read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ByteSource {
public:
    ByteSource() = default;
    // Views `memory`, which must outlive every use of this source and its slices.
    ByteSource(const std::string& memory); // NOLINT: a string is a source wherever one is asked for
    // Owns `memory`.
    static ByteSource Owning(std::string memory);
    // Bytes [offset, offset + size) of the open file `fd`, which `owner` keeps open.
    static ByteSource InFile(std::shared_ptr<const void> owner, int fd, std::uint64_t offset, std::uint64_t size);

    std::uint64_t Size() const { return size_; }
    bool InMemory() const { return fd_ < 0; }
    // The bytes [offset, offset + count) clipped to the end; empty when a file read fails.
    std::string Read(std::uint64_t offset, std::size_t count) const;
    // The same into `out`, which has room for `count`: how many bytes it got, 0 at the end or when a read fails.
    std::size_t ReadSome(std::uint64_t offset, char* out, std::size_t count) const;
    // All of it: for the stores that keep bytes in memory.
    std::string ReadAll() const { return Read(0, static_cast<std::size_t>(size_)); }
    // The part [offset, offset + count), clipped to the end, as a source of its own.
    ByteSource Slice(std::uint64_t offset, std::uint64_t count) const;
    // Where `pattern` first starts at or after `from`; npos when nowhere.
    std::uint64_t Find(const std::string& pattern, std::uint64_t from) const;
    // Calls `take(data, size)` with the bytes in order, a piece at a time; false when a read or `take` fails.
    template <class Take> bool ForEachPiece(Take take) const;

    // Writes everything to the open file `fd` at its position; false on a failed read or write.
    [[nodiscard]] bool WriteTo(int fd) const;
    // True when the file at `path` holds exactly these bytes.
    bool SameAsFile(const std::string& path) const;

    static constexpr std::uint64_t npos = ~std::uint64_t{0};
    static constexpr std::size_t kPiece = 256 * 1024;

private:
    bool ReadInto(std::uint64_t offset, char* out, std::size_t count) const;

    std::shared_ptr<const void> owner_;
    const char* memory_ = nullptr;
    int fd_ = -1;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
};

template <class Take> bool ByteSource::ForEachPiece(Take take) const {
    if (InMemory()) {
        for (std::uint64_t at = 0; at < size_; at += kPiece)
            if (!take(memory_ + at, static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - at))))
                return false;
        return true;
    }
    std::unique_ptr<char[]> piece(new char[kPiece]);
    for (std::uint64_t at = 0; at < size_; at += kPiece) {
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - at));
        if (!ReadInto(at, piece.get(), count) || !take(piece.get(), count))
            return false;
    }
    return true;
}
