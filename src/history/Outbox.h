#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Pictures whose upload failed, kept under their own names in a folder of their own until the service takes them.
// Bounded by OutboxHasRoomFor.
class Outbox {
public:
    explicit Outbox(std::wstring folder) : folder_(std::move(folder)) {}

    enum class Kept { Yes, Full, Failed };
    // Moves the picture in (made unique with " (2)", " (3)"... when the name is taken); otherwise the picture is left
    // where it is.
    Kept Keep(const std::wstring& path);
    // Full paths, oldest first.
    std::vector<std::wstring> Pictures() const;
    std::size_t Count() const;
    const std::wstring& Folder() const { return folder_; }

private:
    std::wstring folder_;
};
