// pedweb-server: the application server as a service, and the commands
// that create, migrate, back up, restore and re-key its store.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "AppServer.h"
#include "MemorySettings.h"
#include "Schema.h"
#include "StoreBackup.h"
#include "StoreKey.h"
#include "StoreLock.h"
#include "StoreSetup.h"
#include "TokenFileWatch.h"
#include "pedweb/Version.h"
#include "adapters/sql/SqlConnection.h"

namespace {

using pedweb::server::AppServer;
using pedweb::server::AppServerConfig;
using pedweb::server::SecretBox;

constexpr const char* kUsage = R"(Uso: pedweb-server --db URL --secret-key-file ARQUIVO [opções]
     pedweb-server --db URL --backup ARQUIVO
     pedweb-server --db URL --restore ARQUIVO
     pedweb-server --db URL --secret-key-file ARQUIVO --rotate-key NOVO_ARQUIVO

  --db URL                sqlite:CAMINHO ou postgresql://usuario@servidor/banco
  --secret-key-file ARQ   chave dos segredos gravados (64 dígitos hexadecimais,
                          permissão 0600); com --init é criada quando falta e
                          o banco não guarda segredos
  --token-file ARQ        fichas de acesso aceitas em "Authorization: Bearer",
                          uma por linha, "TOKEN [NOME]", de 16 caracteres ou
                          mais (permissão 0600); relido com SIGHUP e quando
                          muda; com --init é criado quando falta; obrigatório
                          para servir, salvo --no-auth
  --no-auth               aceita chamadas sem ficha (só em endereço de loopback)
  --listen ENDEREÇO:PORTA endereço de escuta (padrão 127.0.0.1:8450; IPv6 entre
                          colchetes: [::1]:8450)
  --tls-cert ARQ          certificado TLS (PEM, com a cadeia); com --tls-key
  --tls-key ARQ           chave privada do certificado TLS (PEM)
  --insecure-network      permite escutar fora do loopback sem TLS
  --max-connections N     conexões simultâneas; as demais recebem 503 (padrão 1024)
  --max-connections-per-peer N
                          conexões de um mesmo endereço (padrão: um quarto de
                          --max-connections, ao menos 8)
  --metrics-listen END:PORTA
                          serve GET /metrics neste outro endereço (desligado
                          por padrão); fora do loopback exige
                          --metrics-token-file ou --metrics-insecure
  --metrics-token-file ARQ
                          fichas aceitas em GET /metrics (mesmo formato de
                          --token-file)
  --metrics-insecure      serve /metrics sem ficha fora do loopback
  --threads N             trabalhadores HTTP e conexões ao banco (padrão 8)
  --max-body BYTES        maior corpo de requisição aceito (padrão 67108864)
  --sqlite-cache-mb N     cache de páginas de cada conexão SQLite, em MiB (padrão 2)
  --sqlite-mmap-mb N      arquivo SQLite mapeado em memória até N MiB em cada
                          conexão; 0 desliga (padrão 0)
  --init                  cria ou atualiza o esquema do banco e termina
  --init-if-new           na primeira partida (sem banco e sem chave) cria a
                          chave, as fichas e o banco; depois só atende
  --seed-demo             grava os dados de demonstração num banco vazio
  --quiet                 não escreve o registro de requisições
  --backup ARQ            copia o banco SQLite para ARQ, mesmo em serviço
  --restore ARQ           grava a cópia ARQ num banco SQLite que ainda não existe
  --rotate-key NOVO_ARQ   sela de novo todos os segredos com a chave de NOVO_ARQ
                          (criada quando falta); a chave antiga deixa de abri-los
  --version               mostra a versão
  --help                  mostra esta ajuda
)";

// Exit status of a start refused for want of the store or its key, or for
// a configuration that cannot work (EX_CONFIG: the service manager does not
// restart on it).
constexpr int kRefused = 78;

enum class Command { Serve, Init, Backup, Restore, RotateKey };

struct Options {
    AppServerConfig config;
    Command command = Command::Serve;
    std::string keyFile, tokenFile, file;
    bool initIfNew = false;
    bool noAuth = false;
    bool insecureNetwork = false;
    bool quiet = false;
    std::string metricsTokenFile;
    bool metricsInsecure = false;
};

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "pedweb-server: " << message << "\n\n" << kUsage;
    std::exit(2);
}

