// glimmet-service: the reference image-hosting service. Prints one "listening on" line to stdout once it accepts
// connections, logs one line per request to stderr, and ends on SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Options.h"
#include "PostgresPictureStore.h"
#include "Service.h"

namespace {
bool IsLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Moves the pictures' bytes from the database to the picture folder; safe to stop and to run again.
int MovePictures(const ServiceOptions& options) {
    PostgresPool::Settings settings;
    settings.uri = options.database;
    settings.size = 1;
    PostgresPictureStore store(settings, options.pictureFolder);
    std::string error;
    std::uint64_t moved = 0;
    bool ok = store.Open(error) && store.MoveBytesToFolder(moved, error);
    std::printf("glimmet-service: moved %llu pictures to %s\n", static_cast<unsigned long long>(moved),
                options.pictureFolder.c_str());
    if (!ok)
        std::fprintf(stderr, "glimmet-service: %s\n", error.c_str());
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    ServiceOptions options;
    std::string message;
    switch (ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, message)) {
    case CommandLine::Help:
        std::fputs(message.c_str(), stdout);
        return 0;
    case CommandLine::Error:
        std::fprintf(stderr, "glimmet-service: %s\n", message.c_str());
        return 2;
    case CommandLine::Run:
        break;
    }

    if (options.movePictures)
        return MovePictures(options);

    // Block the stop signals in every thread; one thread waits for them and stops the service.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Service service(options);
    std::string error;
    if (!service.Bind(error)) {
        std::fprintf(stderr, "glimmet-service: %s\n", error.c_str());
        return 1;
    }
    if (!IsLoopbackHost(options.host))
        std::fprintf(stderr, "glimmet-service: warning: listening on %s, reachable from other machines\n",
                     options.host.c_str());

    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        service.Stop();
    });
    std::printf("glimmet-service: listening on %s (%s)\n", service.PublicUrl().c_str(),
                service.StorageDescription().c_str());
    std::fflush(stdout);
    bool ok = service.Run();
    // Run also returns when listening fails; wake the waiter so that it can end.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return ok ? 0 : 1;
}
