#include "BodySpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

struct BodySpool::File {
    int fd = -1;
    ~File() {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {
// An unnamed file in `folder`: O_TMPFILE where the file system has it, else a named one unlinked at once.
int OpenUnnamedFile(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string pattern = folder + "/glimmet-body-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.data());
    return fd;
}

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
} // namespace

BodySpool::BodySpool(std::string folder, std::size_t inMemory) : folder_(std::move(folder)), inMemory_(inMemory) {}

std::string BodySpool::DefaultFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

bool BodySpool::MoveToFile() {
    auto file = std::make_shared<File>();
    file->fd = OpenUnnamedFile(folder_);
    if (file->fd < 0 || !WriteAll(file->fd, memory_.data(), memory_.size()))
        return false;
    file_ = std::move(file);
    std::string().swap(memory_);
    return true;
}

bool BodySpool::Append(const char* data, std::size_t size) {
    if (!file_ && memory_.size() + size > inMemory_ && !MoveToFile())
        return false;
    size_ += size;
    if (file_)
        return WriteAll(file_->fd, data, size);
    memory_.append(data, size);
    return true;
}

ByteSource BodySpool::Take() {
    ByteSource bytes =
        file_ ? ByteSource::InFile(std::move(file_), file_->fd, 0, size_) : ByteSource::Owning(std::move(memory_));
    Discard();
    return bytes;
}

void BodySpool::Discard() {
    file_.reset();
    std::string().swap(memory_);
    size_ = 0;
}
