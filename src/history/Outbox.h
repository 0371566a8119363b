#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The captured pictures as the upload handles them. A picture meant for the upload is written into the outbox before
// its first pass (the journal) and leaves it only once the service took it and its record is stored.
class PictureFiles {
public:
    virtual std::optional<std::string> ReadPicture(const std::wstring& path) = 0;
    virtual void DeletePicture(const std::wstring& path) = 0;
    // Every pass failed: the picture stays in the outbox for a later upload (Yes). When the outbox holds more than
    // its bound, it goes to where the user finds it instead (Full: `keptAt` names the new place), or stays where it
    // is when it cannot be moved (No: `keptAt` is its path). It is never deleted.
    enum class Kept { Yes, Full, No };
    virtual Kept KeepForLater(const std::wstring& path, std::wstring& keptAt) = 0;
    // The service refused a picture sent again for what it is: it moves out of the way of the others. True when moved.
    virtual bool SetAsideRefused(const std::wstring& path) = 0;
    // The pictures that wait for a later upload, oldest first.
    virtual std::vector<std::wstring> WaitingPictures() const = 0;

protected:
    ~PictureFiles() = default;
};

// Pictures on their way to the service, under their own names in a folder of their own until the service takes them
// (IsOutboxPictureName: nothing else there is ever touched). Bounded by OutboxHasRoomFor.
class Outbox : public PictureFiles {
public:
    // A picture over the bound goes to `overflowFolder` (the desktop).
    Outbox(std::wstring folder, std::wstring overflowFolder)
        : folder_(std::move(folder)), overflowFolder_(std::move(overflowFolder)) {}

    std::optional<std::string> ReadPicture(const std::wstring& path) override;
    void DeletePicture(const std::wstring& path) override;
    Kept KeepForLater(const std::wstring& path, std::wstring& keptAt) override;
    // Into the subfolder "Refused" (made unique with " (2)", " (3)"... when the name is taken).
    bool SetAsideRefused(const std::wstring& path) override;
    // Full paths.
    std::vector<std::wstring> WaitingPictures() const override;
    std::size_t Count() const;
    // Where the pictures for the upload are written; made when missing.
    const std::wstring& Folder() const { return folder_; }
    // Opens the folder in Explorer, when it exists.
    void OpenFolder() const;

private:
    std::wstring folder_;
    std::wstring overflowFolder_;
};
