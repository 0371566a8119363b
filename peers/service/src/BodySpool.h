#pragma once
// A request body as it arrives: in memory while it is small, then in an unnamed temporary file, so that a large
// upload never lies whole in memory however many arrive at once.
#include <cstddef>
#include <memory>
#include <string>

#include "ByteSource.h"

class BodySpool {
public:
    // Past `inMemory` bytes the body moves to a file in `folder` that has no name and goes when the last source of
    // it does.
    BodySpool(std::string folder, std::size_t inMemory);

    // False when the file cannot be made or written; the body is then unusable.
    [[nodiscard]] bool Append(const char* data, std::size_t size);
    std::uint64_t Size() const { return size_; }
    // Everything appended, handed over: the spool is empty afterwards, the source keeps what it needs.
    ByteSource Take();
    // Drops what was kept (a body over its limit): memory and file.
    void Discard();

    // The folder for spooled bodies: TMPDIR, else /tmp.
    static std::string DefaultFolder();

private:
    struct File;
    bool MoveToFile();

    std::string folder_;
    std::size_t inMemory_;
    std::string memory_;
    std::shared_ptr<File> file_;
    std::uint64_t size_ = 0;
};

// A body over `limit` bytes is refused; one past `inMemory` bytes is spooled to a file in `spoolFolder`.
struct BodyLimits {
    std::size_t limit = 0;
    std::size_t inMemory = 1u << 20;
    std::string spoolFolder = BodySpool::DefaultFolder();
};
