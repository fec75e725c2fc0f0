#pragma once
// A store with one web service of 250 products (photos on some), 40 clients
// and two payment modes, and a fake shop it points at.
#include <sstream>

#include "../server/StoreFixture.h"
#include "FakeShop.h"
#include "store/DocumentNumbers.h"
#include "sync/Connector.h"

namespace pedweb::sync::testing {

using server::testing::ScratchStore;

inline std::string padded(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// CPF of client i (1-based).
inline std::string cpfOf(int i) {
    return store::withCheckDigits(padded(100000000 + i * 7919, 9));
}

class SyncTest : public ::testing::Test {
  protected:
    static constexpr const char* kKey = "ck_teste_0123456789";
    static constexpr const char* kSecret = "cs_teste_segredo_9876";

    void SetUp() override {
        store_ = std::make_unique<ScratchStore>();
        shop_ = std::make_unique<FakeShop>(kKey, kSecret, transport());
        db_ = sql::openConnection(store_->url());
        store::prepareStore(*db_, secrets_, false);
        seed(shopUrl());
    }

    virtual FakeShop::Transport transport() const { return FakeShop::Transport::Https; }
    virtual std::string shopUrl() const { return shop_->url(); }

    void exec(const std::string& sqlText, const std::vector<data::Value>& params = {}) {
        db_->execute(sqlText, params);
    }

    void seed(const std::string& url, int products = 250, int clients = 40) {
        sql::SqlTransaction tx(*db_);
        exec("INSERT INTO FILIAL VALUES ('0001', 'Matriz')");
        exec("INSERT INTO VENDEDOR (CDVENDEDOR, NMRAZSOCVEN) VALUES ('0007', 'Vendedor do Site')");
        exec("INSERT INTO TIPOOPERAC VALUES ('05', 'Venda pela internet', 'E', 'S')");
        exec("INSERT INTO PRECOBASE VALUES ('01', 'Varejo')");
        exec("INSERT INTO OPERADOR VALUES ('SITE', 'Operador do site')");
        exec("INSERT INTO MODPGTO (CDMODPGTO, DSMODPGTO) VALUES ('00001', 'Pix')");
        exec("INSERT INTO MODPGTO (CDMODPGTO, DSMODPGTO) VALUES ('00009', 'A combinar')");
        exec("INSERT INTO PEDIDOWEB (NRSEQWEBSERVICE, DSWEBSERVICE, DSWEBSERVICEURL, DSCHAVECLIENTE,"
             " DSSENHACIFRADA, CDPRECOBASE, CDOPERADOR, CDTIPOOPERWEB, CDFILIAL, CDVENDEDOR,"
             " CDMODPGTO, IDUTTABELAAUX, IDTIPOPEDIDOWEB)"
             " VALUES ('0001', 'Loja de teste', ?, ?, ?, '01', 'SITE', '05', '0001', '0007', '00009', 'N', '1')",
             {url, kKey, secrets_.seal(kSecret, "PEDIDOWEB.DSSENHACIFRADA")});
        exec("INSERT INTO WSMODPGTO (NRSEQWEBSERVICE, CDMODPGTO, CDMODEXTERNO) VALUES ('0001', '00001', 'pix')");
        for (int i = 1; i <= products; ++i) {
            const std::string code = padded(i, 6);
            exec("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO) VALUES (?, ?, ?)",
                 {code, "01.02." + padded(i, 4), "Produto " + code});
            exec("INSERT INTO ITEPRECOBASE (CDPRECOBASE, CDPRODUTO, VRITEPREBASE, VRTOTALPROMO,"
                 " DTINIPROMO, DTFINPROMO) VALUES ('01', ?, ?, ?, ?, ?)",
                 {code, 10.0 + i, i % 10 == 0 ? data::Value(9.0 + i) : data::Value{},
                  i % 10 == 0 ? data::Value(*data::DateTime::fromIso("2026-01-01T00:00:00")) : data::Value{},
                  i % 10 == 0 ? data::Value(*data::DateTime::fromIso("2099-12-31T23:59:00")) : data::Value{}});
            exec("INSERT INTO WSPRODUTO (NRSEQWEBSERVICE, CDPRODUTO, DSDESCRICAO, DSRESUMO, IDATUALIZADO)"
                 " VALUES ('0001', ?, ?, ?, 'N')",
                 {code, "Descrição longa " + code, "Resumo " + code});
            for (int n = 1; n <= i % 3; ++n)
                exec("INSERT INTO WSFOTO (NRSEQWEBSERVICE, CDPRODUTO, NRSEQPROD, DSLINKFOTO, IDFOTOPRINC)"
                     " VALUES ('0001', ?, ?, ?, ?)",
                     {code, padded(n, 4), "https://fotos.exemplo/" + code + "-" + std::to_string(n) + ".jpg",
                      n == 2 ? "S" : "N"});
        }
        for (int i = 1; i <= clients; ++i) {
            const std::string code = padded(i, 6);
            exec("INSERT INTO CLIENTE (CDCLIENTE, IDTPIJURCLIE, NRINSJURCLIE, NMRAZSOCCLIE) VALUES (?, 'F', ?, ?)",
                 {code, cpfOf(i), "Cliente Número " + std::to_string(i)});
            exec("INSERT INTO ENDECLIE VALUES (?, 'P', 'Rua das Flores, 10', ?)",
                 {code, "cliente" + std::to_string(i) + "@exemplo.com.br"});
            exec("INSERT INTO WSCLIENTE (NRSEQWEBSERVICE, CDCLIENTE, CDSENHACIFRADA, IDATUALIZADO)"
                 " VALUES ('0001', ?, ?, 'N')",
                 {code, i % 2 ? data::Value(secrets_.seal("senha-" + code, "WSCLIENTE.CDSENHACIFRADA"))
                              : data::Value{}});
        }
        tx.commit();
    }

    RunOptions options() {
        RunOptions o;
        o.transport.caFile = TestCertificates::shared().caFile.string();
        o.transport.timeoutSeconds = 5;
        o.transport.firstBackoff = std::chrono::milliseconds(1);
        o.transport.sleep = [this](std::chrono::milliseconds wait) { waits_.push_back(wait); };
        // Orders of any date count as new here, unless a test sets its own
        // start; received orders are dated in the ERP's zone.
        o.since = "2000-01-01";
        o.timeZone = "America/Sao_Paulo";
        return o;
    }

    RunOutcome runOnce(RunOptions o) {
        std::ostringstream progress;
        auto outcomes = sync::runOnce(*db_, secrets_, o, progress);
        EXPECT_EQ(outcomes.size(), 1u);
        return outcomes.empty() ? RunOutcome{} : outcomes.front();
    }
    RunOutcome runOnce() { return runOnce(options()); }

    std::vector<ShopCall> posts() const {
        std::vector<ShopCall> out;
        for (const auto& c : shop_->calls())
            if (c.method == "POST") out.push_back(c);
        return out;
    }

    double count(const std::string& from, const std::vector<data::Value>& params = {}) {
        return std::get<double>(db_->scalar("SELECT COUNT(*) FROM " + from, params));
    }
    std::string text(const std::string& sqlText, const std::vector<data::Value>& params = {}) {
        return data::valueToString(db_->scalar(sqlText, params));
    }

    // An order as the shop lists it: client i by CPF (or by site id when
    // `byDocument` is false), the given payment method and two lines.
    Json order(long long id, int client, bool byDocument, const std::string& method) {
        Json billing = {{"first_name", "Cliente"}, {"email", "x@exemplo.com.br"}};
        if (byDocument) billing["cpf"] = cpfOf(client);
        const std::string customerId =
            byDocument ? "0" : text("SELECT CDCLIEEXTERNO FROM WSCLIENTE WHERE CDCLIENTE = ?", {padded(client, 6)});
        Json lines = Json::array();
        for (int k = 1; k <= 2; ++k)
            lines.push_back({{"id", id * 10 + k},
                             {"product_id", 0},
                             {"sku", "01.02." + padded(k, 4)},
                             {"name", "Produto"},
                             {"quantity", k},
                             {"price", 11.0},
                             {"total", "22.00"}});
        return {{"id", id},
                {"customer_id", customerId.empty() ? 0 : std::stoll(customerId)},
                {"billing", billing},
                {"payment_method", method},
                {"total", "33.00"},
                {"line_items", lines}};
    }

    void TearDown() override {
        db_.reset();
        shop_.reset();
        store_.reset();
    }

    std::unique_ptr<ScratchStore> store_;
    store::SecretBox secrets_ = server::testing::testSecrets();
    std::unique_ptr<sql::SqlConnection> db_;
    std::unique_ptr<FakeShop> shop_;
    std::vector<std::chrono::milliseconds> waits_;
};

}  // namespace pedweb::sync::testing
