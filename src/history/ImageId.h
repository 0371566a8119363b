#pragma once
#include <optional>
#include <string>
#include <vector>

// An image id names the history's files. The service may give any id of 1 to 128 characters without control
// characters (nor unpaired surrogates), path separators, ':', '*', '?', '"', '<', '>' or '|', other than "." and "..",
// and not ending in '.' or a space.
bool IsAcceptableImageId(const std::wstring& imageId);
// 1 to 64 ASCII letters, digits, '-' and '_', but no device name (con, nul, com1, lpt1...): the ids that name their
// files unchanged, as they always have.
bool IsSafeImageId(const std::wstring& imageId);
// The name of an id's files without the extension: the id itself when it is safe; for any other acceptable id "~"
// followed by its UTF-8 bytes, each of a-z, 0-9, '-' and '_' as itself and every other as "~" and two lower-case hex
// digits. Reversible, of one letter case (the file system ignores case), and never a name of the safe kind, which
// holds no '~'. Empty text for an id that is not acceptable or whose name would be longer than kMaxImageIdFileStem.
std::wstring ImageIdFileStem(const std::wstring& imageId);
// The id a stem was made from; nothing for a text that no id gives.
std::optional<std::wstring> ImageIdFromFileStem(const std::wstring& stem);

// Leaves room for the pictures folder and the extension inside the system's usual path limit.
constexpr std::size_t kMaxImageIdFileStem = 180;

// The names among `files` (names in a pictures folder) that belong to no record: a file belongs to one when its name
// up to the last dot is one of `recordedStems` in any letter case, as the file system matches names.
std::vector<std::wstring> FilesOfNoRecord(const std::vector<std::wstring>& files,
                                          const std::vector<std::wstring>& recordedStems);
