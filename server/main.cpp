// pedweb-server: the application server as a service, and the commands
// that create, migrate, back up, restore and re-key its store.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "AppServer.h"
#include "MemorySettings.h"
#include "TokenFileWatch.h"
#include "adapters/sql/SqlConnection.h"
#include "cli/CommandLine.h"
#include "pedweb/Version.h"
#include "store/Schema.h"
#include "store/StoreBackup.h"
#include "store/StoreKey.h"
#include "store/StoreLock.h"
#include "store/StoreSetup.h"

namespace {

using pedweb::server::AppServer;
using pedweb::server::AppServerConfig;
using pedweb::store::SecretBox;

// Exit status of a start refused for want of the store or its key (the
// service manager does not restart on it).
constexpr int kRefused = 78;

enum class Command { Serve, Init, Backup, Restore, RotateKey };
// What the command line asks to be shown instead of running.
enum class Show { Nothing, Help, Version, ManualOptions };

// What parse() gathers and the commands then read. `file` serves three commands: the copy to write
// for --backup, the copy to read for --restore, the new key for --rotate-key. They can share it
// because setCommand() lets only one command through.
struct Options {
    AppServerConfig config;
    Command command = Command::Serve;
    Show show = Show::Nothing;
    std::string keyFile, tokenFile, file;
    bool initIfNew = false;
    bool noAuth = false;
    bool insecureNetwork = false;
    bool quiet = false;
    std::string metricsTokenFile;
    bool metricsInsecure = false;
};

using Option = pedweb::cli::Option<Options>;
using Value = pedweb::cli::OptionValue;

// Serve doubles as "no command given yet", so the first command option replaces it and a different
// second one is refused: --init followed by --backup throws, naming --backup. The same command
// twice passes. The error becomes exit status 2 in parse().
void setCommand(Options& o, Command c, const Value& v) {
    if (o.command != Command::Serve && o.command != c)
        throw pedweb::cli::UsageError(std::string(v.name()) + " não combina com outro comando");
    o.command = c;
}

// Every option, once: it parses the command line and writes --help and the
// manual page's OPTIONS section.
const Option kOptions[] = {
    {"--db", "URL", "sqlite:CAMINHO ou postgresql://usuario@servidor/banco",
     "sqlite:PATH or postgresql://user@host/database.",
     [](Options& o, const Value& v) { o.config.databaseUrl = v.text(); }},
    {"--secret-key-file", "ARQ",
     "chave dos segredos gravados (64 dígitos hexadecimais,\npermissão 0600); com --init é criada "
     "quando falta e\no banco não guarda segredos",
     "Key that seals the stored secrets: 64 hexadecimal digits, readable by its owner only. The "
     "store keeps a check of its key: another key is refused at start.",
     [](Options& o, const Value& v) { o.keyFile = v.text(); }},
    {"--token-file", "ARQ",
     "fichas de acesso aceitas em \"Authorization: Bearer\",\numa por linha, \"TOKEN [NOME]\", "
     "de 16 caracteres ou\nmais (permissão 0600); relido com SIGHUP e quando\nmuda; com --init é "
     "criado quando falta; obrigatório\npara servir, salvo --no-auth",
     "Access tokens accepted in \"Authorization: Bearer\", one per line as \"TOKEN [NAME]\", of 16 "
     "characters or more, readable by its owner only; read again on SIGHUP and when it changes. "
     "Made with one random token by --init or --init-if-new when missing. Required to serve, "
     "unless --no-auth.",
     [](Options& o, const Value& v) { o.tokenFile = v.text(); }},
    {"--no-auth", "", "aceita chamadas sem ficha (só em endereço de loopback)",
     "Accepts calls without a token; only on a loopback address, and not with --token-file.",
     [](Options& o, const Value&) { o.noAuth = true; }},
    {"--listen", "ENDEREÇO:PORTA",
     "endereço de escuta (padrão 127.0.0.1:8450; IPv6 entre\ncolchetes: [::1]:8450)",
     "Listening address (default 127.0.0.1:8450; an IPv6 address in brackets, [::1]:8450). An "
     "address other than loopback needs --tls-cert and --tls-key, or --insecure-network.",
     [](Options& o, const Value& v) {
         // The address is split into host and port by the option value; both fields are set
         // together, so neither keeps its default.
         std::tie(o.config.http.host, o.config.http.port) = v.address();
     }},
    {"--tls-cert", "ARQ", "certificado TLS (PEM, com a cadeia); com --tls-key",
     "TLS certificate (PEM, with its chain), given with --tls-key: the server then speaks HTTPS "
     "only.",
     [](Options& o, const Value& v) { o.config.http.tlsCertFile = v.text(); }},
    {"--tls-key", "ARQ", "chave privada do certificado TLS (PEM)",
     "Private key of the TLS certificate (PEM).",
     [](Options& o, const Value& v) { o.config.http.tlsKeyFile = v.text(); }},
    {"--insecure-network", "", "permite escutar fora do loopback sem TLS",
     "Allows listening off loopback without TLS (a network the operator trusts): tokens and "
     "secrets then cross it in clear.",
     [](Options& o, const Value&) { o.insecureNetwork = true; }},
    {"--max-connections", "N", "conexões simultâneas; as demais recebem 503 (padrão 1024)",
     "Connections held at once; the ones beyond get 503 (default 1024).",
     [](Options& o, const Value& v) {
         // 0 is raised to 1, since a server that may hold no connection could answer nobody.
         o.config.http.maxConnections = std::max(1ull, v.number());
     }},
    {"--max-connections-per-peer", "N",
     "conexões de um mesmo endereço (padrão: um quarto de\n--max-connections, ao menos 8)",
     "Connections held at once from one peer address (default a quarter of --max-connections, "
     "at least 8).",
     [](Options& o, const Value& v) {
         o.config.http.maxConnectionsPerPeer = std::max(1ull, v.number());
     }},
    {"--metrics-listen", "END:PORTA",
     "serve GET /metrics neste outro endereço (desligado\npor padrão); fora do loopback exige\n"
     "--metrics-token-file ou --metrics-insecure",
     "Serves GET /metrics (Prometheus text format) on this separate address. Off by default. Off "
     "loopback it needs --metrics-token-file or --metrics-insecure.",
     [](Options& o, const Value& v) {
         // A port of 0 or more means that metrics were asked for; checkWhoMayCall() tests just
         // that.
         std::tie(o.config.metricsHost, o.config.metricsPort) = v.address();
     }},
    {"--metrics-token-file", "ARQ",
     "fichas aceitas em GET /metrics (mesmo formato de\n--token-file)",
     "Tokens accepted on GET /metrics, in the form of --token-file.",
     [](Options& o, const Value& v) { o.metricsTokenFile = v.text(); }},
    {"--metrics-insecure", "", "serve /metrics sem ficha fora do loopback",
     "Serves /metrics without a token off loopback (a monitoring network the operator trusts).",
     [](Options& o, const Value&) { o.metricsInsecure = true; }},
    {"--threads", "N", "trabalhadores HTTP e conexões ao banco (padrão 8)",
     "Calls served at once and store connections (default 8).",
     [](Options& o, const Value& v) { o.config.http.threads = std::max(1ull, v.number()); }},
    {"--max-body", "BYTES", "maior corpo de requisição aceito (padrão 67108864)",
     "Largest request body accepted (default 67108864).",
     [](Options& o, const Value& v) { o.config.http.maxBodyBytes = v.number(); }},
    {"--sqlite-cache-mb", "N", "cache de páginas de cada conexão SQLite, em MiB (padrão 2)",
     "Page cache of each SQLite connection, in MiB (default 2).",
     [](Options& o, const Value& v) {
         // Capped before the shift: at most 2^20 MiB becomes 2^40 bytes, which fits the signed
         // 64-bit field. An N of 2 gives 2097152 bytes.
         o.config.sqlite.cacheBytes = static_cast<std::int64_t>(std::min(v.number(), 1ull << 20))
                                      << 20;
     }},
    {"--sqlite-mmap-mb", "N",
     "arquivo SQLite mapeado em memória até N MiB em cada\nconexão; 0 desliga (padrão 0)",
     "Maps up to N MiB of the SQLite file into memory in each connection; 0 turns it off "
     "(default 0).",
     [](Options& o, const Value& v) {
         // The same capping with a higher bound, 2^24 MiB or 2^44 bytes. 0 stays 0, which turns
         // mapping off.
         o.config.sqlite.mmapBytes = static_cast<std::int64_t>(std::min(v.number(), 1ull << 24))
                                     << 20;
     }},
    {"--init", "", "cria ou atualiza o esquema do banco e termina",
     "Creates or migrates the store and exits. A missing key file is made only when the store "
     "keeps no sealed secrets.",
     [](Options& o, const Value& v) { setCommand(o, Command::Init, v); }},
    {"--init-if-new", "",
     "na primeira partida (sem banco e sem chave) cria a\nchave, as fichas e o banco; depois só "
     "atende",
     "At the first start (neither store nor key file there) makes the key, the tokens and the "
     "store, then serves. Later it only serves: a lost store or key is refused.",
     [](Options& o, const Value&) { o.initIfNew = true; }},
    {"--seed-demo", "", "grava os dados de demonstração num banco vazio",
     "Writes the demonstration data into an empty store.",
     [](Options& o, const Value&) { o.config.seedDemoData = true; }},
    {"--quiet", "", "não escreve o registro de requisições", "No request log.",
     [](Options& o, const Value&) { o.quiet = true; }},
    {"--backup", "ARQ", "copia o banco SQLite para ARQ, mesmo em serviço",
     "Writes a consistent copy of a SQLite store to FILE (which must not exist) with SQLite's "
     "online backup, while servers go on serving it. For PostgreSQL use pg_dump(1).",
     [](Options& o, const Value& v) {
         // Called before `file` is set, so a clash with another command throws while the earlier
         // file name is still in place.
         setCommand(o, Command::Backup, v);
         o.file = v.text();
     }},
    {"--restore", "ARQ", "grava a cópia ARQ num banco SQLite que ainda não existe",
     "Restores a backup into a SQLite store that does not exist yet, after checking the backup, "
     "and migrates it.",
     [](Options& o, const Value& v) {
         setCommand(o, Command::Restore, v);
         o.file = v.text();
     }},
    {"--rotate-key", "NOVO_ARQ",
     "sela de novo todos os segredos com a chave de NOVO_ARQ\n(criada quando falta); a chave antiga "
     "deixa de abri-los",
     "Re-seals every stored secret and the key check with the key in the new file (made when "
     "missing), in one transaction. The old key no longer opens them. Stop every server of the "
     "store first, then replace the key file.",
     [](Options& o, const Value& v) {
         // The new key's path goes to `file`; the current key still comes from --secret-key-file,
         // which parse() demands for this command.
         setCommand(o, Command::RotateKey, v);
         o.file = v.text();
     }},
    {"--version", "", "mostra a versão", "Prints the version.",
     [](Options& o, const Value&) { o.show = Show::Version; }},
    {"--help", "", "mostra esta ajuda", "Prints the options.",
     [](Options& o, const Value&) { o.show = Show::Help; }},
    {"--man-options", "", "escreve estas opções para a página de manual (roff)",
     "Writes these options as the OPTIONS section of this manual page (roff); the build makes "
     "the page with it.",
     [](Options& o, const Value&) { o.show = Show::ManualOptions; }},
};

// The four forms are written by hand, but the option lines come from kOptions, so a new option
// appears in the help without a change here.
std::string usage() {
    return "Uso: pedweb-server --db URL --secret-key-file ARQUIVO [opções]\n"
           "     pedweb-server --db URL --backup ARQUIVO\n"
           "     pedweb-server --db URL --restore ARQUIVO\n"
           "     pedweb-server --db URL --secret-key-file ARQUIVO --rotate-key NOVO_ARQUIVO\n\n" +
           pedweb::cli::optionLines<Options>(kOptions);
}

// For a command line that is wrong in itself: the message, the help and exit status 2. It never
// returns, so the checks that call it need no else branch.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "pedweb-server: " << message << "\n\n" << usage();
    std::exit(2);
}

