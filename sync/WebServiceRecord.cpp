/*
 * Reads web-service records from the database, either all of them in number order or a single one,
 * and opens each stored consumer secret on the way. Columns are taken by position, so the SELECT
 * list and the textAt() indexes have to change together. A failure to open one secret is kept in
 * that record and does not stop the others from loading.
 */
#include "WebServiceRecord.h"

#include "StoreRows.h"
#include "store/SealedColumns.h"

namespace pedweb::sync {

std::string padNumber(const std::string& number) {
    if (number.size() >= 4) return number;
    return std::string(4 - number.size(), '0') + number;
}

std::vector<WebServiceRecord> loadWebServices(sql::SqlConnection& db,
                                              const store::SecretBox& secrets,
                                              const std::optional<std::string>& only) {
    std::string sql =
        "SELECT NRSEQWEBSERVICE, DSWEBSERVICE, DSWEBSERVICEURL, DSCHAVECLIENTE, DSSENHACIFRADA,"
        "       CDFILIAL, CDVENDEDOR, CDTIPOOPERWEB, CDPRECOBASE, CDOPERADOR, CDMODPGTO,"
        "       IDTIPOPEDIDOWEB"
        "  FROM PEDIDOWEB";
    std::vector<data::Value> params;
    if (only) {
        sql += " WHERE NRSEQWEBSERVICE = ?";
        // Stored numbers are zero-padded text, so "7" has to be compared as "0007".
        params.emplace_back(padNumber(*only));
    }
    sql += " ORDER BY NRSEQWEBSERVICE";
    sql::SqlTransaction tx(db, sql::SqlTransaction::Mode::Read);
    auto statement = db.prepare(sql);
    statement->bindAll(params);
    std::vector<WebServiceRecord> records;
    while (statement->step()) {
        WebServiceRecord r;
        r.number = textAt(*statement, 0);
        r.name = textAt(*statement, 1);
        r.url = textAt(*statement, 2);
        r.consumerKey = textAt(*statement, 3);
        const std::string sealed = textAt(*statement, 4);
        // Without a stored secret the record loads with an empty one and no `problem`; one that
        // fails to open leaves `consumerSecret` empty and sets `problem`, which tells the two
        // cases apart.
        try {
            if (!sealed.empty())
                r.consumerSecret = secrets.open(sealed, store::kWebServiceSecret.context());
        } catch (const store::SecretError&) {
            r.problem = "o segredo do consumidor gravado não abre com esta chave de segredos";
        }
        r.branch = textAt(*statement, 5);
        r.salesman = textAt(*statement, 6);
        r.operationType = textAt(*statement, 7);
        r.priceTable = textAt(*statement, 8);
        r.operatorCode = textAt(*statement, 9);
        r.paymentMode = textAt(*statement, 10);
        r.orderKind = textAt(*statement, 11);
        records.push_back(std::move(r));
    }
    tx.commit();
    return records;
}

}  // namespace pedweb::sync