[[noreturn]] void configurationError(const std::string& message) {
    std::cerr << "pedweb-server: " << message << std::endl;
    std::exit(kRefused);
}

// "HOST:PORT", or "[IPV6]:PORT"; the host comes back without brackets.
std::pair<std::string, int> address(const std::string& option, const std::string& text,
                                    const std::function<unsigned long long(const std::string&)>& number) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) usageError(option + " espera ENDEREÇO:PORTA");
    const auto port = number(text.substr(colon + 1));
    if (port > 65535) usageError("porta inválida em " + option);
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        usageError(option + ": um endereço IPv6 vai entre colchetes, como [::1]:8450");
    return {host, static_cast<int>(port)};
}

// How an address is written back with its port.
std::string withPort(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Serving asks for a credential on every call, and for TLS off loopback;
// each weaker choice must be spelled out.
void checkWhoMayCall(const Options& o) {
    const auto& http = o.config.http;
    const bool loopback = pedweb::server::isLoopbackAddress(http.host);
    if (o.noAuth && !o.tokenFile.empty()) usageError("--no-auth e --token-file se excluem");
    if (o.tokenFile.empty() && !o.noAuth)
        usageError("falta --token-file (ou --no-auth, só num endereço de loopback)");
    if (o.noAuth && !loopback)
        usageError("--no-auth só é aceito num endereço de loopback (127.0.0.1, ::1)");
    if (http.tlsCertFile.empty() != http.tlsKeyFile.empty())
        usageError("--tls-cert e --tls-key vão juntos");
    if (!loopback && http.tlsCertFile.empty() && !o.insecureNetwork)
        usageError("escutar em " + http.host +
                   " exige TLS (--tls-cert e --tls-key) ou --insecure-network");
    // The metrics tell who calls and how much: off loopback, only to who
    // brings their token, unless the operator says otherwise.
    if (o.config.metricsPort >= 0 && !pedweb::server::isLoopbackAddress(o.config.metricsHost) &&
        o.metricsTokenFile.empty() && !o.metricsInsecure)
        usageError("--metrics-listen em " + o.config.metricsHost +
                   " exige --metrics-token-file ou --metrics-insecure");
}

// A store address that names no store this server knows how to open.
void checkStoreAddress(const std::string& url) {
    const bool sqlite = url.starts_with("sqlite:") && !pedweb::sql::sqlitePath(url).empty();
    const bool postgres = url.starts_with("postgresql://") || url.starts_with("postgres://");
    if (!sqlite && !postgres)
        configurationError("--db " + url.substr(0, 200) +
                           ": endereço de banco não reconhecido (use sqlite:CAMINHO ou "
                           "postgresql://usuario@servidor/banco)");
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    o.config.http.threads = 8;
    auto setCommand = [&](Command c, const std::string& arg) {
        if (o.command != Command::Serve && o.command != c)
            usageError(arg + " não combina com outro comando");
        o.command = c;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(arg + " precisa de um valor");
            return argv[++i];
        };
        auto number = [&](const std::string& text) -> unsigned long long {
            try {
                std::size_t used = 0;
                const unsigned long long n = std::stoull(text, &used);
                if (used == text.size()) return n;
            } catch (const std::exception&) {
            }
            usageError(arg + " espera um número");
        };
        if (arg == "--help") {
            std::cout << kUsage;
            return std::nullopt;
        } else if (arg == "--version") {
            std::cout << "pedweb-server " << pedweb::kVersion << '\n';
            return std::nullopt;
        } else if (arg == "--db") {
            o.config.databaseUrl = value();
        } else if (arg == "--secret-key-file") {
            o.keyFile = value();
        } else if (arg == "--token-file") {
            o.tokenFile = value();
        } else if (arg == "--listen") {
            std::tie(o.config.http.host, o.config.http.port) = address(arg, value(), number);
        } else if (arg == "--no-auth") {
            o.noAuth = true;
        } else if (arg == "--tls-cert") {
            o.config.http.tlsCertFile = value();
        } else if (arg == "--tls-key") {
            o.config.http.tlsKeyFile = value();
        } else if (arg == "--insecure-network") {
            o.insecureNetwork = true;
        } else if (arg == "--max-connections") {
            o.config.http.maxConnections = std::max(1ull, number(value()));
        } else if (arg == "--max-connections-per-peer") {
            o.config.http.maxConnectionsPerPeer = std::max(1ull, number(value()));
        } else if (arg == "--metrics-token-file") {
            o.metricsTokenFile = value();
        } else if (arg == "--metrics-insecure") {
            o.metricsInsecure = true;
        } else if (arg == "--metrics-listen") {
            auto [host, port] = address(arg, value(), number);
            o.config.metricsHost = host;
            o.config.metricsPort = port;
        } else if (arg == "--threads") {
            o.config.http.threads = std::max(1ull, number(value()));
        } else if (arg == "--max-body") {
            o.config.http.maxBodyBytes = number(value());
        } else if (arg == "--sqlite-cache-mb") {
            o.config.sqlite.cacheBytes =
                static_cast<std::int64_t>(std::min(number(value()), 1ull << 20)) << 20;
        } else if (arg == "--sqlite-mmap-mb") {
            o.config.sqlite.mmapBytes =
                static_cast<std::int64_t>(std::min(number(value()), 1ull << 24)) << 20;
        } else if (arg == "--init") {
            setCommand(Command::Init, arg);
        } else if (arg == "--init-if-new") {
            o.initIfNew = true;
        } else if (arg == "--seed-demo") {
            o.config.seedDemoData = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--backup") {
            setCommand(Command::Backup, arg);
            o.file = value();
        } else if (arg == "--restore") {
            setCommand(Command::Restore, arg);
            o.file = value();
        } else if (arg == "--rotate-key") {
            setCommand(Command::RotateKey, arg);
            o.file = value();
        } else {
            usageError("opção desconhecida: " + arg);
        }
    }
    if (o.config.databaseUrl.empty()) usageError("falta --db");
    checkStoreAddress(o.config.databaseUrl);
    const bool needsKey = o.command == Command::Serve || o.command == Command::Init ||
                          o.command == Command::RotateKey;
    if (needsKey && o.keyFile.empty()) usageError("falta --secret-key-file");
    o.config.connections = o.config.http.threads;
    if (o.command == Command::Serve) checkWhoMayCall(o);
    return o;
}