// For options that are well formed but cannot work: no help text, and the status of a refused
// start instead of 2.
[[noreturn]] void configurationError(const std::string& message) {
    std::cerr << "pedweb-server: " << message << std::endl;
    std::exit(kRefused);
}

// How an address is written back with its port.
std::string withPort(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Serving asks for a credential on every call, and for TLS off loopback;
// each weaker choice must be spelled out.
void checkWhoMayCall(const Options& o) {
    // Runs before anything is opened or created, so a refused combination leaves no trace on disk.
    // Each failed check ends the process, and later checks rely on the earlier ones having passed.
    const auto& http = o.config.http;
    const bool loopback = pedweb::server::isLoopbackAddress(http.host);
    if (o.noAuth && !o.tokenFile.empty()) usageError("--no-auth e --token-file se excluem");
    // After these two checks exactly one of --token-file and --no-auth was given; serve() takes an
    // empty token file name to mean no authentication.
    if (o.tokenFile.empty() && !o.noAuth)
        usageError("falta --token-file (ou --no-auth, só num endereço de loopback)");
    if (o.noAuth && !loopback)
        usageError("--no-auth só é aceito num endereço de loopback (127.0.0.1, ::1)");
    // Compares emptiness, so both files or neither pass, and the next check may look at the
    // certificate alone.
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
    // "sqlite:" with nothing after it names no file and is refused like an unknown scheme.
    const bool sqlite = url.starts_with("sqlite:") && !pedweb::sql::sqlitePath(url).empty();
    const bool postgres = url.starts_with("postgresql://") || url.starts_with("postgres://");
    // Checked while parsing, so a mistyped address is reported as such and not as a missing store.
    // The address is cut to 200 bytes to keep the message readable.
    if (!sqlite && !postgres)
        configurationError("--db " + url.substr(0, 200) +
                           ": endereço de banco não reconhecido (use sqlite:CAMINHO ou "
                           "postgresql://usuario@servidor/banco)");
}

// Gives the options ready to run, or nothing when the call only asked for a text to be shown,
// which main() takes as success. Any error in the command line ends the process here.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    // Set before the arguments are read, so that --threads overrides it.
    o.config.http.threads = 8;
    try {
        pedweb::cli::parseArguments<Options>(argc, argv, kOptions, o);
    } catch (const pedweb::cli::UsageError& e) {
        usageError(e.what());
    }
    // Comes before the checks for required options, so that --help and --version work with nothing
    // else on the line.
    switch (o.show) {
        case Show::Help:
            std::cout << usage();
            return std::nullopt;
        case Show::Version:
            std::cout << "pedweb-server " << pedweb::kVersion << '\n';
            return std::nullopt;
        case Show::ManualOptions:
            std::cout << pedweb::cli::manualOptions<Options>(kOptions);
            return std::nullopt;
        case Show::Nothing:
            break;
    }
    if (o.config.databaseUrl.empty()) usageError("falta --db");
    checkStoreAddress(o.config.databaseUrl);
    // Backup and restore are left out: main() hands them the store's address and a file, and no
    // key.
    const bool needsKey = o.command == Command::Serve || o.command == Command::Init ||
                          o.command == Command::RotateKey;
    if (needsKey && o.keyFile.empty()) usageError("falta --secret-key-file");
    // One store connection for each HTTP worker. It is copied after parsing because --threads may
    // stand anywhere on the line.
    o.config.connections = o.config.http.threads;
    // Only serving listens, so the other commands may leave out the token and TLS options. A start
    // with --init-if-new is still Serve and is checked as well.
    if (o.command == Command::Serve) checkWhoMayCall(o);
    return o;
}

