/*
 * Builds the host's settings in layers: built-in defaults, then one settings file, then the
 * command line, so a later layer replaces what an earlier one set. The file and the arguments
 * share setAppServer and timeoutSeconds, which hold an address or a deadline to the same rules
 * wherever it is written. Checks that involve several settings run once, after the last layer. Bad
 * input is reported by throwing std::runtime_error with text for the user.
 */
#include "Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "adapters/http/WebAddress.h"

namespace pedweb::hostapp {

namespace fs = std::filesystem;

namespace {

std::string trim(const std::string& s) {
    auto a = s.find_first_not_of(" \t\r");
    // A blank string has no first character to keep, and passing npos on to substr would throw.
    if (a == std::string::npos) return {};
    auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A variable that is set but empty counts as unset, so the fallback still applies.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string homeDir() { return envOr("HOME", "/tmp"); }

}  // namespace

std::string defaultDataDir() {
    return envOr("XDG_DATA_HOME", homeDir() + "/.local/share") + "/pedweb";
}

void setAppServer(Settings& s, const std::string& hostPort) {
    // The text "://" decides the form: with a scheme, the URL parser yields host, port and TLS;
    // without one, the text is split below as HOST:PORT and TLS is off.
    if (hostPort.find("://") != std::string::npos) {
        http::WebAddress address;
        try {
            address = http::parseWebAddress(hostPort, "Servidor de aplicação", "https");
        } catch (const std::invalid_argument& e) {
            // std::invalid_argument is a logic_error, so it is turned into the runtime_error that
            // the other bad addresses raise.
            throw std::runtime_error(std::string(e.what()) + ".");
        }
        // Only host, port and TLS are stored, so a path would be lost without notice; it is
        // refused instead.
        if (!address.basePath.empty())
            throw std::runtime_error("Servidor de aplicação inválido: '" + hostPort +
                                     "' (sem caminho depois da porta).");
        s.appServerHost = address.host;
        s.appServerPort = address.port;
        s.appServerTls = address.secure();
        return;
    }
    // The last colon starts the port, which lets a bracketed IPv6 host keep its own colons:
    // "[::1]:8080" splits into "[::1]" and "8080", and the host is stored as "::1" once the
    // brackets come off. A colon at position 0 means that there is no host.
    auto colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::runtime_error("Servidor de aplicação inválido: '" + hostPort +
                                 "' (use HOST:PORTA ou https://HOST:PORTA).");
    std::string port = hostPort.substr(colon + 1);
    int n = 0;
    try {
        std::size_t used = 0;
        n = std::stoi(port, &used);
        // stoi stops at the first character it cannot use: "80x" gives 80 with used = 2 against a
        // size of 3, so n becomes 0, which the range check below refuses. An empty port, or one
        // too large for an int, throws and ends in the same 0.
        if (used != port.size()) n = 0;
    } catch (const std::exception&) {
        n = 0;
    }
    if (n <= 0 || n > 65535)
        throw std::runtime_error("Porta inválida no servidor de aplicação: '" + hostPort + "'.");
    std::string host = hostPort.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // Nothing is stored until every check has passed, so a bad address leaves the settings as they
    // were. TLS is cleared explicitly because the settings file may have set an https address that
    // this one replaces.
    s.appServerHost = host;
    s.appServerPort = n;
    s.appServerTls = false;
}

namespace {

// A call's deadline in seconds: a whole number from 1 to 120.
int timeoutSeconds(const std::string& text) {
    // Zero marks text that is not wholly a number, so "30s" and an empty value fail the range
    // check with the same message as 500.
    int n = 0;
    try {
        std::size_t used = 0;
        n = std::stoi(text, &used);
        if (used != text.size()) n = 0;
    } catch (const std::exception&) {
        n = 0;
    }
    if (n < 1 || n > 120)
        throw std::runtime_error("Tempo de espera do servidor de aplicação inválido: '" + text +
                                 "' (use de 1 a 120 segundos).");
    return n;
}

}  // namespace

void readSettingsFile(const std::string& path, Settings& s) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("Não foi possível ler o arquivo de configuração '" + path + "'.");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error message matches the
        // line in the file.
        ++number;
        line = trim(line);
        // A '#' starts a comment only as the first character of the trimmed line; after a value it
        // is part of the value.
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line, so a value may contain more of them: "a = b=c" gives the
        // key "a" and the value "b=c".
        auto eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("Linha " + std::to_string(number) + " de '" + path +
                                     "' sem '=': " + line);
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        // A repeated key replaces the earlier value, and an unknown key is an error, so a misspelt
        // one does not go unnoticed.
        if (key == "app_server") setAppServer(s, value);
        else if (key == "app_server_token_file") s.appServerTokenFile = value;
        else if (key == "app_server_ca_file") s.appServerCaFile = value;
        else if (key == "app_server_timeout") s.appServerTimeout = timeoutSeconds(value);
        else if (key == "host_db") s.hostDb = value;
        else if (key == "module") s.modulePath = value;
        else if (key == "data_dir") s.dataDir = value;
        else
            throw std::runtime_error("Configuração desconhecida '" + key + "' na linha " +
                                     std::to_string(number) + " de '" + path + "'.");
    }
}

