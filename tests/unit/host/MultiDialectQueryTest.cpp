#include <gtest/gtest.h>

#include "data/Errors.h"
#include "host/HostDatabase.h"
#include "host/MultiDialectQuery.h"

using namespace pedweb;
using namespace pedweb::host;

namespace {

// Records what the query ran and answers with a fixed packet.
class RecordingDatabase : public HostDatabase {
public:
    std::string_view dialect() const override { return "sqlite"; }
    std::string displayName() const override { return "sqlite:teste.db"; }
    data::DataPacket query(const std::string& sql, const std::vector<data::Value>& params) override {
        lastSql = sql;
        lastParams = params;
        return answer;
    }
    std::string lastSql;
    std::vector<data::Value> lastParams;
    data::DataPacket answer;
};

TEST(PrepareParametersTest, ReplacesNamesOutsideLiterals) {
    auto p = prepareParameters(
        "SELECT ':X' FROM T WHERE ((A = :P_A OR :P_T = 'T')) AND B = :p_a AND C::text = 'a''b:c'");
    EXPECT_EQ(p.sql, "SELECT ':X' FROM T WHERE ((A = ? OR ? = 'T')) AND B = ? AND C::text = 'a''b:c'");
    EXPECT_EQ(p.names, (std::vector<std::string>{"P_A", "P_T", "P_A"}));
}

class MultiDialectQueryTest : public ::testing::Test {
protected:
    MultiDialectQueryTest() {
        query.setTexts({"SELECT CDFILIAL, NMFILIAL", "  FROM FILIAL",
                        " WHERE ((CDFILIAL = :P_CDFILIAL OR :P_TCDFILIAL = 'T'))",
                        " ORDER BY CDFILIAL", " "},
                       {"SELECT CDFILIAL, NMFILIAL FROM FILIAL (+)"}, {},
                       {"SELECT CDFILIAL, NMFILIAL", "  FROM FILIAL,", "       PARAM(:P_CDFILIAL ) P1,",
                        "       PARAM(:P_TCDFILIAL) P2"});
        query.addField({.name = "CDFILIAL", .size = 4, .label = "Código"});
        query.addField({.name = "NMFILIAL", .size = 30, .label = "Nome"});
        db.answer = {{{"CDFILIAL", data::FieldType::Text, 4}, {"NMFILIAL", data::FieldType::Text, 30}},
                     {{"0001", "Matriz"}}};
    }
    TMultiDialectQuery query{"qryFili"};
    RecordingDatabase db;
};

TEST_F(MultiDialectQueryTest, EmptySqlServerTextFallsBackToTheStandardText) {
    EXPECT_EQ(query.activeText("sqlite"),
              "SELECT CDFILIAL, NMFILIAL\n  FROM FILIAL\n"
              " WHERE ((CDFILIAL = :P_CDFILIAL OR :P_TCDFILIAL = 'T'))\n ORDER BY CDFILIAL\n \n");
}

TEST_F(MultiDialectQueryTest, BindsParametersInTheOrderTheyStand) {
    query.ParamByName("p_cdfilial").setAsString("0001'; DROP TABLE FILIAL; --");
    query.ParamByName("P_TCDFILIAL").setAsString("N");
    query.Open(db);
    EXPECT_EQ(db.lastSql.find("DROP"), std::string::npos);
    ASSERT_EQ(db.lastParams.size(), 2u);
    EXPECT_EQ(db.lastParams[0], data::Value{std::string("0001'; DROP TABLE FILIAL; --")});
    EXPECT_FALSE(query.IsEmpty());
    EXPECT_EQ(query.FieldByName("NMFILIAL").asString(), "Matriz");
    query.Close();
    EXPECT_FALSE(query.Active());
}

TEST_F(MultiDialectQueryTest, UnknownParameterIsRefused) {
    EXPECT_THROW(query.ParamByName("P_NAOEXISTE"), DataError);
}

}  // namespace