// Creates or migrates the store, making the key and credentials files that
// are missing (the key only while the store keeps nothing sealed).
bool initialise(const Options& o) {
    // The key comes first because this step can refuse: when the store holds sealed secrets and
    // the key file is gone, it throws before a token file or a schema is made.
    const SecretBox secrets = pedweb::store::keyForInit(o.config.databaseUrl, o.keyFile);
    if (!o.tokenFile.empty()) pedweb::server::createTokenFileIfMissing(o.tokenFile);
    // Opened without ExistingOnly, unlike the test in storeExists(), since here the store may
    // still have to be made.
    auto db = pedweb::sql::openConnection(o.config.databaseUrl);
    // The result tells whether demonstration data was written; main() uses it for its message.
    return pedweb::store::prepareStore(*db, secrets, o.config.seedDemoData);
}

// Moves the stored secrets from the key in --secret-key-file to the one in `file`. Everything that
// can refuse comes before resealStore(): a missing store, a server still running, the same key
// file given twice, a current key that is not the store's. It does not touch the old key file; the
// closing message asks the operator to replace it.
int rotateKey(const Options& o) {
    pedweb::store::requireStore(o.config.databaseUrl);
    // No server may run with the old key meanwhile.
    const pedweb::store::StoreLock alone(o.config.databaseUrl,
                                         pedweb::store::StoreLock::Use::Alone);
    const SecretBox current = SecretBox::fromKeyFile(o.keyFile);
    // equivalent() compares the files themselves, so a link to the current key is caught too. It
    // needs files that exist, hence the test before it; the current key was just read.
    if (std::filesystem::exists(o.file) && std::filesystem::equivalent(o.keyFile, o.file))
        usageError("--rotate-key precisa de outro arquivo de chave");
    // Noted before the next line, which may create the file and would make the answer always
    // false.
    const bool made = !std::filesystem::exists(o.file);
    // The new key is in its file before any secret is sealed with it. If a later step fails, the
    // file stays and the next try loads it instead of making another.
    const SecretBox next = SecretBox::loadOrCreateKeyFile(o.file);
    auto db = pedweb::sql::openConnection(o.config.databaseUrl);
    // Brings the schema up to date first, so that the key check and the sealing below work on the
    // current tables.
    pedweb::store::migrate(*db);
    // Proves that the current key is the store's before anything is sealed again with the next
    // one.
    pedweb::store::requireStoreKey(*db, current, o.keyFile);
    const std::size_t resealed = pedweb::store::resealStore(*db, current, next);
    std::cout << resealed << " segredo(s) selado(s) de novo com a chave de " << o.file
              << (made ? " (criada agora)" : "") << ". Substitua " << o.keyFile << " por "
              << o.file << " antes de iniciar os servidores.\n";
    return 0;
}

