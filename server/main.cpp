// pedweb-server: the application server as a service.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "AppServer.h"
#include "MemorySettings.h"
#include "platform/adapters/sql/SqlConnection.h"

namespace {

using pedweb::server::AppServer;
using pedweb::server::AppServerConfig;
using pedweb::server::SecretBox;

constexpr const char* kUsage = R"(Uso: pedweb-server --db URL --secret-key-file ARQUIVO [opções]

  --db URL                sqlite:CAMINHO ou postgresql://usuario@servidor/banco
  --secret-key-file ARQ   chave dos segredos gravados (64 dígitos hexadecimais,
                          permissão 0600); com --init é criada quando falta
  --listen ENDEREÇO:PORTA endereço de escuta (padrão 127.0.0.1:8450)
  --threads N             trabalhadores HTTP e conexões ao banco (padrão 8)
  --max-body BYTES        maior corpo de requisição aceito (padrão 67108864)
  --sqlite-cache-mb N     cache de páginas de cada conexão SQLite, em MiB (padrão 2)
  --sqlite-mmap-mb N      arquivo SQLite mapeado em memória até N MiB em cada
                          conexão; 0 desliga (padrão 0)
  --init                  cria ou atualiza o esquema do banco e termina
  --seed-demo             grava os dados de demonstração num banco vazio
  --quiet                 não escreve o registro de requisições
  --help                  mostra esta ajuda
)";

struct Options {
    AppServerConfig config;
    std::string keyFile;
    bool init = false;
    bool quiet = false;
};

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "pedweb-server: " << message << "\n\n" << kUsage;
    std::exit(2);
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    o.config.http.threads = 8;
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
        } else if (arg == "--db") {
            o.config.databaseUrl = value();
        } else if (arg == "--secret-key-file") {
            o.keyFile = value();
        } else if (arg == "--listen") {
            const std::string listen = value();
            const auto colon = listen.rfind(':');
            if (colon == std::string::npos) usageError("--listen espera ENDEREÇO:PORTA");
            o.config.http.host = listen.substr(0, colon);
            const auto port = number(listen.substr(colon + 1));
            if (port > 65535) usageError("porta inválida");
            o.config.http.port = static_cast<int>(port);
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
            o.init = true;
        } else if (arg == "--seed-demo") {
            o.config.seedDemoData = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else {
            usageError("opção desconhecida: " + arg);
        }
    }
    if (o.config.databaseUrl.empty()) usageError("falta --db");
    if (o.keyFile.empty()) usageError("falta --secret-key-file");
    o.config.connections = o.config.http.threads;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    pedweb::server::returnLargeBlocksToSystem();
    const auto options = parse(argc, argv);
    if (!options) return 0;
    try {
        if (options->init) {
            const SecretBox secrets = SecretBox::loadOrCreateKeyFile(options->keyFile);
            auto db = pedweb::sql::openConnection(options->config.databaseUrl);
            const bool seeded =
                pedweb::server::prepareStore(*db, secrets, options->config.seedDemoData);
            std::cout << "Esquema pronto" << (seeded ? ", com dados de demonstração" : "") << ".\n";
            return 0;
        }
        // Signals are taken by one thread that stops the server.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        AppServerConfig config = options->config;
        if (!options->quiet) config.log = &std::clog;
        AppServer server(std::move(config), SecretBox::fromKeyFile(options->keyFile));
        std::cerr << "pedweb-server atendendo em " << server.host() << ":" << server.port()
                  << std::endl;
        std::thread stopper([&] {
            int received = 0;
            sigwait(&signals, &received);
            while (!server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server.stop();
        });
        server.run();
        stopper.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return 1;
    }
}
