/*
 * Keeps the WSSINCESTADO rows, looked up by web service, kind and object code. loadSentStates
 * reads those of one kind into a map by code, and saveSentState writes one back. TriedMarks goes
 * through saveSentState to write its marks before creates go out, and undo() deletes them again.
 * saveSentState leaves the transaction to its caller, while TriedMarks opens its own.
 */
#include "SentState.h"

#include "StoreRows.h"

namespace pedweb::sync {

std::map<std::string, SentState> loadSentStates(sql::SqlConnection& db, const std::string& ws,
                                                ObjectKind kind) {
    std::map<std::string, SentState> states;
    auto statement = db.prepare(
        "SELECT CDOBJETO, CDEXTERNO, DSHASHENVIO, DSHASHPARTE, IDSITUACAO, DSHASHESTOQUE FROM WSSINCESTADO"
        " WHERE NRSEQWEBSERVICE = ? AND IDOBJETO = ?");
    statement->bindAll({ws, std::string(1, static_cast<char>(kind))});
    while (statement->step()) {
        // Columns 1 to 5 fill SentState by position, so the SELECT list and the struct's fields
        // must keep the same order.
        states[textAt(*statement, 0)] = SentState{textAt(*statement, 1), textAt(*statement, 2),
                                                  textAt(*statement, 3), textAt(*statement, 4),
                                                  textAt(*statement, 5)};
    }
    return states;
}

// Updates first and inserts when no row was changed, so the caller need not know whether the
// object has a row. All the fields are written: one left empty in `state` replaces what was
// stored.
void saveSentState(sql::SqlConnection& db, const std::string& ws, ObjectKind kind,
                   const std::string& code, const SentState& state) {
    const std::string kindText(1, static_cast<char>(kind));
    const data::Value now = data::DateTime::now();
    const auto changed = db.execute(
        "UPDATE WSSINCESTADO SET CDEXTERNO = ?, DSHASHENVIO = ?, DSHASHPARTE = ?, IDSITUACAO = ?,"
        "       DTENVIO = ?, DSHASHESTOQUE = ?"
        " WHERE NRSEQWEBSERVICE = ? AND IDOBJETO = ? AND CDOBJETO = ?",
        {textOrNull(state.externalId), textOrNull(state.hash), textOrNull(state.partHash),
         textOrNull(state.situation), now, textOrNull(state.stockHash), ws, kindText, code});
    if (changed == 0) {
        db.execute(
            "INSERT INTO WSSINCESTADO (NRSEQWEBSERVICE, IDOBJETO, CDOBJETO, CDEXTERNO,"
            " DSHASHENVIO, DSHASHPARTE, IDSITUACAO, DTENVIO, DSHASHESTOQUE)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ws, kindText, code, textOrNull(state.externalId), textOrNull(state.hash),
             textOrNull(state.partHash), textOrNull(state.situation), now,
             textOrNull(state.stockHash)});
    }
}

TriedMarks::TriedMarks(sql::SqlConnection& db, std::string ws, ObjectKind kind,
                       std::vector<std::string> codes)
    : db_(db), ws_(std::move(ws)), kind_(kind), codes_(std::move(codes)) {
    if (codes_.empty()) return;
    sql::SqlTransaction tx(db_);
    // The values are externalId, hash, partHash and situation. A site id already stored would be
    // overwritten, so the codes must be of objects not yet created.
    for (const auto& code : codes_) saveSentState(db_, ws_, kind_, code, {"", "", "", "T"});
    tx.commit();
}

// Deletes a mark while it is still "T" with no site id, so an object whose outcome was saved in
// the meantime keeps its row. Clearing the list at the end makes a second call do nothing.
void TriedMarks::undo() {
    if (codes_.empty()) return;
    sql::SqlTransaction tx(db_);
    for (const auto& code : codes_)
        db_.execute(
            "DELETE FROM WSSINCESTADO WHERE NRSEQWEBSERVICE = ? AND IDOBJETO = ? AND CDOBJETO = ?"
            "   AND IDSITUACAO = 'T' AND CDEXTERNO IS NULL",
            {ws_, std::string(1, static_cast<char>(kind_)), code});
    tx.commit();
    codes_.clear();
}

}  // namespace pedweb::sync
