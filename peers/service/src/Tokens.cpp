#include "Tokens.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace {
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;

void FillRandom(unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t got = getrandom(data, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("getrandom failed");
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
}

std::string RandomText(size_t length) {
    std::string text;
    unsigned char pool[64];
    while (text.size() < length) {
        FillRandom(pool, sizeof pool);
        for (unsigned char byte : pool) {
            // Bytes from 252 up would favour the first letters: drop them.
            if (byte >= 256 - 256 % kAlphabetSize)
                continue;
            text += kAlphabet[byte % kAlphabetSize];
            if (text.size() == length)
                break;
        }
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

std::string NewImageId() {
    return RandomText(14);
}

std::string NewSecret() {
    return RandomText(32);
}

bool IsSafeToken(const std::string& text) {
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool IsUserId(const std::string& text) {
    if (text.size() != 16)
        return false;
    for (char c : text)
        if (!IsDigit(c) && !(c >= 'A' && c <= 'F'))
            return false;
    return true;
}

bool IsUploadKey(const std::string& text) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1))
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 2147483646u;
}

bool IsLoopbackPeer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

namespace {
bool IsNumericAddress(const std::string& text) {
    if (text.empty() || text.size() > 45)
        return false;
    for (char c : text) {
        bool ok = IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}
} // namespace

std::string ForwardedClient(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<std::string>& trusted) {
    std::string client = peer;
    size_t end = forwardedFor.size();
    while (Contains(trusted, client) && end > 0) {
        size_t comma = forwardedFor.rfind(',', end - 1);
        size_t start = comma == std::string::npos ? 0 : comma + 1;
        std::string hop = forwardedFor.substr(start, end - start);
        hop.erase(0, hop.find_first_not_of(" \t"));
        hop.erase(hop.find_last_not_of(" \t") + 1);
        if (!IsNumericAddress(hop))
            break;
        client = hop;
        if (comma == std::string::npos)
            break;
        end = comma;
    }
    return client;
}

bool SecretsEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