// Creates or migrates the store, making the key and credentials files that
// are missing (the key only while the store keeps nothing sealed).
bool initialise(const Options& o) {
    const SecretBox secrets = pedweb::server::keyForInit(o.config.databaseUrl, o.keyFile);
    if (!o.tokenFile.empty()) pedweb::server::createTokenFileIfMissing(o.tokenFile);
    auto db = pedweb::sql::openConnection(o.config.databaseUrl);
    return pedweb::server::prepareStore(*db, secrets, o.config.seedDemoData);
}

int rotateKey(const Options& o) {
    pedweb::server::requireStore(o.config.databaseUrl);
    // No server may run with the old key meanwhile.
    const pedweb::server::StoreLock alone(o.config.databaseUrl,
                                          pedweb::server::StoreLock::Use::Alone);
    const SecretBox current = SecretBox::fromKeyFile(o.keyFile);
    if (std::filesystem::exists(o.file) && std::filesystem::equivalent(o.keyFile, o.file))
        usageError("--rotate-key precisa de outro arquivo de chave");
    const bool made = !std::filesystem::exists(o.file);
    const SecretBox next = SecretBox::loadOrCreateKeyFile(o.file);
    auto db = pedweb::sql::openConnection(o.config.databaseUrl);
    pedweb::server::migrate(*db);
    pedweb::server::requireStoreKey(*db, current, o.keyFile);
    const std::size_t resealed = pedweb::server::resealStore(*db, current, next);
    std::cout << resealed << " segredo(s) selado(s) de novo com a chave de " << o.file
              << (made ? " (criada agora)" : "") << ". Substitua " << o.keyFile << " por "
              << o.file << " antes de iniciar os servidores.\n";
    return 0;
}

