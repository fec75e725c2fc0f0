/*
 * Records each run of a web service and reads the record back. The constructor opens a numbered
 * row, error and notice add entries under that number, and finish closes the row with the counts
 * gathered in memory. lastOrderCutoff then gives a later run its starting point, and writeStatus
 * prints the latest run of each web service. Until finish is called the row stays at 'E' and holds
 * no counts.
 */
#include "SyncLog.h"

#include "OrderSettings.h"
#include "StoreRows.h"
#include "data/Utf8.h"

namespace pedweb::sync {

SyncLog::SyncLog(sql::SqlConnection& db, std::string ws) : db_(db), ws_(std::move(ws)) {
    sql::SqlTransaction tx(db_);
    // MAX over no rows is null, so the first run is 1; after run 41 comes 42. The number is read
    // and used in one transaction, and the caller's lock keeps two runs from taking the same one.
    const data::Value last =
        db_.scalar("SELECT MAX(NRSEQLOG) FROM WSSINCLOG WHERE NRSEQWEBSERVICE = ?", {ws_});
    run_ = data::isNull(last) ? 1 : static_cast<int>(std::get<double>(last)) + 1;
    // A run still open here was ended without closing its row (killed, or
    // its machine stopped): the caller holds the web service's lock, so no
    // live run owns it.
    db_.execute(
        "UPDATE WSSINCLOG SET IDRESULTADO = 'F', DSMENSAGEM = ?"
        " WHERE NRSEQWEBSERVICE = ? AND IDRESULTADO = 'E'",
        {std::string("execução interrompida sem chegar ao fim (o processo terminou antes de "
                     "registrá-lo)"),
         ws_});
    // This insert must follow the update above, which closes every 'E' row of the web service and
    // would otherwise close the new run as well.
    db_.execute(
        "INSERT INTO WSSINCLOG (NRSEQWEBSERVICE, NRSEQLOG, DTINICIO, IDRESULTADO) VALUES (?, ?, ?, 'E')",
        {ws_, static_cast<double>(run_), data::DateTime::now()});
    tx.commit();
}

// An error carries a null level, which writeStatus prints as "erro"; only "A" is printed as
// "aviso". The count rises before the write, so it includes an error whose row could not be
// stored.
void SyncLog::error(const std::string& object, const std::string& text) {
    ++counts_.errors;
    write(object, text, nullptr);
}

void SyncLog::notice(const std::string& object, const std::string& text) { write(object, text, "A"); }

// Entries are numbered from 1 within the run, and writeStatus lists them in that order. Both texts
// are clipped so that a long shop message does not make the insert fail, and an empty object is
// stored as null.
void SyncLog::write(const std::string& object, const std::string& text, const char* level) {
    sql::SqlTransaction tx(db_);
    db_.execute(
        "INSERT INTO WSSINCERRO (NRSEQWEBSERVICE, NRSEQLOG, NRSEQERRO, DSOBJETO, DSERRO, IDNIVEL)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {ws_, static_cast<double>(run_), static_cast<double>(++errorNumber_),
         textOrNull(data::clipUtf8(object, 100)), data::clipUtf8(text, 1000),
         level ? data::Value(std::string(level)) : data::Value{}});
    tx.commit();
}

// The cutoff is stored whatever the outcome, so a run that fails after completing its pull still
// moves the next one forward. An empty cutoff becomes null, which lastOrderCutoff skips.
void SyncLog::finish(bool success, const std::string& message, const std::string& orderCutoff) {
    sql::SqlTransaction tx(db_);
    db_.execute(
        "UPDATE WSSINCLOG SET DTFIM = ?, IDRESULTADO = ?, NRPRODENVIADO = ?, NRCLIEENVIADO = ?,"
        "       NRPEDRECEBIDO = ?, NRERROS = ?, DTCORTEGMT = ?, DSMENSAGEM = ?"
        " WHERE NRSEQWEBSERVICE = ? AND NRSEQLOG = ?",
        {data::DateTime::now(), success ? "S" : "F", static_cast<double>(counts_.productsSent),
         static_cast<double>(counts_.clientsSent), static_cast<double>(counts_.ordersPulled),
         static_cast<double>(counts_.errors), textOrNull(orderCutoff),
         textOrNull(data::clipUtf8(message, 1000)), ws_, static_cast<double>(run_)});
    // The web service's last-sync date moves only on success, in the same transaction as the run
    // row, so the two cannot disagree.
    if (success)
        db_.execute("UPDATE PEDIDOWEB SET DTULTSINC = ? WHERE NRSEQWEBSERVICE = ?",
                    {data::DateTime::now(), ws_});
    tx.commit();
}

// Takes the newest run that has a cutoff, not the newest run: if run 5 stored one and runs 6 and 7
// did not, the answer is run 5's, and the orders since then are asked for again.
std::string lastOrderCutoff(sql::SqlConnection& db, const std::string& ws) {
    const data::Value cutoff = db.scalar(
        "SELECT DTCORTEGMT FROM WSSINCLOG WHERE NRSEQWEBSERVICE = ? AND NRSEQLOG ="
        " (SELECT MAX(NRSEQLOG) FROM WSSINCLOG X WHERE X.NRSEQWEBSERVICE = ? AND X.DTCORTEGMT IS NOT NULL)",
        {ws, ws});
    return data::isNull(cutoff) ? std::string() : data::valueToString(cutoff);
}

