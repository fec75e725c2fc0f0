// Stores of every schema the project has shipped, built as the builds of the
// time built them (their steps, their numbering), upgraded to today's: the
// schema ends as a new store's, every record and secret reads back, and a
// second start changes nothing. Also: a failing step leaves the version
// before it, and statements skip what is already there.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "StoreFixture.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/StoreKey.h"

namespace pedweb::server::testing {
namespace {

// The steps of schema-history.sql by name, with whether they ran on
// PostgreSQL only.
struct HistoricStep {
    // Lines are joined again with their line breaks, so a "--" comment in the script ends where it
    // did in the file.
    std::string sql;
    bool postgresOnly = false;
};

// A line "-- step <name> [postgresql]" opens a step, and the lines up to the next marker are its
// SQL. Lines before the first marker are dropped. If the file cannot be opened the map comes back
// empty, and a later steps.at() throws.
std::map<std::string, HistoricStep> historicSteps() {
    std::ifstream in(PEDWEB_SCHEMA_HISTORY);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(in) << PEDWEB_SCHEMA_HISTORY;
    std::map<std::string, HistoricStep> steps;
    std::string line;
    // Points into the map, which is sound because std::map does not move its elements when others
    // are added.
    HistoricStep* current = nullptr;
    while (std::getline(in, line)) {
        if (line.starts_with("-- step ")) {
            // The marker "-- step " is 8 characters long, so "-- step base" leaves "base". Without
            // a second word, only stays empty and the step runs on every database.
            std::istringstream words(line.substr(8));
            std::string name, only;
            words >> name >> only;
            current = &steps[name];
            current->postgresOnly = only == "postgresql";
        } else if (current) {
            current->sql += line + "\n";
        }
    }
    return steps;
}

// A build's schema: its steps in the order it numbered them (1, 2, ...).
struct ShippedSchema {
    const char* build;
    // Keys of historicSteps(). The place in the list gives the version: the first is 1, the second
    // 2.
    std::vector<const char*> steps;
};

// GoogleTest finds this by argument lookup and prints the build's name for a failing parameter,
// instead of the raw bytes of the struct.
void PrintTo(const ShippedSchema& shipped, std::ostream* out) {
    *out << shipped.build;
}

// The same number means different steps in different builds: version 2 is key-check in one and
// connector in others, and key-check itself appears as 2, 3, 4 and 5. An upgrade therefore cannot
// tell from the number alone which steps a store has had. Keep these lists as they are; a newly
// shipped numbering is a new row.
const ShippedSchema kShipped[] = {
    {"first_server", {"base"}},
    {"first_package_key_check_2", {"base", "key-check"}},
    {"key_check_3", {"base", "connector", "key-check"}},
    {"key_check_4", {"base", "connector", "order-indexes", "key-check"}},
    {"connector", {"base", "connector"}},
    {"order_indexes", {"base", "connector", "order-indexes"}},
    {"wider_secrets", {"base", "connector", "order-indexes", "wider-secrets"}},
    {"key_check_5", {"base", "connector", "order-indexes", "wider-secrets", "key-check"}},
};

// What an earlier build's migrations did: each step and its number in one
// transaction.
void buildOldStore(sql::SqlConnection& db, const ShippedSchema& shipped) {
    const auto steps = historicSteps();
    db.exec("CREATE TABLE IF NOT EXISTS SCHEMA_VERSION (VERSION INTEGER NOT NULL)");
    int version = 0;
    for (const char* name : shipped.steps) {
        // at() throws on a name the history file does not have, so a misspelt step fails the test
        // instead of being skipped.
        const HistoricStep& step = steps.at(name);
        sql::SqlTransaction tx(db);
        // Off PostgreSQL the step's SQL is skipped but its number is still recorded below, so a
        // build has the same versions on both databases.
        if (!step.postgresOnly || db.dialect() == "postgresql") db.exec(step.sql);
        // The increment comes first, so the first step is stored as 1. Numbers go to the database
        // as double, the type versionRows() reads them back as.
        db.execute("INSERT INTO SCHEMA_VERSION (VERSION) VALUES (?)", {double(++version)});
        tx.commit();
    }
}

const char* const kConsumerSecret = "cs_antiga_loja_71f0";
// The characters outside ASCII show whether the bytes survive sealing, storage and the upgrade
// unchanged.
const char* const kClientPassword = "senha-do-cliente-çã";

// Records of the first schema's tables, with a consumer secret and a client
// password sealed as the server seals them.
void writeRecords(sql::SqlConnection& db, const store::SecretBox& secrets) {
    // Runs against the old schema, before the upgrade. The inserts without a column list rely on
    // the column order of the first schema, so they must not be adapted to later columns.
    sql::SqlTransaction tx(db);
    db.exec(R"SQL(
INSERT INTO FILIAL VALUES ('0001', 'Matriz');
INSERT INTO VENDEDOR VALUES ('0001', 'F', '12345678909', 'Vendedor Um', 'Um', 2.5);
INSERT INTO TIPOOPERAC VALUES ('01', 'Venda', 'S', 'S');
INSERT INTO FORMPGTO VALUES ('01', 'Dinheiro');
INSERT INTO MODPGTO VALUES ('00001', 'À vista', '01', 'V', 'N', 1, 0);
INSERT INTO OPERADOR VALUES ('000000000001', 'Operador Um');
INSERT INTO PRECOBASE VALUES ('01', 'Tabela varejo');
INSERT INTO CLIENTE VALUES ('000000000000000000040', 'J', '11222333000181', 'Cliente Quarenta Ltda',
    'Quarenta', 'S', '0001', '00001', '01');
INSERT INTO PRODUTO VALUES ('0000000001', '01.01', 'Café torrado 500 g', 'PC', NULL);
INSERT INTO ITEPRECOBASE VALUES ('01', '0000000001', 18.9, '2026-01-01 00:00:00.000', NULL,
    NULL, NULL, NULL);
INSERT INTO PEDIDOWEB (NRSEQWEBSERVICE, DSWEBSERVICE, DSWEBSERVICEURL, DSCHAVECLIENTE,
    CDPRECOBASE, CDOPERADOR, IDTIPOOPERWEB, CDTIPOOPERWEB, CDFILIAL, CDVENDEDOR, CDMODPGTO,
    IDUTTABELAAUX, IDTIPOPEDIDOWEB)
    VALUES ('0001', 'Loja antiga', 'https://loja.exemplo.com.br', 'ck_antiga_1', '01',
    '000000000001', 'S', '01', '0001', '0001', '00001', 'N', '1');
INSERT INTO WSCLIENTE (NRSEQWEBSERVICE, CDCLIENTE, CDCLIEEXTERNO, DSEMAILCLIE, IDATUALIZADO)
    VALUES ('0001', '000000000000000000040', '77', 'compras@quarenta.com.br', 'S');
INSERT INTO WSPRODUTO (NRSEQWEBSERVICE, CDPRODUTO, CDPRODEXTERNO, DSDESCRICAO, IDATUALIZADO)
    VALUES ('0001', '0000000001', '501', 'Café', 'S');
INSERT INTO WSPEDIDO (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, CDPEDEXTERNO, CDCLIENTE, IDSITPEDIDO)
    VALUES ('0001', '0001', '0000000007', '9001', '000000000000000000040', 'R');
INSERT INTO WSITEMPED (NRSEQWEBSERVICE, CDFILIAL, NRPEDIDO, NRITEMPED, CDPRODUTO, IDSITITEMPED)
    VALUES ('0001', '0001', '0000000007', '1', '0000000001', 'R');
)SQL");
    // No WHERE is needed, as the script above inserts a single row in each of the two tables. The
    // second argument of seal() is the table and column the value belongs to, and open() must be
    // given the same text.
    db.execute("UPDATE PEDIDOWEB SET DSSENHACIFRADA = ?",
               {secrets.seal(kConsumerSecret, "PEDIDOWEB.DSSENHACIFRADA")});
    db.execute("UPDATE WSCLIENTE SET CDSENHACIFRADA = ?",
               {secrets.seal(kClientPassword, "WSCLIENTE.CDSENHACIFRADA")});
    tx.commit();
}

const char* const kRecordTables[] = {"FILIAL",   "VENDEDOR",   "TIPOOPERAC", "FORMPGTO",
                                     "MODPGTO",  "OPERADOR",   "PRECOBASE",  "CLIENTE",
                                     "PRODUTO",  "ITEPRECOBASE", "PEDIDOWEB", "WSCLIENTE",
                                     "WSPRODUTO", "WSPEDIDO",  "WSITEMPED"};

// Every column the first schema gave a table, row by row, as text.
std::string recordsOf(sql::SqlConnection& db, const std::string& table,
                      const std::vector<std::string>& columns) {
    std::string list;
    for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
    // Sorting by the first two columns keeps the text independent of the order in which the
    // database returns rows, which an upgrade may change. Each table read this way needs at least
    // two columns.
    auto statement = db.prepare("SELECT " + list + " FROM " + table + " ORDER BY 1, 2");
    std::string out;
    while (statement->step()) {
        // NULL is written as a mark of its own, so a NULL that turned into empty text shows as a
        // difference.
        for (int i = 0; i < statement->columnCount(); ++i)
            out += (statement->isNull(i) ? "<null>" : std::string(statement->text(i))) + "|";
        out += "\n";
    }
    return out;
}

std::vector<std::string> columnsOf(sql::SqlConnection& db, const std::string& table) {
    // The condition matches no row: only the column names of the result are wanted.
    auto statement = db.prepare("SELECT * FROM " + table + " WHERE 1 = 0");
    statement->step();
    std::vector<std::string> columns;
    for (int i = 0; i < statement->columnCount(); ++i) columns.push_back(statement->column(i).name);
    return columns;
}

// The store's tables, columns (with their declared types) and indexes.
std::vector<std::string> schemaOf(sql::SqlConnection& db) {
    // Each database describes itself through its own catalog, so the result is comparable only
    // between stores of the same kind. For PostgreSQL, names are raised to upper case and the
    // character length is added to the type, because data_type alone would not show that a column
    // was widened. Indexes are compared by name only.
    const bool sqlite = db.dialect() == "sqlite";
    const std::string columns =
        sqlite ? "SELECT t.name || '.' || c.name || ' ' || c.type FROM sqlite_master AS t, "
                 "pragma_table_info(t.name) AS c WHERE t.type = 'table'"
               : "SELECT UPPER(table_name) || '.' || UPPER(column_name) || ' ' || data_type || "
                 "COALESCE('(' || character_maximum_length || ')', '') "
                 "FROM information_schema.columns WHERE table_schema = current_schema()";
    const std::string indexes =
        sqlite ? "SELECT 'index ' || name FROM sqlite_master WHERE type = 'index'"
               : "SELECT 'index ' || UPPER(indexname) FROM pg_indexes "
                 "WHERE schemaname = current_schema()";
    std::vector<std::string> schema;
    for (const auto& sql : {columns, indexes}) {
        auto statement = db.prepare(sql);
        while (statement->step()) schema.emplace_back(statement->text(0));
    }
    // The catalogs give no useful order, and an upgraded store creates its objects in another
    // sequence than a new one.
    std::sort(schema.begin(), schema.end());
    return schema;
}

std::vector<std::string> todaysSchema() {
    // The expected schema comes from migrating an empty database, not from a fixed list, so a new
    // step needs no change here. The connection is declared after the database and so closes
    // before it goes away.
    pedweb::testing::ScratchDatabase fresh(tempPath(".fresh.db"));
    auto db = sql::openConnection(fresh.url());
    store::migrate(*db);
    return schemaOf(*db);
}

double versionRows(sql::SqlConnection& db, const std::string& what) {
    // The argument is pasted in as SQL, an aggregate such as MAX(VERSION). With no version rows
    // MAX gives NULL, and std::get then throws.
    return std::get<double>(db.scalar("SELECT " + what + " FROM SCHEMA_VERSION"));
}

class ShippedSchemaUpgrade : public ::testing::TestWithParam<ShippedSchema> {};

TEST_P(ShippedSchemaUpgrade, ReachesTodaysSchemaWithEveryRecordAndSecret) {
    const auto today = todaysSchema();
    const store::SecretBox secrets = testSecrets();
    ScratchStore store;
    auto db = sql::openConnection(store.url());
    buildOldStore(*db, GetParam());
    writeRecords(*db, secrets);
    // Where the old build already had this table, its key is recorded before the upgrade, so the
    // upgrade is tried both on stores with a recorded key and on stores without one.
    if (store::tableExists(*db, "SECRET_KEY_CHECK"))
        store::adoptStoreKey(*db, secrets);  // its first start
    std::map<std::string, std::string> before;
    std::map<std::string, std::vector<std::string>> columns;
    for (const char* table : kRecordTables) {
        // The column list is taken before the upgrade and used again after it. Columns added by
        // later steps then do not count as a change to the records.
        columns[table] = columnsOf(*db, table);
        before[table] = recordsOf(*db, table, columns[table]);
    }

    store::prepareStore(*db, secrets, false);

    // The three checks work together: with versions numbered from 1, they hold only if each number
    // up to the latest is there exactly once. If the latest were 5, rows 1, 2, 2, 4, 5 would pass
    // the first two and fail the third.
    const double latest = store::latestSchemaVersion();
    EXPECT_EQ(versionRows(*db, "MAX(VERSION)"), latest);
    EXPECT_EQ(versionRows(*db, "COUNT(*)"), latest);
    EXPECT_EQ(versionRows(*db, "COUNT(DISTINCT VERSION)"), latest);
    EXPECT_EQ(schemaOf(*db), today);
    for (const char* table : kRecordTables)
        EXPECT_EQ(recordsOf(*db, table, columns[table]), before[table]) << table;
    // Opening with the same key and column name shows that the sealed text came through whole: a
    // value cut or altered by the upgrade would not open.
    EXPECT_EQ(secrets.open(std::get<std::string>(db->scalar("SELECT DSSENHACIFRADA FROM PEDIDOWEB")),
                           "PEDIDOWEB.DSSENHACIFRADA"),
              kConsumerSecret);
    EXPECT_EQ(secrets.open(std::get<std::string>(db->scalar("SELECT CDSENHACIFRADA FROM WSCLIENTE")),
                           "WSCLIENTE.CDSENHACIFRADA"),
              kClientPassword);
    EXPECT_FALSE(data::isNull(db->scalar("SELECT SEALED FROM SECRET_KEY_CHECK WHERE ID = 1")));

    // A second start finds nothing to do.
    EXPECT_EQ(store::migrate(*db), store::latestSchemaVersion());
    EXPECT_EQ(versionRows(*db, "COUNT(*)"), latest);
    EXPECT_EQ(schemaOf(*db), today);
}

// The build names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryBuild, ShippedSchemaUpgrade, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return std::string(info.param.build); });

TEST(SchemaSteps, AFailingStepLeavesTheStoreAtTheVersionBeforeIt) {
    ScratchStore store;
    auto db = sql::openConnection(store.url());
    store::migrate(*db);
    std::vector<store::MigrationStep> steps;
    for (int v = 1; v <= store::latestSchemaVersion(); ++v) steps.push_back({"SELECT 1", {}});
    // The first statement works and the second fails, so HALF_DONE would remain if the step were
    // not undone as a whole.
    steps.push_back({"CREATE TABLE HALF_DONE (A INTEGER);\n"
                     "INSERT INTO NO_SUCH_TABLE (A) VALUES (1);",
                     {},
                     "etapa de teste"});
    const std::string next = std::to_string(store::latestSchemaVersion() + 1);
    const std::string previous = std::to_string(store::latestSchemaVersion());
    try {
        store::runMigrations(*db, steps);
        FAIL() << "the step did not fail";
    } catch (const store::MigrationFailed& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("versão " + next + " (etapa de teste) falhou"), std::string::npos) << text;
        EXPECT_NE(text.find("continua na versão " + previous), std::string::npos) << text;
    }
    EXPECT_FALSE(store::tableExists(*db, "HALF_DONE"));
    EXPECT_EQ(versionRows(*db, "MAX(VERSION)"), store::latestSchemaVersion());
}

TEST(SchemaSteps, StatementsSkipWhatIsAlreadyThere) {
    ScratchStore store;
    auto db = sql::openConnection(store.url());
    // A store of today's numbering at version 2 whose order index was made
    // by hand, and a step's column already added.
    const auto steps = historicSteps();
    buildOldStore(*db, {"by_hand", {"base", "connector"}});
    db->exec("CREATE INDEX WSPEDIDO_NRPEDIDO ON WSPEDIDO (NRSEQWEBSERVICE, NRPEDIDO, CDFILIAL)");
    EXPECT_NO_THROW(store::migrate(*db));
    EXPECT_EQ(schemaOf(*db), todaysSchema());
    // Here the connector step runs a second time over a store that has it, without the version
    // check that would normally pass it by.
    EXPECT_NO_THROW(store::applyIdempotently(*db, steps.at("connector").sql));
    // The lower-case names check that the lookup ignores case.
    EXPECT_TRUE(store::columnExists(*db, "wspedido", "cdvendedor"));
    EXPECT_FALSE(store::columnExists(*db, "WSPEDIDO", "NO_SUCH_COLUMN"));
}

// The cases cover a doubled quote, which does not end the string; a semicolon inside a comment,
// which is dropped with the comment; a last statement without a semicolon; and blank statements,
// which give nothing.
TEST(SchemaSteps, ScriptsSplitAtSemicolonsOutsideQuotesAndComments) {
    const struct {
        const char* script;
        std::vector<std::string> statements;
    } cases[] = {
        {"CREATE TABLE A (X INTEGER);\nCREATE INDEX B ON A (X);\n",
         {"CREATE TABLE A (X INTEGER)", "CREATE INDEX B ON A (X)"}},
        {"INSERT INTO A VALUES ('x;y', 'it''s;');", {"INSERT INTO A VALUES ('x;y', 'it''s;')"}},
        {"-- a comment; not a statement\nUPDATE A SET X = 1", {"UPDATE A SET X = 1"}},
        {"  ;\n ; ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::splitStatements(c.script), c.statements) << c.script;
}

}  // namespace
}  // namespace pedweb::server::testing
