#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

// A program as a child process with its stdout and stderr on pipes. The destructor kills it if it
// still runs, so that a failing test leaves nothing behind. With `logFile` its stderr goes to that file instead (a
// long run's request log would fill a pipe nobody reads until the end).
class ChildProcess {
    using Clock = std::chrono::steady_clock;

public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& logFile = {}) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (logFile.empty())
            posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> all = {program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (failed)
            throw std::runtime_error("cannot start " + program);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // The first stdout line, or empty when none comes before the deadline.
    std::string FirstLine(std::chrono::seconds timeout) {
        std::string text;
        auto deadline = Clock::now() + timeout;
        while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
            if (!ReadSome(out_, text, deadline))
                break;
        }
        return text.substr(0, text.find('\n'));
    }

    // The exit code, or -1 when the process has not ended before the deadline.
    int Wait(std::chrono::seconds timeout) {
        auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            poll(nullptr, 0, 10);
        }
        return -1;
    }

    void Signal(int number) { kill(pid_, number); }
    pid_t Pid() const { return pid_; }

    // Everything the process wrote to stderr; call after it has ended.
    std::string Errors() {
        std::string text;
        while (ReadSome(err_, text, Clock::now() + std::chrono::seconds(5))) {
        }
        return text;
    }

private:
    static bool ReadSome(int fd, std::string& text, Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

#ifdef GLIMMET_SERVICE_EXE
// The service executable of this build as a child process.
class ChildService : public ChildProcess {
public:
    explicit ChildService(const std::vector<std::string>& arguments, const std::string& logFile = {})
        : ChildProcess(GLIMMET_SERVICE_EXE, arguments, logFile) {}
};
#endif
