#pragma once
// Which files of the outbox are its pictures, and how many it holds: a service that stays away must not fill the disk.
// The oldest pictures stay; a new one that does not fit is not kept there.
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kOutboxMaxFiles = 200;
constexpr std::uint64_t kOutboxMaxBytes = 500ull * 1024 * 1024;

struct OutboxFile {
    std::wstring name;
    std::uint64_t bytes = 0;
    std::uint64_t writeTime = 0; // any clock that grows with time; ties go by name
};

// True when a picture of `bytes` still fits beside the held ones.
bool OutboxHasRoomFor(const std::vector<OutboxFile>& held, std::uint64_t bytes);
// The order in which they are sent again: the oldest first.
void SortOldestFirst(std::vector<OutboxFile>& files);
// The outbox's own pictures are JPEG files by name ("*.jpg" in any letter case): every picture it was ever given is
// one. Anything else lying there (desktop.ini, notes, a file being written under its temporary name) is not, and is
// never sent, moved or counted; nor is a hidden or system file, which the caller tells by its attributes.
bool IsOutboxPictureName(const std::wstring& name);
