/*
 * Brings a store's schema up to date step by step. runMigrations takes the lock for each step,
 * reads the recorded version and hands the step's script to applyIdempotently, which splits it
 * into statements and asks the catalogue whether each one's object exists before running it. The
 * step's changes and its SCHEMA_VERSION row are committed together, so an interrupted run can
 * simply be started again.
 */
#include "Migrations.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Value.h"

namespace pedweb::store {
namespace {

// Several servers may start together on one store: each migration step
// holds this lock, so that one of them applies it and the others, once it
// is theirs, find the version already there.
constexpr std::int64_t kMigrationLock = 0x70656477'6562;  // "pedweb"

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The first words of a statement, upper-cased, split at blanks and brackets.
std::vector<std::string> leadingWords(std::string_view statement, std::size_t count) {
    std::vector<std::string> words;
    std::string word;
    for (char c : statement) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ',') {
            if (!word.empty()) words.push_back(upper(word));
            word.clear();
            // Stops as soon as enough words are found, so a long table definition is not read to
            // its end. "CREATE TABLE T(A INTEGER)" starts with CREATE, TABLE, T, because the
            // bracket ends a word.
            if (words.size() == count) return words;
        } else {
            word += c;
        }
    }
    if (!word.empty() && words.size() < count) words.push_back(upper(word));
    return words;
}

// Whether what the statement creates is there already; false for any
// statement that creates nothing this can check.
bool alreadyThere(sql::SqlConnection& db, std::string_view statement) {
    const auto w = leadingWords(statement, 7);
    // Gives an empty word past the end, so a short statement fails the comparisons instead of
    // reading out of range.
    auto at = [&](std::size_t i) {
        return i < w.size() ? std::string_view(w[i]) : std::string_view();
    };
    // With IF in the name's place the statement carries its own IF NOT EXISTS, so it is left to
    // run and the database decides.
    if (at(0) == "CREATE" && at(1) == "TABLE" && at(2) != "IF") return tableExists(db, at(2));
    if (at(0) == "CREATE" && at(1) == "INDEX" && at(2) != "IF") return indexExists(db, at(2));
    if (at(0) == "CREATE" && at(1) == "UNIQUE" && at(2) == "INDEX" && at(3) != "IF")
        return indexExists(db, at(3));
    if (at(0) == "ALTER" && at(1) == "TABLE" && at(3) == "ADD") {
        // The word COLUMN is optional: "ALTER TABLE T ADD COLUMN X INTEGER" has the name at word
        // 5, "ALTER TABLE T ADD X INTEGER" at word 4.
        const std::string_view column = at(4) == "COLUMN" ? at(5) : at(4);
        if (column != "IF") return columnExists(db, at(2), column);
    }
    return false;
}

bool counts(sql::SqlConnection& db, std::string_view sql, const std::vector<data::Value>& params) {
    const data::Value n = db.scalar(sql, params);
    return !data::isNull(n) && std::get<double>(n) > 0;
}

data::Value name(std::string_view text) {
    return data::Value(upper(text));
}

int recordedVersion(sql::SqlConnection& db) {
    const data::Value current = db.scalar("SELECT MAX(VERSION) FROM SCHEMA_VERSION");
    // MAX over an empty table is null, which counts as version 0.
    return data::isNull(current) ? 0 : static_cast<int>(std::get<double>(current));
}

// Asks for this exact version, not the highest one, since a store with earlier numbering can have
// a step run again whose row is already there.
bool recorded(sql::SqlConnection& db, int version) {
    return counts(db, "SELECT COUNT(*) FROM SCHEMA_VERSION WHERE VERSION = ?",
                  {static_cast<double>(version)});
}

std::string failureText(int version, const MigrationStep& step, int left, const std::string& why) {
    std::string text = "a atualização do banco de dados para a versão " + std::to_string(version);
    if (!step.what.empty()) text += " (" + std::string(step.what) + ")";
    text += " falhou: " + why + ". O banco continua na versão " + std::to_string(left) +
            "; nada desta etapa foi gravado.";
    return text;
}

}  // namespace

std::vector<std::string> splitStatements(std::string_view script) {
    std::vector<std::string> statements;
    std::string current;
    // Pieces holding nothing but blanks are dropped, so a stray semicolon yields no empty
    // statement.
    auto finish = [&] {
        const auto first = current.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            const auto last = current.find_last_not_of(" \t\r\n");
            statements.push_back(current.substr(first, last - first + 1));
        }
        current.clear();
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\'' || c == '"') {
            // A quoted text or name, its doubled quotes included, as it stands.
            const std::size_t end = [&] {
                // Finds the closing quote. A doubled quote is skipped as a pair, so 'a'';b' stays
                // one text and its semicolon does not split the statement. An unclosed quote takes
                // the rest of the script.
                std::size_t j = i + 1;
                while (j < script.size()) {
                    if (script[j] == c) {
                        if (j + 1 < script.size() && script[j + 1] == c) {
                            j += 2;
                            continue;
                        }
                        return j;
                    }
                    ++j;
                }
                return script.size() - 1;
            }();
            current.append(script.substr(i, end - i + 1));
            i = end;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') ++i;
            // The loop has stopped on the line break, which the for's own increment then skips;
            // adding it here keeps the words before and after the comment apart.
            current += '\n';
        } else if (c == ';') {
            finish();
        } else {
            current += c;
        }
    }
    // The last statement may come without a semicolon.
    finish();
    return statements;
}

