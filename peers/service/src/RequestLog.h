#pragma once
// One log line per request: time, peer, method, path (never the query), status, duration and what the request came
// to. The server runs a request's routing, handler and logger on one thread, so that a handler's note reaches the
// line without being passed along.
#include <functional>
#include <string>

#include "HttpFwd.h"

using LogSink = std::function<void(const std::string& line)>;

// Whole lines to stderr, also when several threads log at once.
LogSink StderrSink();

// Starts the clock and clears the note of the request this thread is about to handle.
void StartRequestNote();
// What the request came to, for its line; a later note replaces an earlier one.
void Note(std::string text);
// Seconds since this thread's request began.
double RequestSeconds();
std::string RequestLogLine(const httplib::Request& req, const httplib::Response& res);
