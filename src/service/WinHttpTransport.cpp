#include "service/WinHttpTransport.h"

#include <winhttp.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/Utf8.h"

namespace {
using UniqueInternet = Unique<HINTERNET, &WinHttpCloseHandle>;

// The reply's Content-Type as sent (its value is ASCII by the rules of the header), or empty text.
std::string ContentTypeOf(HINTERNET request) {
    wchar_t value[256] = {};
    DWORD size = sizeof value;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX, value, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    std::string text;
    for (const wchar_t* c = value; *c; ++c)
        text.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    return text;
}

// One attempt, shared by the caller and its worker: the caller may stop waiting, and the worker then frees it.
struct Exchange {
    HttpPost post;
    std::wstring userAgent;
    size_t replyLimit = 0;
    HttpAttempt result;
    UniqueHandle done;
};

HINTERNET OpenSession(const std::wstring& userAgent) {
    // The automatic setting follows the system's proxy configuration; older systems only know the default one.
    HINTERNET session = WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

// The whole exchange with the server, synchronous, on the worker thread. Completed only for a 2xx status and a reply
// read to its announced end.
HttpAttempt Exchanged(const Exchange& exchange) {
    const HttpPost& post = exchange.post;
    URL_COMPONENTS url{};
    url.dwStructSize = sizeof url;
    url.dwHostNameLength = static_cast<DWORD>(-1);
    url.dwUrlPathLength = static_cast<DWORD>(-1);
    url.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(post.url.c_str(), 0, 0, &url))
        return {};
    const std::wstring host(url.lpszHostName, url.dwHostNameLength);
    const std::wstring path =
        std::wstring(url.lpszUrlPath, url.dwUrlPathLength) + std::wstring(url.lpszExtraInfo, url.dwExtraInfoLength);

    UniqueInternet session(OpenSession(exchange.userAgent));
    if (!session)
        return {};
    const int connectMs = static_cast<int>(post.connectTimeoutMs);
    const int readMs = static_cast<int>(post.readTimeoutMs);
    WinHttpSetTimeouts(session.get(), connectMs, connectMs, readMs, readMs);
    UniqueInternet connection(WinHttpConnect(session.get(), host.c_str(), url.nPort, 0));
    if (!connection)
        return {};
    UniqueInternet request(WinHttpOpenRequest(connection.get(), L"POST", path.empty() ? L"/" : path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              url.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return {};
    // A redirected POST would arrive elsewhere, or as a GET without its body: a 3xx counts as a failed attempt.
    DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    // The read time-out also bounds the wait for the reply's headers, which has a separate (and, under Wine,
    // unbounded) time-out of its own.
    DWORD headersTimeout = post.readTimeoutMs;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headersTimeout, sizeof headersTimeout);

    const std::wstring headers = L"Content-Type: " + WidenAscii(post.contentType);
    const std::string empty;
    const std::string& body = post.body ? *post.body : empty;
    const DWORD size = static_cast<DWORD>(body.size());
    if (!WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(-1), const_cast<char*>(body.data()),
                            size, size, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return {};

    DWORD status = 0;
    DWORD length = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &length, WINHTTP_NO_HEADER_INDEX) ||
        status < 200 || status > 299)
        return {};
    DWORD announced = 0;
    length = sizeof announced;
    const bool hasLength =
        WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &announced, &length, WINHTTP_NO_HEADER_INDEX) != FALSE;

    HttpAttempt attempt;
    attempt.contentType = ContentTypeOf(request.get());
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read))
            return {}; // the connection broke off
        if (read == 0)
            break;
        if (attempt.body.size() + read > exchange.replyLimit) {
            attempt.completed = true; // a reply, but one too large to be read: it stays empty
            attempt.body.clear();
            return attempt;
        }
        attempt.body.append(chunk.data(), read);
    }
    if (hasLength && attempt.body.size() != announced)
        return {}; // closed before the announced end
    attempt.completed = true;
    return attempt;
}

DWORD WINAPI Worker(void* parameter) {
    std::unique_ptr<std::shared_ptr<Exchange>> owner(static_cast<std::shared_ptr<Exchange>*>(parameter));
    Exchange& exchange = **owner;
    exchange.result = Exchanged(exchange);
    SetEvent(exchange.done.get());
    return 0;
}
} // namespace

WinHttpTransport::WinHttpTransport(std::wstring userAgent, size_t replyLimit)
    : userAgent_(std::move(userAgent)), replyLimit_(replyLimit),
      cancelEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WinHttpTransport::~WinHttpTransport() = default;

void WinHttpTransport::CancelAll() {
    cancelled_ = true;
    SetEvent(cancelEvent_.get());
}

HttpAttempt WinHttpTransport::Post(const HttpPost& post) {
    if (cancelled_)
        return {};
    auto exchange = std::make_shared<Exchange>();
    exchange->post = post;
    exchange->userAgent = userAgent_;
    exchange->replyLimit = replyLimit_;
    exchange->done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!exchange->done)
        return {};
    auto* handOver = new std::shared_ptr<Exchange>(exchange);
    UniqueHandle thread(CreateThread(nullptr, 0, &Worker, handOver, 0, nullptr));
    if (!thread) {
        delete handOver;
        return {};
    }
    ++running_;
    const bool finished = PumpUntil(exchange->done.get());
    --running_;
    // The event's signal orders the worker's writes before this read.
    return finished ? exchange->result : HttpAttempt{};
}

bool WinHttpTransport::PumpUntil(HANDLE done) {
    const HANDLE handles[] = {done, cancelEvent_.get()};
    for (;;) {
        if (cancelled_)
            return false;
        const DWORD woke = MsgWaitForMultipleObjectsEx(2, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_OBJECT_0 + 2)
            return false; // cancelled, or the wait itself failed
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The program is ending: let the stack unwind, and leave the quit for the outer loop.
                CancelAll();
                PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            // A flood of messages must not hide the end of the attempt, nor a cancellation by a handler.
            if (cancelled_)
                return false;
            if (WaitForSingleObject(done, 0) == WAIT_OBJECT_0)
                return true;
        }
    }
}
