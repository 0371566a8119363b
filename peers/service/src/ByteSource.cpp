#include "ByteSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Closes a file descriptor when it goes out of scope.
struct ScopedFd {
    int fd;
    ~ScopedFd() {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

ByteSource::ByteSource(const std::string& memory) : memory_(memory.data()), size_(memory.size()) {}

ByteSource ByteSource::Owning(std::string memory) {
    auto owned = std::make_shared<const std::string>(std::move(memory));
    ByteSource source(*owned);
    source.owner_ = owned;
    return source;
}

ByteSource ByteSource::InFile(std::shared_ptr<const void> owner, int fd, std::uint64_t offset, std::uint64_t size) {
    ByteSource source;
    source.owner_ = std::move(owner);
    source.fd_ = fd;
    source.offset_ = offset;
    source.size_ = size;
    return source;
}

bool ByteSource::ReadInto(std::uint64_t offset, char* out, std::size_t count) const {
    if (InMemory()) {
        std::memcpy(out, memory_ + offset, count);
        return true;
    }
    while (count > 0) {
        ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset_ + offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string ByteSource::Read(std::uint64_t offset, std::size_t count) const {
    if (offset >= size_)
        return {};
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    std::string out(count, '\0');
    if (!ReadInto(offset, out.data(), count))
        return {};
    return out;
}

std::size_t ByteSource::ReadSome(std::uint64_t offset, char* out, std::size_t count) const {
    if (offset >= size_)
        return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    return ReadInto(offset, out, count) ? count : 0;
}

ByteSource ByteSource::Slice(std::uint64_t offset, std::uint64_t count) const {
    ByteSource slice = *this;
    offset = std::min(offset, size_);
    slice.size_ = std::min(count, size_ - offset);
    if (InMemory())
        slice.memory_ = memory_ + offset;
    else
        slice.offset_ = offset_ + offset;
    return slice;
}

std::uint64_t ByteSource::Find(const std::string& pattern, std::uint64_t from) const {
    if (pattern.empty() || from >= size_ || size_ - from < pattern.size())
        return pattern.empty() && from <= size_ ? from : npos;
    if (InMemory()) {
        const char* begin = memory_ + from;
        const char* end = memory_ + size_;
        const char* found = std::search(begin, end, pattern.begin(), pattern.end());
        return found == end ? npos : static_cast<std::uint64_t>(found - memory_);
    }
    // Pieces overlap by the pattern's length less one, so that a match across two pieces is seen.
    const std::uint64_t step = kPiece - pattern.size() + 1;
    std::unique_ptr<char[]> piece(new char[kPiece]);
    for (std::uint64_t at = from; at + pattern.size() <= size_; at += step) {
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - at));
        if (!ReadInto(at, piece.get(), count))
            return npos;
        const char* found = std::search(piece.get(), piece.get() + count, pattern.begin(), pattern.end());
        if (found != piece.get() + count)
            return at + static_cast<std::uint64_t>(found - piece.get());
    }
    return npos;
}

bool ByteSource::WriteTo(int fd) const {
    return ForEachPiece([fd](const char* data, std::size_t size) { return WriteAll(fd, data, size); });
}

bool ByteSource::SameAsFile(const std::string& path) const {
    ScopedFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0 || ::lseek(file.fd, 0, SEEK_END) != static_cast<off_t>(size_))
        return false;
    ByteSource other = InFile(nullptr, file.fd, 0, size_);
    std::unique_ptr<char[]> theirs(new char[kPiece]);
    std::uint64_t at = 0;
    return ForEachPiece([&](const char* data, std::size_t size) {
        bool same = other.ReadInto(at, theirs.get(), size) && std::memcmp(theirs.get(), data, size) == 0;
        at += size;
        return same;
    });
}