// A token file that cannot serve is the operator's to fix: no restart helps.
pedweb::server::TokenSet tokensAtStart(const std::string& file) {
    // Whatever goes wrong while reading becomes StartRefused, so main() ends with status 78 and
    // not with the general 1.
    try {
        return pedweb::server::TokenSet::fromFile(file);
    } catch (const std::exception& e) {
        throw pedweb::store::StartRefused(e.what());
    }
}

// Prepares in a fixed order: signals, store, lock, tokens, key, server, file watch, signal thread.
// The main thread then stays in run() until the signal thread stops the server. Objects made later
// use the earlier ones and are destroyed first, so keep the order of the declarations.
int serve(const Options& o) {
    // Signals are taken by one thread: SIGHUP reads the token file again,
    // the others stop the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Done before any thread is started, because threads inherit the mask. A thread with these
    // signals unblocked could receive one, and its default action would end the process without a
    // proper stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A log reader gone (a closed pipe) must not end the server: writes to
    // it fail instead.
    std::signal(SIGPIPE, SIG_IGN);

    // Opening a SQLite address could create an empty database, so a lost store has to be refused
    // before the server opens it.
    pedweb::store::requireStore(o.config.databaseUrl);
    // Held until serve() returns; rotateKey() asks for the same lock with Use::Alone, so a key
    // change and a running server exclude each other.
    const pedweb::store::StoreLock serving(o.config.databaseUrl,
                                           pedweb::store::StoreLock::Use::Serving);
    // A copy, because the options are const and the configuration is moved into the server.
    AppServerConfig config = o.config;
    std::shared_ptr<pedweb::server::AcceptedTokens> tokens;
    if (!o.tokenFile.empty()) {
        // The HTTP configuration and the file watch share this one object, so tokens replaced by a
        // reload hold for the running server without a restart.
        tokens = std::make_shared<pedweb::server::AcceptedTokens>(tokensAtStart(o.tokenFile));
        config.http.tokens = tokens;
    }
    if (!o.metricsTokenFile.empty())
        config.metricsTokens =
            std::make_shared<const pedweb::server::TokenSet>(tokensAtStart(o.metricsTokenFile));
    if (!o.quiet) config.log = &std::clog;
    // Only reads the file: serving never makes a key, so a lost one is refused with status 78.
    SecretBox secrets = SecretBox::fromKeyFile(o.keyFile);
    std::unique_ptr<AppServer> started;
    try {
        started = std::make_unique<AppServer>(std::move(config), std::move(secrets));
    } catch (const pedweb::store::SecretError& e) {
        // The error of a key that does not open this store says nothing of where the key came
        // from; here the file's path is added.
        throw pedweb::store::wrongStoreKey(e, o.keyFile);
    }
    AppServer& server = *started;
    // Host and port are asked of the server, not taken from the options, so the line shows what it
    // really listens on.
    std::cerr << "pedweb-server " << pedweb::kVersion << " atendendo em "
              << withPort(server.host(), server.port()) << std::endl;
    // Here the host comes from `o`, since `config` was moved from above.
    if (server.metricsPort() > 0)
        std::cerr << "pedweb-server métricas em " << withPort(o.config.metricsHost, server.metricsPort())
                  << std::endl;
    // Stays empty with --no-auth, when there is no file to watch. It is filled before the signal
    // thread starts, which then only reads it.
    std::optional<pedweb::server::TokenFileWatch> watch;
    if (tokens)
        watch.emplace(o.tokenFile, tokens,
                      [](const std::string& said) { std::cerr << "pedweb-server: " << said << std::endl; });
    std::thread stopper([&] {
        for (;;) {
            int received = 0;
            // Takes one blocked signal at a time. It works because the mask above keeps these
            // signals pending instead of delivering them.
            sigwait(&signals, &received);
            if (received == SIGHUP) {
                // Without a watch SIGHUP does nothing, but it is still taken, so it does not end
                // the server.
                if (watch) watch->reload("SIGHUP");
                continue;
            }
            break;
        }
        while (!server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Reached only once the server runs, so a signal that comes during the start is kept for
        // run() and not spent on a server that has not begun.
        server.stop();
    });
    server.run();
    // The thread uses `server`, `watch` and `signals` by reference, so it has to end before they
    // go out of scope.
    stopper.join();
    return 0;
}

}  // namespace