// A token file that cannot serve is the operator's to fix: no restart helps.
pedweb::server::TokenSet tokensAtStart(const std::string& file) {
    try {
        return pedweb::server::TokenSet::fromFile(file);
    } catch (const std::exception& e) {
        throw pedweb::server::StartRefused(e.what());
    }
}

int serve(const Options& o) {
    // Signals are taken by one thread: SIGHUP reads the token file again,
    // the others stop the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A log reader gone (a closed pipe) must not end the server: writes to
    // it fail instead.
    std::signal(SIGPIPE, SIG_IGN);

    pedweb::server::requireStore(o.config.databaseUrl);
    const pedweb::server::StoreLock serving(o.config.databaseUrl,
                                            pedweb::server::StoreLock::Use::Serving);
    AppServerConfig config = o.config;
    std::shared_ptr<pedweb::server::AcceptedTokens> tokens;
    if (!o.tokenFile.empty()) {
        tokens = std::make_shared<pedweb::server::AcceptedTokens>(tokensAtStart(o.tokenFile));
        config.http.tokens = tokens;
    }
    if (!o.metricsTokenFile.empty())
        config.metricsTokens =
            std::make_shared<const pedweb::server::TokenSet>(tokensAtStart(o.metricsTokenFile));
    if (!o.quiet) config.log = &std::clog;
    SecretBox secrets = SecretBox::fromKeyFile(o.keyFile);
    std::unique_ptr<AppServer> started;
    try {
        started = std::make_unique<AppServer>(std::move(config), std::move(secrets));
    } catch (const pedweb::server::SecretError& e) {
        throw pedweb::server::wrongStoreKey(e, o.keyFile);
    }
    AppServer& server = *started;
    std::cerr << "pedweb-server " << pedweb::kVersion << " atendendo em "
              << withPort(server.host(), server.port()) << std::endl;
    if (server.metricsPort() > 0)
        std::cerr << "pedweb-server métricas em " << withPort(o.config.metricsHost, server.metricsPort())
                  << std::endl;
    std::optional<pedweb::server::TokenFileWatch> watch;
    if (tokens)
        watch.emplace(o.tokenFile, tokens,
                      [](const std::string& said) { std::cerr << "pedweb-server: " << said << std::endl; });
    std::thread stopper([&] {
        for (;;) {
            int received = 0;
            sigwait(&signals, &received);
            if (received == SIGHUP) {
                if (watch) watch->reload("SIGHUP");
                continue;
            }
            break;
        }
        while (!server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });
    server.run();
    stopper.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    pedweb::server::returnLargeBlocksToSystem();
    const auto options = parse(argc, argv);
    if (!options) return 0;
    const std::string& url = options->config.databaseUrl;
    try {
        switch (options->command) {
            case Command::Backup:
                pedweb::server::backupStore(url, options->file);
                std::cout << "Cópia gravada em " << options->file << ".\n";
                return 0;
            case Command::Restore: {
                const int version = pedweb::server::restoreStore(options->file, url);
                std::cout << "Banco restaurado de " << options->file << " (esquema " << version
                          << ", agora " << pedweb::server::latestSchemaVersion() << ").\n";
                return 0;
            }
            case Command::RotateKey:
                return rotateKey(*options);
            case Command::Init: {
                const bool seeded = initialise(*options);
                std::cout << "Esquema pronto" << (seeded ? ", com dados de demonstração" : "")
                          << ".\n";
                return 0;
            }
            case Command::Serve:
                // A first start finds neither store nor key; anything else
                // missing is a loss that serving refuses below.
                if (options->initIfNew && !std::filesystem::exists(options->keyFile) &&
                    !pedweb::server::storeExists(url)) {
                    initialise(*options);
                    std::cerr << "pedweb-server: primeira partida: chave, fichas e banco criados"
                              << std::endl;
                }
                // Credentials are no data: a missing file gets a new token.
                if (options->initIfNew && !options->tokenFile.empty())
                    pedweb::server::createTokenFileIfMissing(options->tokenFile);
                return serve(*options);
        }
    } catch (const pedweb::server::StartRefused& e) {
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return kRefused;
    } catch (const pedweb::server::SecretError& e) {
        // A key file missing, unreadable or not the store's.
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return kRefused;
    } catch (const std::exception& e) {
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return 1;
    }
    return 1;
}
