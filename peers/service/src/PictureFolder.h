#pragma once
// A folder of picture files that several service instances share. A file is named by the SHA-256 of its bytes
// (64 hexadecimal digits, in a subfolder of its first two), so that a name never comes from a request and two
// instances storing one picture write the same bytes to the same name. Each writes to a temporary name of its own
// first and renames it into place: a reader sees a whole file or none.
#include <string>

#include "ByteSource.h"

class PictureFolder {
public:
    explicit PictureFolder(std::string path);

    // Creates the folder and its temporary subfolder when missing.
    [[nodiscard]] bool Open(std::string& error);
    const std::string& Path() const { return path_; }

    // The name the bytes are stored under (their SHA-256); empty when they cannot be read.
    static std::string NameOf(const ByteSource& bytes);
    // Stores the bytes under `name` (their NameOf) unless a file of that name and size is there.
    [[nodiscard]] bool Put(const ByteSource& bytes, const std::string& name);
    bool Has(const std::string& name) const;
    bool Read(const std::string& name, std::string& bytes) const;
    void Remove(const std::string& name);
    // The folder can be listed: for the health check.
    bool Reachable() const;

    // 64 lower-case hexadecimal digits: the only names this folder takes.
    static bool IsName(const std::string& name);

private:
    std::string PathOf(const std::string& name) const;

    std::string path_;
};
