#include "Options.h"

#include <cstdlib>
#include <fstream>
#include <type_traits>

const char* const kUsage = R"(Usage: glimmet-service [switches]

  --host HOST            address to listen on (default 127.0.0.1)
  --port PORT            port to listen on, 0 for any free one (default 8765)
  --data DIR             database and pictures (default ./glimmet-service-data)
  --db ADDRESS           PostgreSQL (postgresql://USER@HOST:PORT/DB) instead of the data folder
  --pictures DIR         with --db: the pictures' bytes in this folder, which instances share (else in the database)
  --move-pictures        with --db and --pictures: move the bytes kept in the database to the folder, then end
  --db-connections N     connections to it per instance (default 8)
  --spool DIR            where large request bodies wait while they arrive (default $TMPDIR or /tmp)
  --public-url URL       base of the links in replies (default http://HOST:PORT)
  --admin                serve the /admin/ control endpoints to loopback peers
  --max-body BYTES       largest request body (default 33554432)
  --max-pixels N         largest picture, width times height (default 50000000)
  --max-side N           largest picture side in pixels (default 16384)
  --stall-limit SECONDS  how long a stalled request is held (default 60)

Connections:
  --connections N          most connections open at once, one thread each (default 512)
  --client-connections N   most connections from one address, 0 for no bound (default 16)
  --limit-loopback         bound loopback peers too (exempt by default)
  --header-timeout SECONDS time for a request's headers to arrive (default 10)
  --min-body-rate BYTES    slowest body accepted, bytes a second after the headers' time (default 16384)
  --keep-alive SECONDS     how long an idle connection is kept open (default 2)
  --trusted-proxy ADDR     a proxy whose X-Forwarded-For names the client; unbounded (repeatable)

  --config FILE          switches from FILE, one a line without dashes: "port 8765", "admin"

Failure replies for the client's tests:
  --refuse-uploads[=TEXT]  answer uploads with {"error":{"text":TEXT}}
  --garbage                answer every service request with an HTML page, status 200
  --stall                  accept every service request and never answer it
  --gone ID,...|all        report these pictures as gone in the history check
  --fail WHAT[*N]=HOW[:ARG]
      WHAT: upload, history, delete, comment, edit or all; *N: only the next N requests
      HOW:  normal, pretty, refuse[:TEXT], raw:BODY, garbage, empty, http-error[:STATUS],
            drop, huge[:BYTES], stall[:SECONDS], dotted (upload ids and links end in ".jpg")
)";

namespace {
bool ParseCount(const std::string& text, unsigned long long low, unsigned long long high, unsigned long long& value) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

bool IsHttpUrl(const std::string& text) {
    return (text.rfind("http://", 0) == 0 && text.size() > 7) || (text.rfind("https://", 0) == 0 && text.size() > 8);
}
} // namespace

void ParseGoneList(const std::string& text, std::vector<std::string>& ids, bool& all) {
    ids.clear();
    all = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string id = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (id == "all")
            all = true;
        else if (!id.empty())
            ids.push_back(id);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

namespace {
// A config file holds the switches one a line, without their dashes: `name value`, `name = value` or `name` alone;
// blank lines and lines from # on are skipped.
bool ReadConfigFile(const std::string& path, std::vector<std::string>& arguments, std::string& message) {
    std::ifstream file(path);
    if (!file) {
        message = "--config: cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        auto trim = [](std::string text) {
            text.erase(0, text.find_first_not_of(" \t\r"));
            text.erase(text.find_last_not_of(" \t\r") + 1);
            return text;
        };
        line = trim(line);
        if (line.empty())
            continue;
        size_t split = line.find_first_of(" \t=");
        std::string name = line.substr(0, split);
        if (name == "config") {
            message = "--config: a config file cannot name another";
            return false;
        }
        arguments.push_back("--" + name);
        if (split == std::string::npos)
            continue;
        std::string value = trim(line.substr(split));
        if (!value.empty() && value[0] == '=')
            value = trim(value.substr(1));
        arguments.push_back(value);
    }
    return true;
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& given, ServiceOptions& options, std::string& message) {
    // A config file's switches stand where --config stands: later switches override them.
    std::vector<std::string> arguments;
    for (size_t i = 0; i < given.size(); ++i) {
        std::string path;
        if (given[i].rfind("--config=", 0) == 0)
            path = given[i].substr(9);
        else if (given[i] == "--config" && i + 1 < given.size())
            path = given[++i];
        else if (given[i] == "--config") {
            message = "--config needs a value";
            return CommandLine::Error;
        } else {
            arguments.push_back(given[i]);
            continue;
        }
        if (!ReadConfigFile(path, arguments, message))
            return CommandLine::Error;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
            hasValue = true;
        }
        auto needValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size()) {
                message = name + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        auto noValue = [&]() {
            if (hasValue)
                message = name + " takes no value";
            return !hasValue;
        };
        unsigned long long number = 0;
        // A number switch: its value in [low, high] or the message naming the range.
        auto count = [&](unsigned long long low, unsigned long long high, const char* unit, auto& target) {
            if (!needValue())
                return false;
            if (!ParseCount(value, low, high, number)) {
                message = name + " takes " + std::to_string(low) + " to " + std::to_string(high) + unit;
                return false;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(number);
            return true;
        };

        if (name == "--help" || name == "-h") {
            message = kUsage;
            return CommandLine::Help;
        } else if (name == "--host") {
            if (!needValue())
                return CommandLine::Error;
            options.host = value;
        } else if (name == "--port") {
            if (!needValue())
                return CommandLine::Error;
            if (!ParseCount(value, 0, 65535, number)) {
                message = "--port takes 0 to 65535";
                return CommandLine::Error;
            }
            options.port = static_cast<int>(number);
        } else if (name == "--data") {
            if (!needValue())
                return CommandLine::Error;
            options.dataDir = value;
        } else if (name == "--db") {
            if (!needValue())
                return CommandLine::Error;
            if (value.rfind("postgresql://", 0) != 0 && value.rfind("postgres://", 0) != 0) {
                message = "--db takes a postgresql:// address";
                return CommandLine::Error;
            }
            options.database = value;
        } else if (name == "--pictures") {
            if (!needValue())
                return CommandLine::Error;
            options.pictureFolder = value;
        } else if (name == "--move-pictures") {
            if (!noValue())
                return CommandLine::Error;
            options.movePictures = true;
        } else if (name == "--spool") {
            if (!needValue())
                return CommandLine::Error;
            options.spoolDir = value;
        } else if (name == "--db-connections") {
            if (!needValue())
                return CommandLine::Error;
            if (!ParseCount(value, 1, 256, number)) {
                message = "--db-connections takes 1 to 256";
                return CommandLine::Error;
            }
            options.databaseConnections = static_cast<size_t>(number);
        } else if (name == "--public-url") {
            if (!needValue())
                return CommandLine::Error;
            while (!value.empty() && value.back() == '/')
                value.pop_back();
            if (!IsHttpUrl(value)) {
                message = "--public-url takes an http:// or https:// address";
                return CommandLine::Error;
            }
            options.publicUrl = value;
        } else if (name == "--admin") {
            if (!noValue())
                return CommandLine::Error;
            options.admin = true;
        } else if (name == "--max-body") {
            if (!needValue())
                return CommandLine::Error;
            if (!ParseCount(value, 1024, 1ull << 32, number)) {
                message = "--max-body takes 1024 to 4294967296 bytes";
                return CommandLine::Error;
            }
            options.maxBodyBytes = static_cast<size_t>(number);
        } else if (name == "--max-pixels") {
            if (!needValue())
                return CommandLine::Error;
            if (!ParseCount(value, 1, 1ull << 32, number)) {
                message = "--max-pixels takes 1 to 4294967296";
                return CommandLine::Error;
            }
            options.maxPixels = number;
        } else if (name == "--stall-limit") {
            if (!needValue())
                return CommandLine::Error;
            if (!ParseCount(value, 1, 3600, number)) {
                message = "--stall-limit takes 1 to 3600 seconds";
                return CommandLine::Error;
            }
            options.stallSeconds = static_cast<int>(number);
        } else if (name == "--max-side") {
            if (!count(1, 1u << 20, " pixels", options.maxSide))
                return CommandLine::Error;
        } else if (name == "--connections") {
            if (!count(1, 65536, "", options.connections))
                return CommandLine::Error;
        } else if (name == "--client-connections") {
            if (!count(0, 65536, "", options.clientConnections))
                return CommandLine::Error;
        } else if (name == "--limit-loopback") {
            if (!noValue())
                return CommandLine::Error;
            options.limitLoopback = true;
        } else if (name == "--header-timeout") {
            if (!count(1, 3600, " seconds", options.headerSeconds))
                return CommandLine::Error;
        } else if (name == "--min-body-rate") {
            if (!count(1, 1ull << 32, " bytes", options.minBodyRate))
                return CommandLine::Error;
        } else if (name == "--keep-alive") {
            if (!count(1, 3600, " seconds", options.keepAliveSeconds))
                return CommandLine::Error;
        } else if (name == "--trusted-proxy") {
            if (!needValue())
                return CommandLine::Error;
            options.trustedProxies.push_back(value);
        } else if (name == "--refuse-uploads") {
            FailureSetting setting;
            setting.endpoints = {Endpoint::Upload};
            setting.rule.behaviour = Behaviour::Refuse;
            setting.rule.argument = value;
            options.failures.push_back(setting);
        } else if (name == "--garbage" || name == "--stall") {
            if (!noValue())
                return CommandLine::Error;
            FailureSetting setting;
            setting.endpoints.assign(kEndpoints.begin(), kEndpoints.end());
            setting.rule.behaviour = name == "--garbage" ? Behaviour::Garbage : Behaviour::Stall;
            options.failures.push_back(setting);
        } else if (name == "--gone") {
            if (!needValue())
                return CommandLine::Error;
            ParseGoneList(value, options.goneIds, options.goneAll);
        } else if (name == "--fail") {
            if (!needValue())
                return CommandLine::Error;
            FailureSetting setting;
            std::string error;
            if (!ParseFailureSetting(value, setting, error)) {
                message = "--fail " + value + ": " + error;
                return CommandLine::Error;
            }
            options.failures.push_back(setting);
        } else {
            message = "unknown switch " + arguments[i] + "\n\n" + kUsage;
            return CommandLine::Error;
        }
    }
    if ((!options.pictureFolder.empty() || options.movePictures) && options.database.empty()) {
        message = "--pictures and --move-pictures go with --db";
        return CommandLine::Error;
    }
    if (options.movePictures && options.pictureFolder.empty()) {
        message = "--move-pictures needs --pictures DIR";
        return CommandLine::Error;
    }
    return CommandLine::Run;
}
