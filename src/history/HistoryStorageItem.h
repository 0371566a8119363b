#pragma once
#include <string>
#include <vector>

// One upload as the history keeps it. A value type: copies are independent.
struct HistoryStorageItem {
    double UploadTime = 0; // days since 30 December 1899, local time; also names the entry key
    std::wstring ImageID;
    std::wstring URL;
    std::wstring Key; // the request key sent with the upload
    std::wstring PreviewPicturePath;
    std::wstring Comment; // kept in the comment file, not in the registry
};

using HistoryStorageItems = std::vector<HistoryStorageItem>;

// What a read of every record left out: entries that could not be read stay in the registry untouched, and their
// files stay too. `complete` is false when some entry's image id is not known (its files cannot be told from
// orphans) or the entries could not be listed.
struct HistoryReadReport {
    bool complete = true;
    std::vector<std::wstring> skippedImageIds;
};