void writeStatus(sql::SqlConnection& db, std::ostream& out) {
    sql::SqlTransaction tx(db, sql::SqlTransaction::Mode::Read);
    // The left joins keep web services that have no run, order settings or webhook row. The code
    // below reads the columns by position, 0 to 18, so a column added anywhere but at the end
    // shifts those reads.
    auto services = db.prepare(
        "SELECT W.NRSEQWEBSERVICE, W.DSWEBSERVICE, L.NRSEQLOG, L.DTINICIO, L.DTFIM, L.IDRESULTADO,"
        "       L.NRPRODENVIADO, L.NRCLIEENVIADO, L.NRPEDRECEBIDO, L.NRERROS, L.DSMENSAGEM,"
        "       S.DTINICIOGMT, S.DSSITUACOES,"
        "       (SELECT C.DTCORTEGMT FROM WSSINCLOG C WHERE C.NRSEQWEBSERVICE = W.NRSEQWEBSERVICE AND C.NRSEQLOG ="
        "        (SELECT MAX(X.NRSEQLOG) FROM WSSINCLOG X"
        "          WHERE X.NRSEQWEBSERVICE = W.NRSEQWEBSERVICE AND X.DTCORTEGMT IS NOT NULL)),"
        "       H.NRRECEBIDO, H.NRRECUSADO, H.NRGRAVADO, H.DTULTRECEBIDO, H.DSURLINSCRITA"
        "  FROM PEDIDOWEB W"
        "  LEFT JOIN WSSINCPEDIDO S ON S.NRSEQWEBSERVICE = W.NRSEQWEBSERVICE"
        "  LEFT JOIN WSSINCWEBHOOK H ON H.NRSEQWEBSERVICE = W.NRSEQWEBSERVICE"
        "  LEFT JOIN WSSINCLOG L ON L.NRSEQWEBSERVICE = W.NRSEQWEBSERVICE AND L.NRSEQLOG ="
        "       (SELECT MAX(NRSEQLOG) FROM WSSINCLOG X WHERE X.NRSEQWEBSERVICE = W.NRSEQWEBSERVICE)"
        " ORDER BY W.NRSEQWEBSERVICE");
    struct Last {
        std::string ws;
        double run;
    };
    std::vector<Last> logged;
    while (services->step()) {
        const std::string ws = textAt(*services, 0);
        out << ws << " " << textAt(*services, 1) << ": ";
        // Where orders start and what each shop status gives, shown with
        // every web service (also one never run, when set beforehand).
        const std::string start = textAt(*services, 11), statuses = textAt(*services, 12);
        // Shared by both paths below, so a web service that never ran shows its settings too.
        // Column 14 is also null when the webhook join finds no row, and the webhook line is then
        // left out.
        auto orderSettings = [&] {
            out << "  pedidos criados na loja a partir de "
                << (start.empty() ? std::string("(definido na primeira execução)") : start + " (UTC)");
            if (!services->isNull(13)) out << "; próxima leitura desde " << textAt(*services, 13) << " (UTC, loja)";
            out << "\n  situações: "
                << (statuses.empty() ? StatusMap::defaults().text() + " (padrão)" : statuses) << "\n";
            if (!services->isNull(14)) {
                out << "  webhooks";
                if (!services->isNull(18)) out << " em " << textAt(*services, 18);
                out << ": recebidos " << textAt(*services, 14) << ", recusados " << textAt(*services, 15)
                    << ", pedidos gravados " << textAt(*services, 16);
                if (!services->isNull(17)) out << "; último em " << textAt(*services, 17);
                out << "\n";
            }
        };
        // No run number means the join found no run. The `continue` also keeps the web service out
        // of `logged`, as it has no entries to list.
        if (services->isNull(2)) {
            out << "nunca sincronizado\n";
            orderSettings();
            continue;
        }
        // A killed run keeps 'E' until the next one starts and closes it, so the row alone cannot
        // tell a live run from an interrupted one; the text names both.
        const std::string result = textAt(*services, 5);
        out << (result == "S"   ? "sucesso"
                : result == "F" ? "falhou"
                                : "em execução ou interrompida")
            << " — execução " << textAt(*services, 2) << ", início " << textAt(*services, 3);
        if (!services->isNull(4)) out << ", fim " << textAt(*services, 4);
        out << "; produtos enviados " << textAt(*services, 6) << ", clientes enviados "
            << textAt(*services, 7) << ", pedidos recebidos " << textAt(*services, 8)
            << ", erros " << textAt(*services, 9) << "\n";
        if (!services->isNull(10)) out << "  " << textAt(*services, 10) << "\n";
        orderSettings();
        logged.push_back({ws, numberAt(*services, 2).value_or(0)});
    }
    // Entries are printed after the whole list of web services, each line beginning with the web
    // service's number to show where it belongs.
    for (const auto& last : logged) {
        auto errors = db.prepare(
            "SELECT DSOBJETO, DSERRO, IDNIVEL FROM WSSINCERRO WHERE NRSEQWEBSERVICE = ? AND NRSEQLOG = ?"
            " ORDER BY NRSEQERRO");
        errors->bindAll({last.ws, last.run});
        int shown = 0;
        while (errors->step()) {
            // Rows past the twentieth are still stepped through so the total is known: 27 entries
            // print 20 lines and then "e mais 7".
            if (++shown > 20) continue;
            out << "  " << last.ws << (textAt(*errors, 2) == "A" ? " aviso" : " erro");
            if (!errors->isNull(0)) out << " (" << textAt(*errors, 0) << ")";
            out << ": " << textAt(*errors, 1) << "\n";
        }
        if (shown > 20) out << "  " << last.ws << ": e mais " << shown - 20 << " erros e avisos\n";
    }
    tx.commit();
}

}  // namespace pedweb::sync
