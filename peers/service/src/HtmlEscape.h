#pragma once
// Text made safe for an HTML page, inside elements and inside quoted attribute values alike. Self-contained, so that
// whatever checks the service's pages can escape what it expects to find on them the same way.
#include <string>

inline std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
