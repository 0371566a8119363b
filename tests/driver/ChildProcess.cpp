#include "TestDriver.h"

#include <utility>

namespace testdriver {

namespace {

// Quotes one argument the way CommandLineToArgvW and the C runtime read it back: backslashes are literal except
// before a quote, where they are doubled, and the quote itself is escaped.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

std::wstring BuildCommandLine(const std::wstring& exe, const std::vector<std::wstring>& args) {
    // The program name is read up to the closing quote with no escapes; a path cannot contain a quote.
    std::wstring line = L"\"" + exe + L"\"";
    for (const std::wstring& arg : args) {
        line += L' ';
        AppendQuoted(line, arg);
    }
    return line;
}

std::wstring BesideThisExe(const std::wstring& fileName) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1) + fileName;
}

ChildProcess::~ChildProcess() {
    Close();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), pid_(std::exchange(other.pid_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Close();
        process_ = std::exchange(other.process_, nullptr);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

bool ChildProcess::Start(const std::wstring& exe, const std::vector<std::wstring>& args,
                         const std::wstring& workingDirectory) {
    if (process_ != nullptr) {
        return false;
    }
    std::wstring commandLine = BuildCommandLine(exe, args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &si, &pi)) {
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    return true;
}

bool ChildProcess::IsRunning() const {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::WaitForExit(DWORD timeoutMs) {
    if (process_ == nullptr || !WaitForHandle(process_, timeoutMs)) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) {
        return std::nullopt;
    }
    return code;
}

bool ChildProcess::Terminate(UINT exitCode, DWORD timeoutMs) {
    if (process_ == nullptr) {
        return false;
    }
    if (IsRunning()) {
        TerminateProcess(process_, exitCode);
    }
    return WaitForSingleObject(process_, Scaled(timeoutMs)) == WAIT_OBJECT_0;
}

void ChildProcess::Close() {
    if (process_ == nullptr) {
        return;
    }
    Terminate();
    CloseHandle(process_);
    process_ = nullptr;
    pid_ = 0;
}

} // namespace testdriver
