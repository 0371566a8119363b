#include "PictureFolder.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "Tokens.h"

namespace {
bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

constexpr const char* kTemporary = "/tmp";
} // namespace

PictureFolder::PictureFolder(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
}

bool PictureFolder::Open(std::string& error) {
    if (!MakeFolder(path_) || !MakeFolder(path_ + kTemporary)) {
        error = "cannot create the picture folder " + path_;
        return false;
    }
    return true;
}

std::string PictureFolder::NameOf(const ByteSource& bytes) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    bool read = bytes.ForEachPiece(
        [&](const char* data, std::size_t size) { return EVP_DigestUpdate(context.get(), data, size) == 1; });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!read || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

bool PictureFolder::IsName(const std::string& name) {
    if (name.size() != 64)
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string PictureFolder::PathOf(const std::string& name) const {
    return path_ + "/" + name.substr(0, 2) + "/" + name;
}

bool PictureFolder::Has(const std::string& name) const {
    struct stat file {};
    return IsName(name) && stat(PathOf(name).c_str(), &file) == 0;
}

bool PictureFolder::Put(const ByteSource& bytes, const std::string& name) {
    if (!IsName(name))
        return false;
    std::string path = PathOf(name);
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && static_cast<std::uint64_t>(existing.st_size) == bytes.Size())
        return true;
    if (!MakeFolder(path_ + "/" + name.substr(0, 2)))
        return false;
    // A random suffix: other instances may write this name at the same moment.
    std::string temporary = path_ + kTemporary + "/" + name + "." + NewImageId();
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = bytes.WriteTo(fd);
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

bool PictureFolder::Read(const std::string& name, std::string& bytes) const {
    if (!IsName(name))
        return false;
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

void PictureFolder::Remove(const std::string& name) {
    if (IsName(name))
        std::remove(PathOf(name).c_str());
}

bool PictureFolder::Reachable() const {
    struct stat folder {};
    return stat((path_ + kTemporary).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
}