// Both sides are upper-cased because PostgreSQL folds unquoted names to lower case while SQLite
// keeps them as written. On PostgreSQL only the current schema is searched.
bool tableExists(sql::SqlConnection& db, std::string_view table) {
    if (db.dialect() == "sqlite")
        return counts(db,
                      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = ?",
                      {name(table)});
    return counts(db,
                  "SELECT COUNT(*) FROM information_schema.tables "
                  "WHERE table_schema = current_schema() AND UPPER(table_name) = ?",
                  {name(table)});
}

bool indexExists(sql::SqlConnection& db, std::string_view index) {
    if (db.dialect() == "sqlite")
        return counts(db,
                      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND UPPER(name) = ?",
                      {name(index)});
    return counts(db,
                  "SELECT COUNT(*) FROM pg_indexes "
                  "WHERE schemaname = current_schema() AND UPPER(indexname) = ?",
                  {name(index)});
}

bool columnExists(sql::SqlConnection& db, std::string_view table, std::string_view column) {
    if (db.dialect() == "sqlite")
        return counts(db,
                      "SELECT COUNT(*) FROM sqlite_master AS t, pragma_table_info(t.name) AS c "
                      "WHERE t.type = 'table' AND UPPER(t.name) = ? AND UPPER(c.name) = ?",
                      {name(table), name(column)});
    return counts(db,
                  "SELECT COUNT(*) FROM information_schema.columns "
                  "WHERE table_schema = current_schema() AND UPPER(table_name) = ? "
                  "AND UPPER(column_name) = ?",
                  {name(table), name(column)});
}

// Each check is made just before its statement, so it also sees what earlier statements of the
// same script created.
void applyIdempotently(sql::SqlConnection& db, std::string_view script) {
    for (const std::string& statement : splitStatements(script))
        if (!alreadyThere(db, statement)) db.exec(statement);
}

int runMigrations(sql::SqlConnection& db, std::span<const MigrationStep> steps,
                  const EarlierNumbering& earlier) {
    {
        // SCHEMA_VERSION must exist before a step can read it. It is created under the same lock
        // because two servers running CREATE TABLE IF NOT EXISTS at once can still collide on
        // PostgreSQL.
        sql::SqlTransaction tx(db);
        db.lockUntilTransactionEnds(kMigrationLock);
        db.exec("CREATE TABLE IF NOT EXISTS SCHEMA_VERSION (VERSION INTEGER NOT NULL)");
        tx.commit();
    }
    int found = -1;
    const int latest = static_cast<int>(steps.size());
    for (int version = 1; version <= latest; ++version) {
        const MigrationStep& step = steps[version - 1];
        sql::SqlTransaction tx(db);
        db.lockUntilTransactionEnds(kMigrationLock);
        // Read under the lock: two servers starting together over one store
        // apply each migration once.
        const int have = recordedVersion(db);
        // Only the first reading is kept, as later ones include the steps applied by this run.
        // With no steps at all it stays -1 and the function returns 0.
        if (found < 0) found = have;
        // With earlier.version 5 and a recorded version of 3, steps 1 to 4 run again if the table
        // exists. Step 5 then runs as a normal step and records 5, which ends the renumbering for
        // later starts. Without the table the store is merely an older one, and only its missing
        // steps run.
        const bool renumbered = earlier.version > 0 && version < earlier.version &&
                                have < earlier.version && tableExists(db, earlier.table);
        const bool done = recorded(db, version);
        if (done && !renumbered) continue;
        try {
            applyIdempotently(db, step.sql);
            if (!step.postgres.empty() && db.dialect() == "postgresql")
                applyIdempotently(db, step.postgres);
            // A step run again because of renumbering may have its row already; a second one is
            // not added.
            if (!done)
                db.execute("INSERT INTO SCHEMA_VERSION (VERSION) VALUES (?)",
                           {static_cast<double>(version)});
            tx.commit();
        } catch (const sql::SqlError& e) {
            // The exception leaves before the commit, so have is still the store's version and is
            // the one named in the message.
            throw MigrationFailed(failureText(version, step, have, e.what()));
        }
    }
    return std::max(found, 0);
}

}  // namespace pedweb::store
