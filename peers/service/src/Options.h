#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FailureModes.h"

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8765; // 0: any free port
    std::string dataDir = "glimmet-service-data";
    std::string database; // a PostgreSQL address instead of the data folder; it may hold a password: never logged
    size_t databaseConnections = 8;
    std::string pictureFolder; // with a database: the pictures' bytes there instead of in the database
    bool movePictures = false; // move the bytes kept in the database to pictureFolder, then end
    std::string spoolDir;      // where large bodies wait while they arrive; empty: TMPDIR or /tmp
    std::string publicUrl;     // empty: http://HOST:PORT
    bool admin = false;        // the /admin/ control endpoints, answered to loopback peers only
    size_t maxBodyBytes = 32u << 20;
    unsigned maxSide = 16384;
    std::uint64_t maxPixels = 50000000;
    int stallSeconds = 60;
    // Connections: every open one has a thread of its own, at most `connections`; at most `clientConnections` from
    // one address (0: no bound), loopback peers (unless `limitLoopback`) and trusted proxies exempt. A request's
    // headers must arrive within `headerSeconds`, its body at `minBodyRate` bytes a second after that.
    size_t connections = 512;
    size_t clientConnections = 16;
    bool limitLoopback = false;
    int headerSeconds = 10;
    size_t minBodyRate = 16384;
    int keepAliveSeconds = 2;
    std::vector<std::string> trustedProxies; // peers whose X-Forwarded-For names the client
    std::vector<FailureSetting> failures;
    std::vector<std::string> goneIds;
    bool goneAll = false;
};

enum class CommandLine { Run, Help, Error };

// Reads the switches; on Help or Error `message` holds the text to print.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, ServiceOptions& options, std::string& message);

// Splits "A,B" into ids; "all" sets `all`.
void ParseGoneList(const std::string& text, std::vector<std::string>& ids, bool& all);

extern const char* const kUsage;
