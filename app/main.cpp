// pedweb-host: loads the module on demand and shows its screens, on the
// desktop or, with --driver, to a script on standard input.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "Desktop.h"
#include "Driver.h"
#include "DriverFrontEnd.h"
#include "HostRuntime.h"
#include "ModuleLoader.h"
#include "Settings.h"
#include "pedweb/Version.h"

namespace {

// On Linux this link gives the running binary's real path, even when it was started through PATH
// or a symbolic link. If it cannot be read, argv[0] is resolved against the current directory.
std::string executableDir(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0);
    return self.parent_path().string();
}

int runDriver(const pedweb::hostapp::Settings& settings) {
    using namespace pedweb::hostapp;
    ModuleLoader module(settings.modulePath);  // outlives the screens it holds code for
    DriverChannel channel(std::cin, std::cout);
    // The front end is built before the driver it has to pump, so its callback holds a reference
    // to this pointer. The pointer must be filled in before anything waits on the front end, hence
    // before attach and run.
    Driver* driver = nullptr;
    DriverFrontEnd frontEnd(channel, [&driver](const std::function<bool()>& done) {
        return driver->pumpUntil(done);
    });
    ModelUser user(frontEnd);
    HostRuntime runtime(settings, frontEnd);
    Driver served(channel, module, user);
    driver = &served;
    served.attach(runtime.application());
    return served.run();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pedweb::hostapp;
    std::vector<std::string> args(argv + 1, argv + argc);
    Settings settings;
    try {
        settings = parseSettings(args, executableDir(argv[0]));
    } catch (const std::exception& e) {
        std::cerr << "pedweb-host: " << e.what() << '\n';
        // Exit status 2 means bad settings; 1, below, means a failure while starting or running.
        return 2;
    }
    // Version and help are answered before the module is loaded; with both given, the version
    // wins.
    if (settings.version) {
        std::cout << "pedweb-host " << pedweb::kVersion << '\n';
        return 0;
    }
    if (settings.help) {
        std::cout << usageText();
        return 0;
    }
    try {
        // The Qt case goes first because the next test is true for it as well.
        if (settings.driver && settings.frontEnd == "qt") return runQtDriver(settings, argc, argv);
        if (settings.driver) return runDriver(settings);
        return runDesktop(settings, argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "pedweb-host: " << e.what() << '\n';
        return 1;
    }
}
