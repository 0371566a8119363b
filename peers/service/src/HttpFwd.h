#pragma once
// The cpp-httplib types the service's headers name, declared without the library's large header.
namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib
