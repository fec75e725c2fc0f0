/*
 * Writes linked sample rows through prepared INSERTs inside one transaction. The steps depend on
 * their order: later ones use codes written earlier, and the web service step reads client e-mails
 * and product summaries back from the tables. One generator is passed by reference through the
 * master, client and product steps, so adding, removing or moving a draw changes the values drawn
 * after it. Codes are zero-padded row numbers, which lets tables refer to each other by computing
 * the same code again. Many variations come from remainders of the row number, and some of these
 * tests are repeated in two steps and must stay equal.
 */
#include "Seed.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DocumentNumbers.h"
#include "SealedColumns.h"

namespace pedweb::store {
namespace {

using data::DateTime;
using data::Value;

// A fixed-seed generator whose sequence does not depend on the library.
struct Rng {
    // The starting point of the sequence; another number gives other names, prices and
    // registration numbers.
    std::uint64_t state = 20261218;
    // A linear congruential step in which the 64-bit overflow is wanted: unsigned arithmetic wraps
    // modulo 2^64. The shift keeps the top 31 bits, because the low bits of such a generator
    // repeat after short periods.
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Gives 0 to n - 1. n must be positive, since zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// One prepared INSERT reused for every row of a table.
class Inserter {
  public:
    // Takes the column list as one comma-separated text and derives the parameter markers from it,
    // so the two cannot differ in number.
    Inserter(sql::SqlConnection& db, const std::string& table, const std::string& columns) {
        std::string marks;
        // The extra comma makes the commas as many as the columns: "CDFILIAL, NMFILIAL" counts two
        // and gives "?, ?".
        for (char c : columns + ",")
            if (c == ',') marks += marks.empty() ? "?" : ", ?";
        // Table and column names go into the SQL text as they are, so they must be fixed names
        // from the code; only the values are bound.
        statement_ =
            db.prepare("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")");
    }
    // The values must come in the order of the constructor's column list. The reset comes first so
    // that the statement, already run for the row before, can take new values.
    void add(const std::vector<Value>& values) {
        statement_->reset();
        statement_->bindAll(values);
        // An INSERT without RETURNING yields no rows, so stepping to the end simply runs it and
        // the body stays empty.
        while (statement_->step()) {
        }
    }

