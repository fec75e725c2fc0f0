// pedweb-sync: the shop connector. Pushes the products and clients of each
// web-service record to its shop and pulls the shop's orders into the store.
#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Connector.h"
#include "OrderSettings.h"
#include "StopRequest.h"
#include "SyncLog.h"
#include "TimeZone.h"
#include "WebServiceRecord.h"
#include "adapters/http/WebAddress.h"
#include "adapters/sql/SqlConnection.h"
#include "cli/CommandLine.h"
#include "listener/WebhookListener.h"
#include "pedweb/Version.h"
#include "store/Schema.h"
#include "store/SecretBox.h"
#include "store/StoreSetup.h"

namespace {

using namespace pedweb;

// Exit status of a start refused for want of the store's key (the service
// manager does not restart on it), as for pedweb-server.
constexpr int kRefused = 78;

// How soon webhook subscriptions refused are tried again between runs.
constexpr std::chrono::seconds kSubscribeRetry{5};

enum class Mode { None, Once, Interval, Status, Test, SetStatuses };
// What the command line asks to be shown instead of running.
enum class Show { Nothing, Help, Version, ManualOptions };

struct Options {
    std::string db, keyFile, testNumber, statusMap;
    Mode mode = Mode::None;
    Show show = Show::Nothing;
    long interval = 0;
    sync::RunOptions run;
    // The webhook listener, when --listen is given.
    std::optional<sync::ListenOptions> listen;
    std::string publicUrl, tlsCert, tlsKey;
    bool insecureNetwork = false;
};

using Option = cli::Option<Options>;
using Value = cli::OptionValue;

void setMode(Options& o, Mode mode) {
    if (o.mode != Mode::None && o.mode != mode)
        throw cli::UsageError("use só uma de --once, --interval, --status, --test e --set-statuses");
    o.mode = mode;
}

// Every option, once: it parses the command line and writes --help and the
// manual page's OPTIONS section.
const Option kOptions[] = {
    {"--db", "URL", "sqlite:CAMINHO ou postgresql://usuario@servidor/banco",
     "The store of pedweb-server: sqlite:PATH or postgresql://user@host/database. It must "
     "exist: the connector never makes one.",
     [](Options& o, const Value& v) { o.db = v.text(); }},
    {"--secret-key-file", "ARQ", "chave dos segredos gravados (a mesma do pedweb-server)",
     "The store's key file, the same as pedweb-server's; a key that is not the store's is "
     "refused (exit 78).",
     [](Options& o, const Value& v) { o.keyFile = v.text(); }},
    {"--once", "", "sincroniza uma vez e termina", "Runs every web service once and exits.",
     [](Options& o, const Value&) { setMode(o, Mode::Once); }},
    {"--interval", "SEGUNDOS", "sincroniza de novo a cada SEGUNDOS, até ser interrompido",
     "Runs every web service, then again every SECONDS, until SIGINT, SIGTERM or SIGHUP. A "
     "signal during a run cuts the request in progress and closes the run in the log as "
     "failed, naming the signal.",
     [](Options& o, const Value& v) {
         setMode(o, Mode::Interval);
         o.interval = v.seconds();
     }},
    {"--only", "NÚMERO", "só o web-service deste número",
     "Only the web-service record with this number.",
     [](Options& o, const Value& v) { o.run.only = v.text(); }},
    {"--ca-file", "ARQ", "certificados de autoridade aceitos além dos do sistema",
     "Certificate authorities trusted besides the system's (PEM).",
     [](Options& o, const Value& v) { o.run.transport.caFile = v.text(); }},
    {"--timeout", "SEGUNDOS",
     "limite de cada requisição à loja, do início da conexão\nao fim da resposta (padrão 30)",
     "Limit of the whole of each request to a shop: connecting, the TLS handshake, sending, the "
     "headers and the body together, in seconds (default 30).",
     [](Options& o, const Value& v) {
         o.run.transport.timeoutSeconds = static_cast<int>(v.seconds());
     }},
    {"--max-answer-mib", "MIB", "tamanho máximo de uma resposta da loja (padrão 8)",
     "Largest answer read from a shop, in MiB (default 8, at most 1024); a larger one is "
     "refused.",
     [](Options& o, const Value& v) {
         const long mib = v.positive("MiB");
         if (mib > 1024) throw cli::UsageError("--max-answer-mib aceita no máximo 1024");
         o.run.transport.maxAnswerBytes = static_cast<std::size_t>(mib) << 20;
     }},
    {"--max-pages", "N",
     "páginas de pedidos lidas no máximo por execução\n(padrão 1000, de 100 pedidos cada)",
     "Pages of orders read at most in one run (default 1000, of 100 orders each).",
     [](Options& o, const Value& v) {
         o.run.maxPages = v.positive("páginas");
     }},
    {"--allow-http", "",
     "aceita lojas em http:// fora do próprio computador\n(as requisições vão assinadas, sem o "
     "segredo)",
     "Accepts shops at http:// off this machine; requests are then signed and the "
     "secret is not sent.",
     [](Options& o, const Value&) { o.run.transport.allowHttp = true; }},
    {"--since", "DATA",
     "na primeira execução de um web-service, importa só os\npedidos criados a partir de DATA "
     "(AAAA-MM-DD ou\nAAAA-MM-DDTHH:MM:SS, no fuso do ERP); sem ela, a partir\ndo momento dessa "
     "execução",
     "On a web service's first run, import only the orders created on the shop from DATE on "
     "(YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS, in the ERP's zone); without it, from the moment of that "
     "run. Later runs keep the start and ignore it.",
     [](Options& o, const Value& v) {
         if (!data::DateTime::fromIso(v.text()))
             throw cli::UsageError("--since espera AAAA-MM-DD ou AAAA-MM-DDTHH:MM:SS");
         o.run.since = v.text();
     }},
    {"--time-zone", "FUSO",
     "fuso horário do ERP, em que os pedidos são datados\n(America/Sao_Paulo; padrão: o deste "
     "computador)",
     "The ERP's time zone, in which received orders are dated (for example America/Sao_Paulo); "
     "by default this machine's.",
     [](Options& o, const Value& v) {
         o.run.timeZone = v.text();
         try {
             sync::TimeZone::load(o.run.timeZone);
         } catch (const std::runtime_error& e) {
             throw cli::UsageError(e.what());
         }
     }},
    {"--set-statuses", "NÚMERO MAPA",
     "define a letra que cada situação da loja dá ao pedido\n(pending=A,on-hold=A,processing=P,"
     "completed=P,\ncancelled=C,refunded=C,failed=C,*=A; \"padrao\" volta a esta)",
     "The order status letter each shop status gives for that web service, as status=letter "
     "pairs separated by commas (letters P to process, A awaiting payment, C cancelled; * for the "
     "statuses not listed); \"padrao\" goes back to the defaults.",
     [](Options& o, const Value& v) {
         setMode(o, Mode::SetStatuses);
         o.testNumber = v.text(0);
         o.statusMap = v.text(1);
         if (o.statusMap == "padrao" || o.statusMap == "padrão") o.statusMap.clear();
         try {
             if (!o.statusMap.empty()) sync::StatusMap::parse(o.statusMap);
         } catch (const std::invalid_argument& e) {
             throw cli::UsageError(e.what());
         }
     }},
    {"--status", "", "mostra a última execução de cada web-service",
     "Prints the last run of each web service and exits.",
     [](Options& o, const Value&) { setMode(o, Mode::Status); }},
    {"--test", "NÚMERO", "confere endereço e credenciais com uma leitura",
     "Checks the address and credentials of one web service with a read, and exits.",
     [](Options& o, const Value& v) {
         setMode(o, Mode::Test);
         o.testNumber = v.text();
     }},
    {"--listen", "ENDEREÇO:PORTA",
     "com --interval: recebe os webhooks da loja (pedidos em\nsegundos) neste endereço, em POST "
     "/webhooks/NÚMERO",
     "With --interval: receives the shop's webhooks (orders created or changed, products deleted) "
     "on this address, at POST /webhooks/NUMBER, and subscribes to them on each shop at start and "
     "before each run; the runs stay the safety net. An address other than loopback needs "
     "--tls-cert and --tls-key, or --insecure-network.",
     [](Options& o, const Value& v) {
         sync::ListenOptions listen;
         std::tie(listen.host, listen.port) = v.address();
         o.listen = listen;
     }},
    {"--public-url", "URL",
     "endereço pelo qual a loja alcança o --listen (padrão:\nhttp(s)://ENDEREÇO:PORTA do --listen)",
     "The address the shop reaches the listener at (the balancer's, in a shared deployment); the "
     "subscriptions deliver to URL/webhooks/NUMBER. By default http(s)://ADDRESS:PORT of --listen.",
     [](Options& o, const Value& v) {
         if (!v.text().starts_with("https://") && !v.text().starts_with("http://"))
             throw cli::UsageError("--public-url espera https://... ou http://...");
         o.publicUrl = v.text();
     }},
    {"--tls-cert", "ARQ", "certificado TLS do --listen (PEM, com a cadeia)",
     "TLS certificate of the listener (PEM, with its chain), given with --tls-key: it then speaks "
     "HTTPS only.",
     [](Options& o, const Value& v) { o.tlsCert = v.text(); }},
    {"--tls-key", "ARQ", "chave privada do certificado TLS do --listen (PEM)",
     "Private key of the listener's TLS certificate (PEM).",
     [](Options& o, const Value& v) { o.tlsKey = v.text(); }},
    {"--insecure-network", "", "permite o --listen fora do loopback sem TLS",
     "Allows the listener off loopback without TLS (behind a balancer that speaks HTTPS to the "
     "shop, on a network the operator trusts): the orders then cross it in clear.",
     [](Options& o, const Value&) { o.insecureNetwork = true; }},
    {"--version", "", "mostra a versão", "Prints the version.",
     [](Options& o, const Value&) { o.show = Show::Version; }},
    {"--help", "", "mostra esta ajuda", "Prints the options.",
     [](Options& o, const Value&) { o.show = Show::Help; }},
    {"--man-options", "", "escreve estas opções para a página de manual (roff)",
     "Writes these options as the OPTIONS section of this manual page (roff); the build makes "
     "the page with it.",
     [](Options& o, const Value&) { o.show = Show::ManualOptions; }},
};

std::string usage() {
    return "Uso: pedweb-sync --db URL --secret-key-file ARQUIVO (--once | --interval SEGUNDOS) "
           "[opções]\n"
           "       pedweb-sync --db URL --secret-key-file ARQUIVO --interval SEGUNDOS --listen "
           "ENDEREÇO:PORTA [opções]\n"
           "       pedweb-sync --db URL --secret-key-file ARQUIVO --status\n"
           "       pedweb-sync --db URL --secret-key-file ARQUIVO --test NÚMERO\n"
           "       pedweb-sync --db URL --secret-key-file ARQUIVO --set-statuses NÚMERO MAPA\n\n" +
           cli::optionLines<Options>(kOptions) +
           "\nTermina com 0 só quando a execução de todos os web-services deu certo (com\n"
           "--interval, com 0 ao ser interrompido: cada execução fica no registro); com\n"
           "78 quando a chave não é a do banco ou não pode ser lida. SIGTERM, SIGINT ou\n"
           "SIGHUP interrompem a execução em curso, que fica no registro como falha.\n";
}

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "pedweb-sync: " << message << "\n\n" << usage();
    std::exit(2);
}

