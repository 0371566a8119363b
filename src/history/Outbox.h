#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The captured pictures as the upload handles them.
class PictureFiles {
public:
    virtual std::optional<std::string> ReadPicture(const std::wstring& path) = 0;
    virtual void DeletePicture(const std::wstring& path) = 0;
    // Every pass failed: the picture is moved to where it waits for a later upload (Yes), or is left where it is
    // (Full: no room left; No: it could not be moved).
    enum class Kept { Yes, Full, No };
    virtual Kept KeepForLater(const std::wstring& path) = 0;
    // The pictures that wait for a later upload, oldest first.
    virtual std::vector<std::wstring> WaitingPictures() const = 0;

protected:
    ~PictureFiles() = default;
};

// Pictures whose upload failed, kept under their own names in a folder of their own until the service takes them.
// Bounded by OutboxHasRoomFor.
class Outbox : public PictureFiles {
public:
    explicit Outbox(std::wstring folder) : folder_(std::move(folder)) {}

    std::optional<std::string> ReadPicture(const std::wstring& path) override;
    void DeletePicture(const std::wstring& path) override;
    // Moves the picture in (made unique with " (2)", " (3)"... when the name is taken).
    Kept KeepForLater(const std::wstring& path) override;
    // Full paths.
    std::vector<std::wstring> WaitingPictures() const override;
    std::size_t Count() const;
    // Opens the folder in Explorer, when it exists.
    void OpenFolder() const;

private:
    std::wstring folder_;
};