// Parses, then runs one command. The exit status is 0 when the work was done, 2 for a wrong
// command line, 78 when a start is refused for want of a usable store, key, token file or address,
// and 1 for other failures.
int main(int argc, char** argv) {
    pedweb::server::returnLargeBlocksToSystem();
    const auto options = parse(argc, argv);
    if (!options) return 0;
    const std::string& url = options->config.databaseUrl;
    try {
        switch (options->command) {
            case Command::Backup:
                pedweb::store::backupStore(url, options->file);
                std::cout << "Cópia gravada em " << options->file << ".\n";
                return 0;
            case Command::Restore: {
                // The copy comes first and the store second. The version returned is printed as
                // the backup's, beside the latest one this program knows.
                const int version = pedweb::store::restoreStore(options->file, url);
                std::cout << "Banco restaurado de " << options->file << " (esquema " << version
                          << ", agora " << pedweb::store::latestSchemaVersion() << ").\n";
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
                    !pedweb::store::storeExists(url)) {
                    // Runs the same steps as --init, then goes on to serve. If the key or the
                    // store is already there this is skipped, and serve() refuses whichever is
                    // missing.
                    initialise(*options);
                    std::cerr << "pedweb-server: primeira partida: chave, fichas e banco criados"
                              << std::endl;
                }
                // Credentials are no data: a missing file gets a new token.
                if (options->initIfNew && !options->tokenFile.empty())
                    pedweb::server::createTokenFileIfMissing(options->tokenFile);
                // Opens everything anew, so a first start passes the same checks as any later one.
                return serve(*options);
        }
    } catch (const pedweb::store::StartRefused& e) {
        // The two kinds of refusal are handled before the general case, so that they give 78 and
        // not 1.
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return kRefused;
    } catch (const pedweb::store::SecretError& e) {
        // A key file missing, unreadable or not the store's.
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return kRefused;
    } catch (const std::exception& e) {
        std::cerr << "pedweb-server: " << e.what() << std::endl;
        return 1;
    }
    // Each command above returns by itself; this line only gives a status for a value outside the
    // enumeration.
    return 1;
}