// The listener's options go together, and off loopback it speaks TLS
// unless the operator says the network is trusted.
void checkListener(Options& o) {
    if (!o.listen) {
        if (!o.publicUrl.empty() || !o.tlsCert.empty() || !o.tlsKey.empty() || o.insecureNetwork)
            usageError("--public-url, --tls-cert, --tls-key e --insecure-network vão com --listen");
        return;
    }
    if (o.mode != Mode::Interval)
        usageError("--listen vai com --interval (as execuções trazem o que os webhooks perderem)");
    if (o.tlsCert.empty() != o.tlsKey.empty()) usageError("--tls-cert e --tls-key vão juntos");
    const bool loopback = sync::listensOnLoopback(*o.listen);
    if (!loopback && o.tlsCert.empty() && !o.insecureNetwork)
        usageError("escutar em " + o.listen->host + " exige TLS (--tls-cert e --tls-key) ou --insecure-network");
    if (o.publicUrl.empty() && (o.listen->host == "0.0.0.0" || o.listen->host == "::"))
        usageError("com --listen em todos os endereços, diga por qual a loja o alcança (--public-url)");
    // The shop sends the orders, its customers' data, to the public
    // address: at http:// anywhere but this machine they would cross the
    // network in the clear.
    if (o.publicUrl.starts_with("http://") && !o.insecureNetwork) {
        bool publicLoopback = false;
        try {
            publicLoopback = http::parseWebAddress(o.publicUrl, "--public-url").loopback();
        } catch (const std::invalid_argument& e) {
            usageError(e.what());
        }
        if (!publicLoopback)
            usageError("--public-url em http:// faria os pedidos cruzarem a rede em claro; use https:// "
                       "ou --insecure-network");
    }
    o.listen->tlsCertFile = o.tlsCert;
    o.listen->tlsKeyFile = o.tlsKey;
    o.listen->timeZone = o.run.timeZone;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    try {
        cli::parseArguments<Options>(argc, argv, kOptions, o);
    } catch (const cli::UsageError& e) {
        usageError(e.what());
    }
    switch (o.show) {
        case Show::Help:
            std::cout << usage();
            return std::nullopt;
        case Show::Version:
            std::cout << "pedweb-sync " << kVersion << '\n';
            return std::nullopt;
        case Show::ManualOptions:
            std::cout << cli::manualOptions<Options>(kOptions);
            return std::nullopt;
        case Show::Nothing:
            break;
    }
    if (o.db.empty()) usageError("falta --db");
    if (o.keyFile.empty()) usageError("falta --secret-key-file");
    if (o.mode == Mode::None) usageError("falta --once, --interval, --status, --test ou --set-statuses");
    checkListener(o);
    return o;
}

