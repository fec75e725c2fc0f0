// Data sets whose fields are a reply's columns: what the layout gives, what
// the screen's looks add, and the mistakes refused when the screen is made.
#include <gtest/gtest.h>

#include "data/ClientDataSet.h"
#include "data/Errors.h"

using namespace pedweb;
using namespace pedweb::data;

namespace {

constexpr protocol::Column kLayout[] = {protocol::text("CDMODPGTO", 5),
                                        protocol::text("RODAPE", 40),
                                        protocol::number("VRTAXAADMI"),
                                        protocol::dateTime("DTULTALT")};

std::vector<std::string> names(const ClientDataSet& ds) {
    std::vector<std::string> out;
    for (const auto& f : ds.fields()) out.push_back(f->name());
    return out;
}

struct PickCase {
    const char* name;
    ColumnPick pick;
    std::vector<std::string> fields;
};

class ColumnPickTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(ColumnPickTest, TakesThePickedColumnsInTheLayoutsOrder) {
    const PickCase& c = GetParam();
    ClientDataSet ds("cdsMod", kLayout, c.pick);
    EXPECT_EQ(names(ds), c.fields);
    EXPECT_EQ(ds.layout().data(), kLayout);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, ColumnPickTest,
    ::testing::Values(
        PickCase{"All", {}, {"CDMODPGTO", "RODAPE", "VRTAXAADMI", "DTULTALT"}},
        PickCase{"Only", {.only = {"VRTAXAADMI", "CDMODPGTO"}}, {"CDMODPGTO", "VRTAXAADMI"}},
        PickCase{"Except", {.except = {"RODAPE"}}, {"CDMODPGTO", "VRTAXAADMI", "DTULTALT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldsFromLayout, TypeAndSizeComeFromTheLayoutAndTheLooksFromTheScreen) {
    ClientDataSet ds("cdsMod", kLayout);
    ds.setLooks({{.column = "CDMODPGTO", .label = "Código", .editMask = "99999;1; "},
                 {.column = "RODAPE", .visible = false},
                 {.column = "VRTAXAADMI",
                  .label = "Taxa",
                  .readOnly = true,
                  .displayFormat = "###0.00",
                  .minValue = 0.0,
                  .maxValue = 100.0}});
    const Field& code = ds.fieldByName("CDMODPGTO");
    EXPECT_EQ(code.type(), FieldType::Text);
    EXPECT_EQ(code.size(), 5);
    EXPECT_EQ(code.displayLabel(), "Código");
    EXPECT_EQ(code.editMask(), "99999;1; ");
    EXPECT_FALSE(ds.fieldByName("RODAPE").visible());
    const Field& rate = ds.fieldByName("VRTAXAADMI");
    EXPECT_EQ(rate.type(), FieldType::Float);
    EXPECT_TRUE(rate.readOnly());
    EXPECT_EQ(rate.displayFormat(), "###0.00");
    EXPECT_EQ(rate.maxValue(), 100.0);
    // A column no look names shows under its own name.
    const Field& changed = ds.fieldByName("DTULTALT");
    EXPECT_EQ(changed.type(), FieldType::DateTime);
    EXPECT_EQ(changed.displayLabel(), "DTULTALT");
    EXPECT_TRUE(changed.visible());
    // The fields take the reply's packet as it comes.
    ds.loadPacket({packetColumns(kLayout), {{"00001", "rodapé", 2.5, Value{}}}});
    EXPECT_TRUE(ds.unplacedColumns().empty());
    EXPECT_EQ(ds.fieldByName("CDMODPGTO").asString(), "00001");
}

// Each mistake names the data set and the column, so that it is found when
// the screen is made.
TEST(FieldsFromLayout, MistakesOfTheScreenAreRefused) {
    EXPECT_THROW(ClientDataSet("cdsMod", kLayout, {.only = {"CDMODPGT"}}), DataError);
    EXPECT_THROW(ClientDataSet("cdsMod", kLayout, {.except = {"rodape"}}), DataError);
    ClientDataSet copy("cdsVdMod", kLayout, {.except = {"RODAPE"}});
    try {
        copy.setLooks({{.column = "RODAPE", .visible = false}});
        FAIL() << "a look of a column the copy does not hold was taken";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("cdsVdMod"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("RODAPE"), std::string::npos) << e.what();
    }
    EXPECT_THROW(copy.setLooks({{.column = "CDMODPGTO"}, {.column = "CDMODPGTO"}}), DataError);
    // The fields are the layout's and no others.
    EXPECT_THROW(copy.addField({.name = "EXTRA", .size = 1}), DataError);
    EXPECT_THROW(copy.addFields(kLayout), DataError);
}

}  // namespace
