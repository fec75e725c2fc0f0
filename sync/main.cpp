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
#include <optional>
#include <string>
#include <thread>

#include "Connector.h"
#include "OrderSettings.h"
#include "StopRequest.h"
#include "SyncLog.h"
#include "TimeZone.h"
#include "WebServiceRecord.h"
#include "adapters/sql/SqlConnection.h"
#include "server/Schema.h"
#include "server/SecretBox.h"
#include "server/StoreSetup.h"
#include "pedweb/Version.h"

namespace {

using namespace pedweb;

constexpr const char* kUsage = R"(Uso: pedweb-sync --db URL --secret-key-file ARQUIVO (--once | --interval SEGUNDOS) [opções]
       pedweb-sync --db URL --secret-key-file ARQUIVO --status
       pedweb-sync --db URL --secret-key-file ARQUIVO --test NÚMERO
       pedweb-sync --db URL --secret-key-file ARQUIVO --set-statuses NÚMERO MAPA

  --db URL                sqlite:CAMINHO ou postgresql://usuario@servidor/banco
  --secret-key-file ARQ   chave dos segredos gravados (a mesma do pedweb-server)
  --once                  sincroniza uma vez e termina
  --interval SEGUNDOS     sincroniza de novo a cada SEGUNDOS, até ser interrompido
  --only NÚMERO           só o web-service deste número
  --ca-file ARQ           certificados de autoridade aceitos além dos do sistema
  --timeout SEGUNDOS      limite de cada requisição à loja, do início da conexão
                          ao fim da resposta (padrão 30)
  --max-answer-mib MIB    tamanho máximo de uma resposta da loja (padrão 8)
  --max-pages N           páginas de pedidos lidas no máximo por execução
                          (padrão 1000, de 100 pedidos cada)
  --allow-http            aceita lojas em http:// fora do próprio computador
                          (as requisições vão assinadas, sem o segredo)
  --since DATA            na primeira execução de um web-service, importa só os
                          pedidos criados a partir de DATA (AAAA-MM-DD ou
                          AAAA-MM-DDTHH:MM:SS, no fuso do ERP); sem ela, a partir
                          do momento dessa execução
  --time-zone FUSO        fuso horário do ERP, em que os pedidos são datados
                          (America/Sao_Paulo; padrão: o deste computador)
  --set-statuses NÚMERO MAPA
                          define a letra que cada situação da loja dá ao pedido
                          (pending=A,on-hold=A,processing=P,completed=P,
                          cancelled=C,refunded=C,failed=C,*=A; "padrao" volta a esta)
  --status                mostra a última execução de cada web-service
  --test NÚMERO           confere endereço e credenciais com uma leitura
  --version               mostra a versão
  --help                  mostra esta ajuda

Termina com 0 só quando a execução de todos os web-services deu certo (com
--interval, com 0 ao ser interrompido: cada execução fica no registro); com
78 quando a chave não é a do banco ou não pode ser lida. SIGTERM, SIGINT ou
SIGHUP interrompem a execução em curso, que fica no registro como falha.
)";

// Exit status of a start refused for want of the store's key (the service
// manager does not restart on it), as for pedweb-server.
constexpr int kRefused = 78;

enum class Mode { None, Once, Interval, Status, Test, SetStatuses };

