#pragma once
#include <windows.h>

#include <string>

#include "service/ServiceClient.h"
#include "service/WinHttpTransport.h"

// The program's one way to the image-hosting service: the requests over WinHTTP, speaking for the stored user id,
// their warnings shown as boxes (none once the program is ending) and their links opened with the shell.
class ServiceConnection : private RequestIdentity, private RequestPrompts {
public:
    explicit ServiceConnection(const std::wstring& baseUrl);
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    ServiceClient& Client() { return client_; }
    RequestIdentity& Identity() { return *this; }

    // The program is ending: running requests end as failed, later ones are not sent, no box is shown.
    void CancelAll() { transport_.CancelAll(); }
    bool Cancelled() const { return transport_.Cancelled(); }
    bool RequestsRunning() const { return transport_.Running() > 0; }

private:
    std::wstring UserId() override;
    std::uint32_t NextUploadKey() override;
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override;
    void OpenWebAddress(const std::wstring& address) override;

    WinHttpTransport transport_;
    ServiceClient client_;
};