// Stop signals are taken by one thread, never by a handler: the run in
// progress is told to stop (its request cut, its log row closed) and the
// program ends when it has.
class StopSignals {
  public:
    explicit StopSignals(sync::StopRequest& stop) {
        sigemptyset(&set_);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, signal);
        // Blocked before any other thread starts, so every thread inherits it.
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        watcher_ = std::thread([this, &stop] {
            int signal = 0;
            sigwait(&set_, &signal);
            if (quitting_) return;
            stop.request(std::string("sinal SIG") + sigabbrev_np(signal) + " recebido");
            // A second signal ends the program at once, as an impatient
            // user expects of a second Ctrl-C (a run left open so is closed
            // by the next one).
            sigwait(&set_, &signal);
            if (!quitting_) std::_Exit(128 + signal);
        });
    }
    ~StopSignals() {
        quitting_ = true;
        pthread_kill(watcher_.native_handle(), SIGTERM);
        watcher_.join();
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    sigset_t set_;
    std::atomic<bool> quitting_{false};
    std::thread watcher_;
};

int runAll(sql::SqlConnection& db, const store::SecretBox& secrets, const Options& o) {
    const auto outcomes = sync::runOnce(db, secrets, o.run, std::cout);
    int code = 0;
    for (const auto& outcome : outcomes) {
        if (outcome.success) continue;
        std::cerr << "pedweb-sync: " << outcome.ws << ": " << outcome.message << std::endl;
        code = outcome.busy && code == 0 ? 3 : 1;
    }
    std::cout.flush();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) return 0;
    sync::StopRequest stop;
    options->run.transport.stop = &stop;
    const StopSignals signals(stop);
    try {
        const auto secrets = [&] {
            try {
                return store::SecretBox::fromKeyFile(options->keyFile);
            } catch (const store::SecretError& e) {
                // A key file missing, unreadable or of the wrong form.
                throw store::StartRefused(e.what());
            }
        }();
        // The connector works on a store the server made; it never makes one.
        if (options->db.rfind("sqlite:", 0) == 0 &&
            !std::filesystem::exists(options->db.substr(std::string("sqlite:").size())))
            throw std::runtime_error("o banco " + options->db.substr(7) +
                                     " não existe; crie-o com pedweb-server --init");
        auto db = sql::openConnection(options->db);
        store::migrate(*db);
        // Nothing stored is opened or sealed under a key that is not the store's.
        store::requireStoreKey(*db, secrets, options->keyFile);
        switch (options->mode) {
            case Mode::Status:
                sync::writeStatus(*db, std::cout);
                return 0;
            case Mode::Test:
                std::cout << sync::testWebService(*db, secrets, options->testNumber,
                                                  options->run.transport)
                          << std::endl;
                return 0;
            case Mode::SetStatuses: {
                const std::string ws = sync::padNumber(options->testNumber);
                if (sync::loadWebServices(*db, secrets, ws).empty())
                    throw std::runtime_error("web-service " + ws + " não cadastrado");
                sync::saveStatusMap(*db, ws, options->statusMap);
                std::cout << ws << ": situações " << sync::loadOrderSettings(*db, ws).statuses.text()
                          << std::endl;
                return 0;
            }
            case Mode::Once:
                return runAll(*db, secrets, *options);
            case Mode::Interval: {
                // Deliveries are taken before the subscriptions are made:
                // the shop keeps a new webhook only when its ping is answered.
                std::unique_ptr<sync::WebhookListener> listener;
                std::string publicUrl = options->publicUrl;
                if (options->listen) {
                    listener = std::make_unique<sync::WebhookListener>(options->db, secrets, *options->listen,
                                                                       &std::cerr);
                    if (publicUrl.empty()) {
                        const std::string& host = options->listen->host;
                        publicUrl = std::string(options->tlsCert.empty() ? "http://" : "https://") +
                                    (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                                    std::to_string(listener->port());
                    }
                    std::cout << "webhooks recebidos em " << options->listen->host << ":" << listener->port()
                              << ", pela loja em " << publicUrl << "/webhooks/NÚMERO" << std::endl;
                }
                // True when every web service is subscribed.
                auto subscribe = [&] {
                    if (!listener) return true;
                    const auto records = sync::loadWebServices(*db, secrets, options->run.only);
                    const int subscribed = sync::subscribeAll(*db, secrets, options->run, publicUrl, std::cout);
                    std::cout.flush();
                    return subscribed == static_cast<int>(records.size());
                };
                for (;;) {
                    // The store may have been re-keyed since the last run.
                    store::requireStoreKey(*db, secrets, options->keyFile);
                    // A webhook the shop disabled after failed deliveries
                    // is made active again.
                    bool subscribed = subscribe();
                    runAll(*db, secrets, *options);
                    // Each run's outcome is in the log; being stopped is no
                    // failure of the service. Subscriptions refused (a
                    // balancer that does not yet send the shop's ping
                    // here, a shop away) are tried again meanwhile.
                    const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(options->interval);
                    for (auto left = next - std::chrono::steady_clock::now(); left.count() > 0;
                         left = next - std::chrono::steady_clock::now()) {
                        const auto wait = subscribed ? left : std::min<std::chrono::steady_clock::duration>(left, kSubscribeRetry);
                        if (stop.requested() ||
                            stop.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(wait) +
                                         std::chrono::milliseconds(1)))
                            return 0;
                        if (!subscribed && std::chrono::steady_clock::now() < next) subscribed = subscribe();
                    }
                    if (stop.requested()) return 0;
                }
            }
            case Mode::None:
                break;
        }
        return 2;
    } catch (const store::StartRefused& e) {
        std::cerr << "pedweb-sync: " << e.what() << std::endl;
        return kRefused;
    } catch (const std::exception& e) {
        std::cerr << "pedweb-sync: " << e.what() << std::endl;
        return 1;
    }
}