  private:
    std::unique_ptr<sql::SqlStatement> statement_;
};

// Pads with zeros on the left: code(7, 4) gives "0007". A number longer than the width is kept
// whole, and the comparison also keeps the unsigned subtraction from wrapping in that case.
std::string code(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// Nothing is checked here, so callers that compute a day or minute keep it in range with a
// remainder or a small bound.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0) {
    return DateTime{year, month, day, hour, minute, 0, 0};
}

// Halves round away from zero. A price of 10.01 with 15% off is 8.5085, which becomes 8.51.
double cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Takes one draw for each digit, so a change of count shifts the rest of the sequence. The result
// is text because it may begin with zeros.
std::string digits(Rng& rng, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng.below(10));
    return s;
}

// Works on its own copy of the text. "Sônia Dias" becomes "sonia.dias", the space being handled by
// the same table as the accents.
std::string ascii(std::string text) {
    // Letters with accents in the names become plain ones in e-mail addresses.
    static const std::array<std::pair<const char*, char>, 12> map{{{"á", 'a'},
                                                                   {"ã", 'a'},
                                                                   {"â", 'a'},
                                                                   {"é", 'e'},
                                                                   {"ê", 'e'},
                                                                   {"í", 'i'},
                                                                   {"ó", 'o'},
                                                                   {"õ", 'o'},
                                                                   {"ô", 'o'},
                                                                   {"ú", 'u'},
                                                                   {"ç", 'c'},
                                                                   {" ", '.'}}};
    for (const auto& [from, to] : map) {
        // An accented letter takes more than one byte in UTF-8, so the full length of the match is
        // replaced by one character. The search goes on from the same position, which now holds a
        // plain character and cannot match again.
        for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos))
            text.replace(pos, std::string(from).size(), 1, to);
    }
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Runs first, since clients, prices and web services use the codes written here.
void seedMasters(sql::SqlConnection& db, Rng& rng) {
    Inserter filial(db, "FILIAL", "CDFILIAL, NMFILIAL");
    filial.add({"0001", "Matriz São Paulo"});
    filial.add({"0002", "Filial Campinas"});
    filial.add({"0003", "Filial Santos"});

    Inserter vendedor(db, "VENDEDOR",
                      "CDVENDEDOR, IDTPIJURVEN, NRINSJURVEN, NMRAZSOCVEN, NMFANVEN, VRPECOMVEN");
    const std::array<const char*, 5> sellers{"Ana Paula Ribeiro", "Carlos Eduardo Lima",
                                             "Fernanda Souza", "João Batista Alves",
                                             "Márcia Cristina Gomes"};
    for (int i = 0; i < 5; ++i) {
        // The short name is the first word of the full one, "Ana" for the first seller. The last
        // column rises from 2.0 to 4.0 in steps of 0.5.
        vendedor.add({code(i + 1, 4), "F", withCheckDigits(digits(rng, 9)), sellers[i],
                      std::string(sellers[i]).substr(0, std::string(sellers[i]).find(' ')),
                      cents(2.0 + i * 0.5)});
    }

    // Only outgoing ("S") operations to customers or shops ("C", "L") are
    // offered by the host's lookup; the others are there to be left out.
    Inserter tipo(db, "TIPOOPERAC", "CDTIPOOPER, NMTIPOOPER, IDORIGDESTOP, IDENTRSAIDOP");
    tipo.add({"01", "Venda a cliente", "C", "S"});
    tipo.add({"02", "Venda em loja", "L", "S"});
    tipo.add({"03", "Bonificação a cliente", "C", "S"});
    tipo.add({"04", "Compra de fornecedor", "F", "E"});
    tipo.add({"05", "Transferência entre filiais", "T", "S"});
    tipo.add({"06", "Devolução de cliente", "C", "E"});

    Inserter forma(db, "FORMPGTO", "CDFORMPGTO, NMFORMPGTO");
    forma.add({"01", "Dinheiro"});
    forma.add({"02", "Cartão"});
    forma.add({"03", "Boleto bancário"});
    forma.add({"04", "PIX"});

    Inserter modo(db, "MODPGTO",
                  "CDMODPGTO, DSMODPGTO, CDFORMPGTO, IDTPFORPGTOMOD, IDUTDIAPAGMOD, "
                  "NRPARCPGTOMOD, NRDIAPGFIXMOD");
    modo.add({"00001", "À vista em dinheiro", "01", "V", "N", 1.0, Value{}});
    modo.add({"00002", "Cartão de crédito em até 3 vezes", "02", "P", "N", 3.0, Value{}});
    modo.add({"00003", "Boleto para 30 dias", "03", "P", "N", 1.0, Value{}});
    // The one mode that fills the last column; the others leave it null.
    modo.add({"00004", "Boleto 30/60/90 dias", "03", "P", "S", 3.0, 10.0});
    modo.add({"00005", "PIX à vista", "04", "V", "N", 1.0, Value{}});
    modo.add({"00006", "Cartão de débito", "02", "V", "N", 1.0, Value{}});

    Inserter operador(db, "OPERADOR", "CDOPERADOR, NMOPERADOR");
    // The web services below refer to operators 1 and 4 by the same twelve-digit code.
    operador.add({code(1, 12), "Integração Web (automático)"});
    operador.add({code(2, 12), "Beatriz Nogueira"});
    operador.add({code(3, 12), "Rafael Teixeira"});
    operador.add({code(4, 12), "Supervisor de Vendas"});

    Inserter preco(db, "PRECOBASE", "CDPRECOBASE, DSPRECOBASE");
    preco.add({"01", "Tabela Varejo"});
    preco.add({"02", "Tabela Atacado"});

    Inserter rece(db, "TIPORECE", "CDTIPORECE, NMTIPORECE, IDTIPORECE, VRTAXAADMI, NRDIASADMI");
    // The last two values are repeated in the WSMODPGTO rows that name the same code, so a change
    // here belongs there too. The days are bound as text, not as a number.
    rece.add({"001", "Dinheiro", "D", 0.0, "0"});
    rece.add({"002", "Cartão de crédito", "C", 3.5, "30"});
    rece.add({"003", "Cartão de débito", "C", 1.8, "1"});
    rece.add({"004", "Boleto bancário", "B", 1.2, "2"});
    rece.add({"005", "PIX", "P", 0.5, "0"});
}

// Writes 200 clients with zero, one or two addresses. Choices taken from the row number use no
// draws, so changing one of those shifts the sequence only where it decides whether a draw is
// made.
void seedClients(sql::SqlConnection& db, Rng& rng) {
    const std::array<const char*, 16> first{
        "Antônio", "Beatriz", "Cláudio", "Daniela", "Eduardo", "Fabiana",  "Gustavo", "Helena",
        "Igor",    "Juliana", "Lucas",   "Mariana", "Nelson",  "Patrícia", "Renato",  "Sônia"};
    const std::array<const char*, 12> last{"Almeida",  "Barbosa",   "Cardoso", "Dias",
                                           "Ferreira", "Gonçalves", "Machado", "Oliveira",
                                           "Pereira",  "Rocha",     "Santos",  "Vieira"};
    const std::array<const char*, 8> business{"Mercado",  "Padaria",     "Empório", "Distribuidora",
                                              "Farmácia", "Restaurante", "Armazém", "Quitanda"};
    Inserter cliente(db, "CLIENTE",
                     "CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMRAZSOCCLIE, NMFANTCLIE, IDCLIEATIV, "
                     "CDVENDEDOR, CDMODPGTO, CDPRECOBASE");
    Inserter endereco(db, "ENDECLIE", "CDCLIENTE, IDTPENDECLIE, DSENDECLIE, DSEMAILCLIE");
    const std::array<const char*, 6> streets{"Rua das Flores",     "Avenida Brasil",
                                             "Rua XV de Novembro", "Rua São Bento",
                                             "Avenida Paulista",   "Rua da Consolação"};
    std::string previous;
    for (int i = 1; i <= 200; ++i) {
        // Rows ending in 0, 1 or 2 are companies, 60 of the 200. seedWebServices repeats this test
        // to pick companies for the second service.
        const bool company = i % 10 < 3;
        const std::string surname = last[rng.below(static_cast<int>(last.size()))];
        std::string name, trade, number;
        if (company) {
            trade =
                std::string(business[rng.below(static_cast<int>(business.size()))]) + " " + surname;
            name = trade + (i % 2 ? " Ltda" : " Comércio de Alimentos Ltda");
            // A company number is built on twelve digits, the last four being "0001", and a
            // person's on nine, the lengths of CNPJ and CPF before their check digits.
            number = withCheckDigits(digits(rng, 8) + "0001");
        } else {
            const std::string given = first[rng.below(static_cast<int>(first.size()))];
            name = given + " " + last[rng.below(static_cast<int>(last.size()))] + " " + surname;
            trade = given + " " + surname;
            number = withCheckDigits(digits(rng, 9));
        }
        // Two active clients share one registration number.
        if (i == 101) number = previous;
        // Keeps the number for the next turn, so client 101 takes that of client 100. Both rows
        // are companies and both are active; the rules for company and active must keep it so.
        previous = number;
        const bool active = i % 13 != 0;
        // Remainders spread the references within the seeded codes: client 8 gets seller "0004",
        // payment mode "00003" and price table "02", which goes to every fourth client.
        cliente.add({code(i, 6), company ? "J" : "F", number, name, trade, active ? "S" : "N",
                     code(1 + i % 5, 4), code(1 + i % 6, 5), i % 4 ? "01" : "02"});
        // Clients 17, 34 and so on get no "P" address, so the e-mail query in seedWebServices
        // finds no row for them.
        if (i % 17 != 0) {
            const std::string street = streets[rng.below(static_cast<int>(streets.size()))];
            // House numbers run from 10 to 1909. The row number in the e-mail keeps clients with
            // the same trade name apart.
            endereco.add({code(i, 6), "P", street + ", " + std::to_string(10 + rng.below(1900)),
                          ascii(trade) + std::to_string(i) + "@exemplo.com.br"});
        }
        // Independent of the test above: client 153, a multiple of both 9 and 17, has only this
        // "E" address, without an e-mail.
        if (i % 9 == 0)
            endereco.add({code(i, 6), "E", "Rua do Depósito, " + std::to_string(i), Value{}});
    }
}

// Writes 500 products, up to two price rows for each, and then the stock.
void seedProducts(sql::SqlConnection& db, Rng& rng) {
    struct Group {
        const char* unit;
        std::array<const char*, 5> items;
    };
    const std::array<Group, 5> groups{{
        {"UN",
         {"Arroz tipo 1", "Feijão carioca", "Macarrão espaguete", "Açúcar refinado",
          "Café torrado"}},
        {"UN",
         {"Água mineral", "Suco de laranja", "Refrigerante de guaraná", "Chá mate",
          "Leite integral"}},
        {"UN", {"Detergente neutro", "Sabão em pó", "Desinfetante", "Amaciante", "Água sanitária"}},
        {"UN", {"Sabonete", "Creme dental", "Xampu", "Condicionador", "Desodorante"}},
        {"PC", {"Pano de prato", "Esponja de aço", "Vassoura", "Balde", "Rodo"}},
    }};
    const std::array<const char*, 4> sizes{"pequeno", "médio", "grande", "família"};
    Inserter produto(db, "PRODUTO", "CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE, DSOBSNUTR");
    Inserter item(db, "ITEPRECOBASE",
                  "CDPRECOBASE, CDPRODUTO, VRITEPREBASE, DTINIVALIPB, DTFIMVALIPB, VRTOTALPROMO, "
                  "DTINIPROMO, DTFINPROMO");
    for (int i = 1; i <= 500; ++i) {
        // Each group covers 100 products and each item 20 in a row. Product 137 gives g = 1 and
        // sub = 1, hence "Suco de laranja médio 137" and tree "02.02.0137". Subtracting 1 keeps
        // product 500 in the last group; without it the index would be 5, past the end.
        const int g = (i - 1) / 100, sub = ((i - 1) / 20) % 5;
        const std::string name =
            std::string(groups[g].items[sub]) + " " + sizes[i % 4] + " " + code(i, 3);
        const std::string tree = code(g + 1, 2) + "." + code(sub + 1, 2) + "." + code(i, 4);
        produto.add({code(i, 6), tree, name, i % 7 == 0 ? "CX" : groups[g].unit,
                     "Resumo para o site: " + name + "."});
        // Gives prices from 2.00 to 99.99.
        const double price = cents(2.0 + rng.below(9800) / 100.0);
        const Value end = i % 8 == 0 ? Value(at(2027, 6, 30)) : Value{};
        const bool promo = i % 10 == 0;
        // The three promotion values are filled together or left null together.
        item.add({"01", code(i, 6), price, at(2026, 1, 1), end,
                  promo ? Value(cents(price * 0.85)) : Value{},
                  promo ? Value(at(2026, 12, 1)) : Value{},
                  promo ? Value(at(2026, 12, 31, 23, 59)) : Value{}});
        // Multiples of 5 have no price in table "02". The second web service uses that table and
        // skips the same products when they are attached, so both tests must change together.
        if (i % 5 != 0) {
            // Such a number (1, 26, 51) is never a multiple of 5, so the test above does not hide
            // a promotion. Both discounts start from the retail price: 10.00 gives 9.00, and 8.00
            // on promotion.
            const bool wholesalePromo = i % 25 == 1;
            item.add({"02", code(i, 6), cents(price * 0.9), at(2026, 3, 1), Value{},
                      wholesalePromo ? Value(cents(price * 0.8)) : Value{},
                      wholesalePromo ? Value(at(2026, 12, 10)) : Value{},
                      wholesalePromo ? Value(at(2027, 1, 10)) : Value{}});
        }
    }
    // Stock in the two first branches; every sixth product has none kept.
    Inserter stock(db, "ESTOQUEPROD", "CDFILIAL, CDPRODUTO, QTESTOQUE, DTULTALT");
    for (int i = 1; i <= 500; ++i) {
        if (i % 6 == 0) continue;
        // The quantity may be zero, which differs from having no row: product 200 has rows holding
        // 0 in both branches, product 6 has none.
        stock.add({"0001", code(i, 6), static_cast<double>((i * 37) % 200), at(2026, 12, 1, 8)});
        stock.add({"0002", code(i, 6), static_cast<double>((i * 13) % 50), at(2026, 12, 1, 8)});
    }
}

// Takes no draws, so its rows can change without moving the generated values. Clients and products
// must already be written, because two queries below read them.
void seedWebServices(sql::SqlConnection& db, const SecretBox& secrets) {
    Inserter web(db, "PEDIDOWEB",
                 "NRSEQWEBSERVICE, DSWEBSERVICE, DSWEBSERVICEURL, DSCHAVECLIENTE, DSSENHACIFRADA, "
                 "CDPRECOBASE, CDOPERADOR, IDTIPOOPERWEB, CDTIPOOPERWEB, CDFILIAL, CDVENDEDOR, "
                 "CDMODPGTO, IDUTTABELAAUX, IDTIPOPEDIDOWEB, DTULTALT, DTULTSINC");
    // The secrets are sealed with the context of their column, just as resealStore opens and seals
    // a stored value with the context of its own.
    const std::string context = kWebServiceSecret.context();
    web.add({"0001", "Loja Virtual Exemplo", "https://loja.exemplo.com.br", "ck_7f3a9c2e5b1d4086",
             secrets.seal("cs_demo_loja_4c1e8b2a", context), "01", code(1, 12), "S", "01", "0001",
             "0001", "00005", "N", "1", at(2026, 12, 15, 9, 40), at(2026, 12, 18, 6, 0)});
    web.add({"0002", "Portal Atacado Exemplo", "https://atacado.exemplo.com.br",
             "ck_2b8d6e0f9a3c7154", secrets.seal("cs_demo_atacado_9d2f7a61", context), "02",
             code(4, 12), "S", "02", "0002", "0003", "00003", "S", "2", at(2026, 12, 10, 14, 5),
             Value{}});

    Inserter cliente(db, "WSCLIENTE",
                     "NRSEQWEBSERVICE, CDCLIENTE, CDCLIEEXTERNO, DSEMAILCLIE, IDATUALIZADO, "
                     "DTULTATUCLIE, DTULTALTCLIE");
    // Attaches one client to a service, copying the e-mail of its "P" address. An unsynced client
    // gets "N" and a null sync time.
    auto attachClient = [&](const std::string& ws, int i, bool synced) {
        const Value email =
            db.scalar("SELECT DSEMAILCLIE FROM ENDECLIE WHERE CDCLIENTE = ? AND IDTPENDECLIE = 'P'",
                      {code(i, 6)});
        // Client 7 of service "0001" becomes "C0100007". The orders below build the same text
        // again, so the two expressions must agree.
        cliente.add({ws, code(i, 6), "C" + ws.substr(2) + code(i, 5), email, synced ? "S" : "N",
                     synced ? Value(at(2026, 12, 18, 6, 0)) : Value{},
                     at(2026, 12, 1 + i % 15, 10, i % 60)});
    };
    // n counts attached clients, not tried ones: inactive 13 and 26 are skipped and the loop ends
    // after client 32. Every third attached client is left unsynced.
    for (int i = 1, n = 0; n < 30; ++i)
        if (i % 13 != 0) attachClient("0001", i, ++n % 3 != 0);
    // Takes active companies until 20 are attached, which reaches client 70. Client 52 matches the
    // company test but is inactive.
    for (int i = 1, n = 0; n < 20; ++i) {
        if (i % 10 < 3 && i % 13 != 0) {
            attachClient("0002", i, false);
            ++n;
        }
    }

    Inserter produto(
        db, "WSPRODUTO",
        "NRSEQWEBSERVICE, CDPRODUTO, CDPRODEXTERNO, DSDESCRICAO, DSRESUMO, IDATUALIZADO, "
        "DTULTATUPROD, DTULTALTPROD");
    Inserter foto(db, "WSFOTO",
                  "NRSEQWEBSERVICE, CDPRODUTO, NRSEQPROD, DSLINKFOTO, IDFOTOPRINC, DTULTALT");
    // Attaches one product with its photos; even numbers count as synced.
    auto attachProduct = [&](const std::string& ws, const std::string& site, int i, int photos) {
        const Value summary =
            db.scalar("SELECT DSOBSNUTR FROM PRODUTO WHERE CDPRODUTO = ?", {code(i, 6)});
        const bool synced = i % 2 == 0;
        produto.add({ws, code(i, 6), "SKU-" + code(i, 5),
                     "Descrição completa do produto " + code(i, 6) + " para o site.", summary,
                     synced ? "S" : "N", synced ? Value(at(2026, 12, 18, 6, 0)) : Value{},
                     at(2026, 12, 2 + i % 14, 11, i % 60)});
        // Photos are numbered from 1 and the first is marked "S". With zero photos the loop adds
        // nothing.
        for (int n = 1; n <= photos; ++n) {
            foto.add({ws, code(i, 6), code(n, 4),
                      site + "/fotos/" + code(i, 6) + "-" + std::to_string(n) + ".jpg",
                      n == 1 ? "S" : "N", at(2026, 12, 3, 8, n)});
        }
    };
    // The first twelve products get one to three photos, product 2 for example three; the rest get
    // none.
    for (int i = 1; i <= 60; ++i)
        attachProduct("0001", "https://loja.exemplo.com.br", i, i <= 12 ? 1 + i % 3 : 0);
    // Stepping over multiples of 5, the fortieth product is number 49. n advances only for
    // attached products, so the two-photo ones are 1, 2, 3, 4 and 6.
    for (int i = 1, n = 0; n < 40; ++i)
        if (i % 5 != 0)
            attachProduct("0002", "https://atacado.exemplo.com.br", i, ++n <= 5 ? 2 : 0);

    Inserter modo(db, "WSMODPGTO",
                  "NRSEQWEBSERVICE, CDMODPGTO, CDMODEXTERNO, CDTIPORECE, VRTAXAADMI, NRDIASADMI, "
                  "CDFORMPGTO, DTULTALT");
    modo.add({"0001", "00001", "cash", "001", 0.0, "0", "01", at(2026, 12, 5, 10, 0)});
    modo.add({"0001", "00002", "credit_card", "002", 3.5, "30", "02", at(2026, 12, 5, 10, 1)});
    modo.add({"0001", "00005", "pix", "005", 0.5, "0", "04", at(2026, 12, 5, 10, 2)});
    // A mode with an external code but none of the remaining mapping, which leaves four nulls
    // before the date.
    modo.add({"0001", "00006", "debit_card", Value{}, Value{}, Value{}, Value{},
              at(2026, 12, 5, 10, 3)});
    modo.add({"0002", "00003", "boleto30", "004", 1.2, "2", "03", at(2026, 12, 6, 15, 0)});
    modo.add({"0002", "00004", "boleto3x", "004", 1.2, "2", "03", at(2026, 12, 6, 15, 1)});

    Inserter pedido(
        db, "WSPEDIDO",
        "NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, CDPEDEXTERNO, DTPEDIDO, DTENTPED, CDCLIENTE, "
        "CDCLIEEXTERNO, IDSITPEDIDO, DTRECEBIDO");
    Inserter item(db, "WSITEMPED",
                  "NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, NRITEMPED, CDITPEDEXTERNO, CDPRODUTO, "
                  "CDPRODEXTERNO, IDSITITEMPED");
    const std::array<const char*, 4> states{"P", "I", "F", "C"};
    // Writes one order and its items, deriving number, state and dates from n. Delivery falls on
    // day 4 + n, so n may not pass 27 without leaving December.
    auto order = [&](const std::string& ws, const std::string& branch, int n, int client,
                     int firstProduct) {
        const std::string number = code(1000 + n, 10);
        const std::string state = states[n % 4];
        // Order 3 is dated 4 December 12:15, received five minutes later and due on 7 December at
        // 14:00.
        pedido.add({ws, branch, number, "WEB-" + code(5000 + n, 6),
                    at(2026, 12, 1 + n, 9 + n % 8, 15), at(2026, 12, 4 + n, 14, 0), code(client, 6),
                    "C" + ws.substr(2) + code(client, 5), state,
                    at(2026, 12, 1 + n, 9 + n % 8, 20)});
        // One to five items: order 4 has five, for products 13 to 17. As k stays below 10, n * 10
        // + k gives no item code twice.
        for (int k = 1; k <= 1 + n % 5; ++k) {
            const int product = firstProduct + k;
            item.add({ws, branch, number, code(k, 3), "IT-" + code(n * 10 + k, 5), code(product, 6),
                      "SKU-" + code(product, 5), state});
        }
    };
    // The clients are 1, 2, 4, 5, 6, 8, 9 and 10, and the products go no higher than 28; all of
    // them are attached to service "0001" above.
    for (int n = 1; n <= 8; ++n) order("0001", "0001", n, n + n / 3, n * 3);
    // n continues from the first loop, so order numbers do not repeat between the services.
    // Clients 1 and 2 are companies attached to "0002".
    for (int n = 9; n <= 12; ++n) order("0002", "0002", n, n % 2 ? 1 : 2, n);

    Inserter clieAux(
        db, "WSCLIEAUX",
        "NRSEQWEBSERVICE, CDCLIENTE, NRORG, NMCLIENTE, NMSOBRENOME, DSEMAILCLIE, DTRECEBIDO");
    Inserter prodAux(db, "WSPRODAUX", "NRSEQWEBSERVICE, CDPRODUTO, NRORG, NMPRODUTO, DTRECEBIDO");
    const std::array<const char*, 5> names{"Roberta", "Sérgio", "Tatiane", "Ulisses", "Vanessa"};
    const std::array<const char*, 5> surnames{"Queiroz", "Moura", "Nunes", "Pinto", "Correia"};
    for (int i = 1; i <= 10; ++i) {
        // Both indexes repeat after five rows: rows 1 and 6 are both "Sérgio Pinto" with the same
        // e-mail, and the site code tells them apart.
        clieAux.add({"0002", "site-" + code(i, 4), 1.0, names[i % 5], surnames[(i * 3) % 5],
                     ascii(std::string(names[i % 5]) + "." + surnames[(i * 3) % 5]) +
                         "@cliente.exemplo.com",
                     at(2026, 12, 17, 20, i)});
        prodAux.add({"0002", "SITE-P" + code(i, 4), 1.0, "Produto cadastrado no site " + code(i, 2),
                     at(2026, 12, 17, 21, i)});
    }
}

}  // namespace

// The generator is local, so each call starts the same sequence again. The commit is reached only
// when the four steps have finished; an exception in one of them skips it.
void seedDemo(sql::SqlConnection& db, const SecretBox& secrets) {
    Rng rng;
    sql::SqlTransaction tx(db);
    seedMasters(db, rng);
    seedClients(db, rng);
    seedProducts(db, rng);
    seedWebServices(db, secrets);
    tx.commit();
}

}  // namespace pedweb::store
