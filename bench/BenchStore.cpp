/*
 * Fills a database with generated clients, one CLIENTE row and one ENDECLIE row each, for
 * benchmarks to read. Both constructors end in fill, which prepares the store, counts the active
 * clients and inserts only the shortfall in one transaction. A file store is either kept for later
 * runs or removed by the destructor, while a store given by URL stays in place. benchStore hands
 * out one instance per client count.
 */
#include "BenchStore.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "adapters/sql/SqlConnection.h"
#include "store/DocumentNumbers.h"
#include "store/StoreSetup.h"

namespace pedweb::bench {
namespace {

// The generator picks by index, so adding, removing or reordering entries in these lists changes
// the generated data.
constexpr std::array kFirst = {
    "Ana",     "Bruno",   "Carla",    "Daniel", "Eduarda",  "Fábio",    "Gabriela", "Heitor",
    "Isabela", "João",    "Karina",   "Lucas",  "Mariana",  "Nicolas",  "Otávio",   "Patrícia",
    "Rafael",  "Sabrina", "Tiago",    "Úrsula", "Vinícius", "Wagner",   "Yasmin",   "Zeca",
    "Antônio", "Beatriz", "Cláudio",  "Débora", "Élcio",    "Fernanda", "Gustavo",  "Helena",
    "Igor",    "Júlia",   "Leonardo", "Márcia", "Natália",  "Paulo",    "Renata",   "Sérgio"};
constexpr std::array kLast = {
    "Silva",   "Santos",     "Oliveira", "Souza",     "Rodrigues", "Ferreira", "Alves",
    "Pereira", "Lima",       "Gomes",    "Costa",     "Ribeiro",   "Martins",  "Carvalho",
    "Almeida", "Lopes",      "Soares",   "Fernandes", "Vieira",    "Barbosa",  "Rocha",
    "Dias",    "Nascimento", "Andrade",  "Moreira",   "Nunes",     "Marques",  "Machado",
    "Mendes",  "Freitas",    "Cardoso",  "Ramos",     "Gonçalves", "Santana",  "Teixeira",
    "Araújo",  "Pinto",      "Correia",  "Monteiro",  "Batista"};
constexpr std::array kTrade = {"Comércio",    "Distribuidora", "Mercado",    "Padaria",
                               "Transportes", "Construções",   "Farmácia",   "Papelaria",
                               "Auto Peças",  "Materiais",     "Confecções", "Restaurante"};
constexpr std::array kStreet = {"Rua das Flores",     "Avenida Brasil",   "Rua Sete de Setembro",
                                "Rua XV de Novembro", "Avenida Paulista", "Rua da Praia",
                                "Travessa São José",  "Rua Direita"};

// A small deterministic generator, so every run measures the same data.
struct Random {
    std::uint64_t state;
    std::uint32_t next() {
        // The unsigned product wraps modulo 2^64 by design. The low bits of such a generator
        // repeat quickly, so the top 31 are used.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
    template <typename List>
    const char* pick(const List& list) {
        return list[next() % list.size()];
    }
};

int activeClients(sql::SqlConnection& db) {
    return static_cast<int>(
        std::get<double>(db.scalar("SELECT COUNT(*) FROM CLIENTE WHERE IDCLIEATIV = 'S'")));
}

}  // namespace

BenchStore::BenchStore(int wanted, bool keep) : clients(wanted), keep_(keep) {
    // A kept store for 100000 clients is pedweb-bench-100000.db. Otherwise the process id is
    // added, so runs side by side do not share a file.
    path = std::filesystem::temp_directory_path() /
           ("pedweb-bench-" + std::to_string(wanted) +
            (keep ? std::string() : "-" + std::to_string(::getpid())) + ".db");
    if (keep && std::filesystem::exists(path)) {
        auto db = sql::openConnection(url());
        // Only the count is compared: after changing the generated data, delete the kept file or
        // the old rows will be reused.
        if (activeClients(*db) == wanted) return;
    }
    // SQLite's write-ahead files go too, as leftovers must not sit beside a new database. Removing
    // a missing file is not an error.
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
    fill();
}

BenchStore::BenchStore(int wanted, const std::string& url)
    : clients(wanted), keep_(true), url_(url) {
    fill();
}

void BenchStore::fill() {
    const int wanted = clients;
    auto db = sql::openConnection(url());
    store::prepareStore(*db, store::SecretBox(store::SecretBox::Key{}), true);
    sql::SqlTransaction tx(*db);
    auto client = db->prepare(
        "INSERT INTO CLIENTE (CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMRAZSOCCLIE, NMFANTCLIE,"
        " IDCLIEATIV) VALUES (?, ?, ?, ?, ?, 'S')");
    auto address = db->prepare(
        "INSERT INTO ENDECLIE (CDCLIENTE, IDTPENDECLIE, DSENDECLIE, DSEMAILCLIE)"
        " VALUES (?, 'P', ?, ?)");
    // Seeding with the wanted count gives each size its own repeatable sequence. It restarts even
    // when topping up, so a topped-up store differs from one filled in a single go.
    Random random{static_cast<std::uint64_t>(wanted)};
    // With 10 active clients present and 100 wanted, i runs from 10 to 99 and the codes from
    // B100010 to B100099. Nothing is inserted if there are already enough.
    for (int i = activeClients(*db); i < wanted; ++i) {
        const std::string code = "B" + std::to_string(100000 + i);
        const bool company = random.next() % 3 == 0;
        // All three names are drawn for companies too, and first also serves the mail address.
        // Each draw advances the generator, so reordering them alters every later row.
        const std::string first = random.pick(kFirst);
        const std::string last = random.pick(kLast);
        const std::string second = random.pick(kLast);
        std::string name, trade;
        if (company) {
            trade = std::string(random.pick(kTrade)) + " " + last;
            name = trade + " e " + second + " Ltda";
        } else {
            name = first + " " + last + " " + second;
            trade = first + " " + second;
        }
        // The sum lies between 100000000 and 999999999, so there are always nine digits and no
        // leading zero.
        const std::string digits = std::to_string(100000000 + random.next() % 900000000);
        // The statement is prepared once and reused, so it must be reset before new values are
        // bound.
        client->reset();
        client->bindAll({code, std::string(company ? "J" : "F"),
                         store::withCheckDigits(digits.substr(0, 9)), name, trade});
        client->step();
        std::string mail = first + "." + last + std::to_string(i % 97) + "@exemplo.com.br";
        address->reset();
        address->bindAll(
            {code,
             std::string(random.pick(kStreet)) + ", " + std::to_string(1 + random.next() % 3000),
             mail});
        address->step();
    }
    tx.commit();
}

BenchStore::~BenchStore() {
    if (keep_) return;
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
}

BenchStore& benchStore(int clients) {
    static std::map<int, std::unique_ptr<BenchStore>> stores;
    // The reference is to the map's own slot, so the store made below stays there until the
    // program ends. If construction throws, the slot stays null and the next call tries again.
    auto& s = stores[clients];
    if (!s) s = std::make_unique<BenchStore>(clients);
    return *s;
}

}  // namespace pedweb::bench
