// zumbra-publisher-server --root DIR --port N [--log FILE]
// Serves the publisher's endpoints from the files under DIR on 127.0.0.1 until SIGINT or SIGTERM.
#include <signal.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "PublisherServer.h"

int main(int argc, char** argv) {
    using namespace zumbra::publisher;
    const auto line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "zumbra-publisher-server: " << line.error << "\n"
                  << "usage: zumbra-publisher-server --root DIR --port N [--log FILE]\n";
        return 2;
    }
    // Block the stop signals before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::ofstream logFile;
    std::ostream* log = &std::cout;
    if (!line.logPath.empty() && line.logPath != "-") {
        logFile.open(line.logPath, std::ios::app);
        if (!logFile) {
            std::cerr << "zumbra-publisher-server: cannot write the log " << line.logPath << "\n";
            return 1;
        }
        log = &logFile;
    }
    PublisherServer server({.root = line.root, .port = line.port, .log = log});
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "zumbra-publisher-server: " << error << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
