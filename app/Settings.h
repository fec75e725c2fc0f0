#pragma once
// pedweb-host's settings: from a settings file, then the command line.
#include <optional>
#include <string>
#include <vector>

namespace pedweb::hostapp {

struct Settings {
    bool driver = false;
    // Who shows the screens to the driver's script: "headless" (the control
    // model alone) or "qt" (the desktop's widgets, input as Qt events).
    std::string frontEnd = "headless";
    std::optional<std::string> configFile;
    std::optional<std::string> appServerHost;  // unset: embedded server
    int appServerPort = 0;
    bool appServerTls = false;                   // "https://" in app_server
    std::optional<std::string> appServerCaFile;  // authorities besides the system's
    std::optional<std::string> appServerTokenFile;  // the token sent to app_server
    std::optional<int> appServerTimeout;  // seconds a call waits for its reply (1 to 120)
    std::optional<std::string> hostDb;  // "sqlite:PATH" or "postgresql://..."; unset: embedded
    std::string modulePath;             // default: beside the executable
    std::string dataDir;                // default: per-user data folder
    bool help = false;
    bool version = false;
};

// Reads "key = value" lines (# comments): app_server, app_server_token_file,
// app_server_ca_file, app_server_timeout, host_db, module, data_dir.
// Throws std::runtime_error with a Portuguese message on a bad line.
void readSettingsFile(const std::string& path, Settings& s);

// Parses the command line over the defaults and the settings file it names
// (or the per-user one, when present). Throws on bad arguments.
Settings parseSettings(const std::vector<std::string>& args, const std::string& executableDir);

// "HOST:PORT" (plain HTTP, as before TLS) or "https://HOST[:PORT]" (or
// "http://…") into the settings; throws on a bad address.
void setAppServer(Settings& s, const std::string& address);

std::string defaultDataDir();
std::string usageText();

}  // namespace pedweb::hostapp
