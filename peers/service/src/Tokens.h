#pragma once
#include <string>
#include <vector>

// A fresh image id: 14 lower-case letters and digits (about 72 bits) from the kernel's random source. One letter case
// only, because the client names files and registry keys after the id and both are case-insensitive on Windows.
std::string NewImageId();
// A fresh secret for editor addresses: 32 characters of the same alphabet (about 165 bits).
std::string NewSecret();

// 1 to 64 ASCII letters, digits, '-' and '_': the only ids that reach a file name, a query or a page.
bool IsSafeToken(const std::string& text);
// What the client sends as its user id: 16 upper-case hexadecimal digits.
bool IsUserId(const std::string& text);
// What the client sends as an upload key: 0 to 2147483646 in decimal, no sign, no leading zeros.
bool IsUploadKey(const std::string& text);

// A peer's numeric address (as the server reports it) that belongs to this machine: 127.x.x.x, ::1, or 127.x.x.x
// mapped into IPv6.
bool IsLoopbackPeer(const std::string& address);

// The address a request comes from: the peer's, or when the peer is one of the `trusted` proxies, the nearest
// address before it in X-Forwarded-For (right to left, past further trusted proxies) that is no trusted proxy. An
// entry that is no numeric address ends the walk at the hop after it.
std::string ForwardedClient(const std::string& peer, const std::string& forwardedFor,
                            const std::vector<std::string>& trusted);

// Compares two secrets in a time that depends on their lengths only.
bool SecretsEqual(const std::string& a, const std::string& b);
