#pragma once
// The local records as the upload sees them. Portable: the history component implements it.
#include <string>
#include <string_view>

// An upload the service accepted.
struct AcceptedUpload {
    std::wstring key;     // the pass's upload key, in decimal
    std::wstring imageId; // one the records accept (AcceptsImageId)
    std::wstring link;
    std::wstring path;        // the uploaded file, deleted once the upload has been handled
    std::string_view picture; // the uploaded bytes, valid during the call that hands them over
};

class UploadRecords {
public:
    // The id will name the local record's files and registry entries: a reply with an id the records refuse is
    // unreadable.
    virtual bool AcceptsImageId(const std::wstring& imageId) = 0;
    // Records the upload and makes its preview from the bytes that were sent; the picture file still exists here.
    // True once the record is stored: only then may the picture go.
    virtual bool UploadAccepted(const AcceptedUpload& upload) = 0;
    // An action of the history, or its command, is on the stack: pictures waiting for a later upload wait on.
    virtual bool ActionOnTheStack() const = 0;

protected:
    ~UploadRecords() = default;
};