Settings parseSettings(const std::vector<std::string>& args, const std::string& executableDir) {
    Settings s;
    // Beside the executable in a build tree; in the private library folder
    // once installed.
    s.modulePath = (fs::path(executableDir) / "libped14000.so").string();
    // If neither place has the module, the path beside the executable stays and nothing fails
    // here, since the settings file or --module can still replace it.
    if (!fs::exists(s.modulePath)) {
        const fs::path installed =
            fs::path(executableDir) / PEDWEB_INSTALLED_MODULE_DIR / "libped14000.so";
        if (fs::exists(installed)) s.modulePath = installed.lexically_normal().string();
    }
    s.dataDir = defaultDataDir();

    // The settings file comes first so that the command line overrides it.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--config") s.configFile = args[i + 1];
    std::string userConfig =
        envOr("XDG_CONFIG_HOME", homeDir() + "/.config") + "/pedweb/pedweb.conf";
    // A file named with --config must be readable, because readSettingsFile throws otherwise; the
    // per-user file may be absent and is skipped when --config is given.
    if (s.configFile) readSettingsFile(*s.configFile, s);
    else if (fs::exists(userConfig)) readSettingsFile(userConfig, s);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option of its own. The reference a still names the option in the error
        // message.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::runtime_error("Falta o valor de " + a + ".");
            return args[++i];
        };
        // The value of --config was used before this loop, so its branch below only steps over it.
        if (a == "--driver") s.driver = true;
        else if (a == "--help" || a == "-h") s.help = true;
        else if (a == "--version") s.version = true;
        else if (a == "--front-end") s.frontEnd = value();
        else if (a == "--config") value();
        else if (a == "--app-server") setAppServer(s, value());
        else if (a == "--app-server-token-file") s.appServerTokenFile = value();
        else if (a == "--app-server-ca-file") s.appServerCaFile = value();
        else if (a == "--app-server-timeout") s.appServerTimeout = timeoutSeconds(value());
        else if (a == "--host-db") s.hostDb = value();
        else if (a == "--module") s.modulePath = value();
        else if (a == "--data-dir") s.dataDir = value();
        else throw std::runtime_error("Argumento desconhecido: " + a + "\n" + usageText());
    }
    if (s.frontEnd != "headless" && s.frontEnd != "qt")
        throw std::runtime_error("Interface desconhecida: '" + s.frontEnd +
                                 "' (use --front-end headless ou --front-end qt).");
    // Tested on the final settings, so the options may come in any order and from either source. A
    // file with an https address and a CA file therefore fails here when --app-server HOST:PORT
    // turns TLS off.
    if (s.appServerCaFile && !(s.appServerHost && s.appServerTls))
        throw std::runtime_error("app_server_ca_file só vale com app_server = https://HOST:PORTA.");
    if (s.frontEnd != "headless" && !s.driver)
        throw std::runtime_error("--front-end só vale com --driver.");
    // rfind with position 0 can match only at the start, which makes each of these a prefix test.
    if (s.hostDb && s.hostDb->rfind("sqlite:", 0) != 0 && s.hostDb->rfind("postgresql://", 0) != 0 &&
        s.hostDb->rfind("postgres://", 0) != 0)
        throw std::runtime_error("Banco de dados inválido: '" + *s.hostDb +
                                 "' (use sqlite:CAMINHO ou postgresql://...).");
    return s;
}

std::string usageText() {
    return "uso: pedweb-host [--driver [--front-end headless|qt]] [--config ARQUIVO]\n"
           "                 [--app-server HOST:PORTA|https://HOST:PORTA]\n"
           "                 [--app-server-token-file ARQUIVO] [--app-server-ca-file ARQUIVO]\n"
           "                 [--app-server-timeout SEGUNDOS]\n"
           "                 [--host-db sqlite:CAMINHO|postgresql://...]\n"
           "                 [--module CAMINHO] [--data-dir PASTA] [--help] [--version]\n"
           "\n"
           "  --driver           um roteiro na entrada padrão usa as telas (uma linha JSON por\n"
           "                     pedido, uma por resposta)\n"
           "  --app-server https://HOST:PORTA\n"
           "                     o servidor de aplicação por TLS: certificado e nome sempre\n"
           "                     conferidos, com as autoridades do sistema\n"
           "  --app-server-ca-file ARQUIVO\n"
           "                     certificados (PEM) de autoridades aceitas além das do sistema\n"
           "  --app-server-timeout SEGUNDOS\n"
           "                     quanto uma chamada espera a resposta do servidor (1 a 120;\n"
           "                     padrão 30)\n"
           "  --front-end qt     com --driver: as telas são os widgets Qt da área de trabalho e\n"
           "                     cada ação chega a eles como eventos de mouse e teclado (vale\n"
           "                     QT_QPA_PLATFORM=offscreen ou um servidor X); o padrão é\n"
           "                     headless, só o modelo de controles, sem tela\n";
}

}  // namespace pedweb::hostapp
