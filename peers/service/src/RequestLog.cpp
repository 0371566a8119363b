#include "RequestLog.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

namespace {
struct RequestNote {
    std::chrono::steady_clock::time_point start;
    std::string text;
};
thread_local RequestNote tNote;

// Printable ASCII only, so that a path cannot forge lines.
std::string Printable(const std::string& text, size_t limit = 200) {
    std::string out;
    for (char c : text) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    return out;
}

std::string IsoTime() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
} // namespace

LogSink StderrSink() {
    auto mutex = std::make_shared<std::mutex>();
    return [mutex](const std::string& line) {
        std::lock_guard<std::mutex> lock(*mutex);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
}

void StartRequestNote() {
    tNote.start = std::chrono::steady_clock::now();
    tNote.text.clear();
}

void Note(std::string text) {
    tNote.text = std::move(text);
}

double RequestSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tNote.start).count();
}

std::string RequestLogLine(const httplib::Request& req, const httplib::Response& res) {
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tNote.start);
    // The path only: queries carry editor secrets. Keys travel in bodies, which are never logged.
    std::string line = IsoTime() + " " + Printable(req.remote_addr, 64) + " " + Printable(req.method, 16) + " " +
                       Printable(req.path) + " " + std::to_string(res.status) + " " + std::to_string(elapsed.count()) +
                       "ms";
    if (!tNote.text.empty())
        line += " " + Printable(tNote.text, 300);
    return line;
}