struct Options {
    std::string db, keyFile, testNumber, statusMap;
    Mode mode = Mode::None;
    long interval = 0;
    sync::RunOptions run;
};

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "pedweb-sync: " << message << "\n\n" << kUsage;
    std::exit(2);
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    auto setMode = [&](Mode mode) {
        if (o.mode != Mode::None && o.mode != mode)
            usageError("use só uma de --once, --interval, --status, --test e --set-statuses");
        o.mode = mode;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(arg + " precisa de um valor");
            return argv[++i];
        };
        auto number = [&](const char* unit = "segundos") -> long {
            const std::string text = value();
            try {
                std::size_t used = 0;
                const long n = std::stol(text, &used);
                if (used == text.size() && n > 0 && n <= 86400 * 7) return n;
            } catch (const std::exception&) {
            }
            usageError(arg + " espera um número de " + unit + " positivo");
        };
        if (arg == "--help") {
            std::cout << kUsage;
            return std::nullopt;
        } else if (arg == "--version") {
            std::cout << "pedweb-sync " << kVersion << '\n';
            return std::nullopt;
        } else if (arg == "--db") {
            o.db = value();
        } else if (arg == "--secret-key-file") {
            o.keyFile = value();
        } else if (arg == "--once") {
            setMode(Mode::Once);
        } else if (arg == "--interval") {
            setMode(Mode::Interval);
            o.interval = number();
        } else if (arg == "--status") {
            setMode(Mode::Status);
        } else if (arg == "--test") {
            setMode(Mode::Test);
            o.testNumber = value();
        } else if (arg == "--set-statuses") {
            setMode(Mode::SetStatuses);
            o.testNumber = value();
            o.statusMap = value();
            if (o.statusMap == "padrao" || o.statusMap == "padrão") o.statusMap.clear();
            try {
                if (!o.statusMap.empty()) sync::StatusMap::parse(o.statusMap);
            } catch (const std::invalid_argument& e) {
                usageError(e.what());
            }
        } else if (arg == "--since") {
            const std::string date = value();
            if (!data::DateTime::fromIso(date)) usageError("--since espera AAAA-MM-DD ou AAAA-MM-DDTHH:MM:SS");
            o.run.since = date;
        } else if (arg == "--time-zone") {
            o.run.timeZone = value();
            try {
                sync::TimeZone::load(o.run.timeZone);
            } catch (const std::runtime_error& e) {
                usageError(e.what());
            }
        } else if (arg == "--only") {
            o.run.only = value();
        } else if (arg == "--ca-file") {
            o.run.transport.caFile = value();
        } else if (arg == "--timeout") {
            o.run.transport.timeoutSeconds = static_cast<int>(number());
        } else if (arg == "--max-answer-mib") {
            const long mib = number("MiB");
            if (mib > 1024) usageError(arg + " aceita no máximo 1024");
            o.run.transport.maxAnswerBytes = static_cast<std::size_t>(mib) << 20;
        } else if (arg == "--max-pages") {
            o.run.maxPages = number("páginas");
        } else if (arg == "--allow-http") {
            o.run.transport.allowHttp = true;
        } else {
            usageError("opção desconhecida: " + arg);
        }
    }
    if (o.db.empty()) usageError("falta --db");
    if (o.keyFile.empty()) usageError("falta --secret-key-file");
    if (o.mode == Mode::None) usageError("falta --once, --interval, --status, --test ou --set-statuses");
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

int runAll(sql::SqlConnection& db, const server::SecretBox& secrets, const Options& o) {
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
                return server::SecretBox::fromKeyFile(options->keyFile);
            } catch (const server::SecretError& e) {
                // A key file missing, unreadable or of the wrong form.
                throw server::StartRefused(e.what());
            }
        }();
        // The connector works on a store the server made; it never makes one.
        if (options->db.rfind("sqlite:", 0) == 0 &&
            !std::filesystem::exists(options->db.substr(std::string("sqlite:").size())))
            throw std::runtime_error("o banco " + options->db.substr(7) +
                                     " não existe; crie-o com pedweb-server --init");
        auto db = sql::openConnection(options->db);
        server::migrate(*db);
        // Nothing stored is opened or sealed under a key that is not the store's.
        server::requireStoreKey(*db, secrets, options->keyFile);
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
            case Mode::Interval:
                for (;;) {
                    // The store may have been re-keyed since the last run.
                    server::requireStoreKey(*db, secrets, options->keyFile);
                    runAll(*db, secrets, *options);
                    // Each run's outcome is in the log; being stopped is no
                    // failure of the service.
                    if (stop.requested() || stop.waitFor(std::chrono::seconds(options->interval)))
                        return 0;
                }
            case Mode::None:
                break;
        }
        return 2;
    } catch (const server::StartRefused& e) {
        std::cerr << "pedweb-sync: " << e.what() << std::endl;
        return kRefused;
    } catch (const std::exception& e) {
        std::cerr << "pedweb-sync: " << e.what() << std::endl;
        return 1;
    }
}
