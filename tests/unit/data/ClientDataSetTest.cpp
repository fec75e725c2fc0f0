#include <gtest/gtest.h>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Errors.h"

using namespace pedweb;
using namespace pedweb::data;

namespace {

// A small client list: key, name and a fee.
class ClientDataSetTest : public ::testing::Test {
protected:
    ClientDataSetTest() {
        ds.addField({.name = "CDCLIENTE", .size = 6, .label = "Código"});
        ds.addField({.name = "NMCLIENTE", .size = 20, .label = "Cliente"});
        ds.addField({.name = "VRTAXA", .type = FieldType::Float, .label = "Taxa",
                     .minValue = 0.0, .maxValue = 100.0});
        DataPacket p;
        p.fields = {{"cdcliente", FieldType::Text, 6}, {"NMCLIENTE", FieldType::Text, 20},
                    {"IGNORADA", FieldType::Text, 3}};
        p.rows = {{"000001", "Ana", "x"}, {"000002", "Bruno", "y"}, {"000003", "Carla", "z"}};
        ds.loadPacket(p);
    }
    std::string name() { return ds.fieldByName("NMCLIENTE").asString(); }
    ClientDataSet ds{"cdsCliente"};
};

TEST_F(ClientDataSetTest, LoadMapsColumnsByNameAndMakesFirstRowCurrent) {
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.fieldByName("cdcliente").asString(), "000001");
    EXPECT_TRUE(ds.fieldByName("VRTAXA").isNull());  // absent from the packet
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetTest, LoadRaisesAfterOpenThenAfterScroll) {
    std::vector<std::string> events;
    ds.afterOpen = [&](ClientDataSet&) { events.push_back("open"); };
    ds.afterScroll = [&](ClientDataSet&) { events.push_back("scroll"); };
    ds.loadPacket({ds.packetColumns(), {}});
    EXPECT_EQ(events, (std::vector<std::string>{"open", "scroll"}));
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.recNo(), -1);
}

TEST_F(ClientDataSetTest, BadPacketLeavesContentAsItWas) {
    DataPacket bad{{{"NMCLIENTE", FieldType::Text, 20}}, {{"um nome longo demais para o campo"}}};
    EXPECT_THROW(ds.loadPacket(bad), DataError);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(name(), "Ana");
}

// A saved row takes what the server stamped on it without a change; a
// change of the user's own that is not applied yet is kept as made.
TEST_F(ClientDataSetTest, RefreshedCurrentRowTakesStoredValuesWithoutAChange) {
    ds.moveTo(1);
    const DataPacket stamped{{{"VRTAXA", FieldType::Float, 0}, {"nmcliente", FieldType::Text, 20}},
                             {{2.5, "Bruno Souza"}}};
    ds.refreshCurrentRow(stamped);
    EXPECT_EQ(name(), "Bruno Souza");
    EXPECT_EQ(ds.fieldByName("VRTAXA").asFloat(), 2.5);
    EXPECT_EQ(ds.fieldByName("CDCLIENTE").asString(), "000002");
    EXPECT_EQ(ds.changeCount(), 0);
    // The rows as a client's decoder leaves them, packed.
    DataPacket packed{stamped.fields, {}, {packRow(std::vector<Value>{3.0, "Bruno Lima"})}};
    ds.refreshCurrentRow(packed);
    EXPECT_EQ(name(), "Bruno Lima");
    EXPECT_EQ(ds.fieldByName("VRTAXA").asFloat(), 3.0);

    ds.edit();
    ds.fieldByName("NMCLIENTE").setAsString("Outro");
    ds.post();
    ds.refreshCurrentRow(stamped);
    EXPECT_EQ(name(), "Outro");
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(ClientDataSetTest, ColumnWithoutAFieldIsLeftOutAndListed) {
    EXPECT_EQ(ds.unplacedColumns(), std::vector<std::string>{"IGNORADA"});
    ds.loadPacket({ds.packetColumns(), {}});
    EXPECT_TRUE(ds.unplacedColumns().empty());
}

TEST_F(ClientDataSetTest, ColumnNamedTwiceIsRefusedNamingItAndTheDataSet) {
    DataPacket twice{{{"NMCLIENTE", FieldType::Text, 20}, {"nmcliente", FieldType::Text, 20}},
                     {{"Davi", "Diana"}}};
    try {
        ds.loadPacket(twice);
        FAIL() << "a column named twice was loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("'nmcliente'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'cdsCliente'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(name(), "Ana");
    EXPECT_EQ(ds.unplacedColumns(), std::vector<std::string>{"IGNORADA"});
}

TEST_F(ClientDataSetTest, DeltaHoldsChangesInTheOrderTheyWereMade) {
    ds.moveTo(1);
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Bruna");
    ds.post();
    ds.append();
    ds.fieldByName("CDCLIENTE").setValue("000009");
    ds.post();
    ds.moveTo(0);
    ds.deleteRecord();
    ASSERT_EQ(ds.changeCount(), 3);

    Delta d = ds.delta();
    ASSERT_EQ(d.changes.size(), 3u);
    EXPECT_EQ(d.changes[0].op, ChangeOp::Update);
    EXPECT_EQ(d.changes[0].oldValues.size(), 3u);  // every field as loaded
    EXPECT_EQ(d.changes[0].oldValues[1].second, Value{std::string("Bruno")});
    ASSERT_EQ(d.changes[0].newValues.size(), 1u);  // only what changed
    EXPECT_EQ(d.changes[0].newValues[0], (std::pair<std::string, Value>{"NMCLIENTE", "Bruna"}));
    EXPECT_EQ(d.changes[1].op, ChangeOp::Insert);
    EXPECT_EQ(d.changes[1].newValues.size(), 3u);
    EXPECT_EQ(d.changes[2].op, ChangeOp::Delete);
    EXPECT_EQ(d.changes[2].oldValues[0].second, Value{std::string("000001")});
}

TEST_F(ClientDataSetTest, RowChangedAndThenDeletedIsOneDeleteOfTheLoadedValues) {
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Outra");
    ds.post();
    ds.deleteRecord();
    Delta d = ds.delta();
    ASSERT_EQ(d.changes.size(), 1u);
    EXPECT_EQ(d.changes[0].op, ChangeOp::Delete);
    EXPECT_EQ(d.changes[0].oldValues[1].second, Value{std::string("Ana")});
}

TEST_F(ClientDataSetTest, InsertedThenDeletedRowLeavesNoChange) {
    ds.append();
    ds.fieldByName("CDCLIENTE").setValue("000010");
    ds.post();
    ds.deleteRecord();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetTest, PostThatChangesNothingLogsNothing) {
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Ana");
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetTest, MergeMakesChangesPartOfTheData) {
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Ana Maria");
    ds.post();
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.cancelUpdates();
    EXPECT_EQ(name(), "Ana Maria");
}

TEST_F(ClientDataSetTest, CancelUpdatesRestoresTheLoadedRows) {
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Ana Maria");
    ds.post();
    ds.moveTo(1);
    ds.deleteRecord();
    ds.append();
    ds.fieldByName("CDCLIENTE").setValue("000011");
    ds.post();
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    ASSERT_EQ(ds.recordCount(), 3);
    std::vector<std::string> names;
    for (int r = 0; r < 3; ++r) names.push_back(valueToString(ds.rowValue(r, 1)));
    EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Bruno", "Carla"}));
}

TEST_F(ClientDataSetTest, OldValueIsTheCurrentRowsValueAsLastLoadedOrMerged) {
    auto old = [&] { return valueToString(ds.fieldByName("NMCLIENTE").oldValue()); };
    ds.edit();
    ds.fieldByName("NMCLIENTE").setAsString("Alice");
    EXPECT_EQ(old(), "Ana");  // while editing
    ds.post();
    EXPECT_EQ(old(), "Ana");  // posted, not merged
    ds.edit();
    ds.fieldByName("NMCLIENTE").setAsString("Aline");
    EXPECT_EQ(old(), "Ana");  // a second edit of a row with a pending change
    ds.post();
    ds.next();
    EXPECT_EQ(old(), "Bruno");  // each row its own
    ds.first();
    ds.mergeChangeLog();
    EXPECT_EQ(old(), "Aline");
    ds.insert();
    EXPECT_TRUE(isNull(ds.fieldByName("NMCLIENTE").oldValue()));
    ds.fieldByName("CDCLIENTE").setAsString("000009");
    ds.post();
    EXPECT_TRUE(isNull(ds.fieldByName("NMCLIENTE").oldValue()));  // not sent yet
    ds.cancelUpdates();
    ds.first();
    EXPECT_EQ(old(), "Aline");
}

TEST_F(ClientDataSetTest, WithoutLogChangesNothingIsRecorded) {
    ds.setLogChanges(false);
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Ana Maria");
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetTest, FailedBeforePostKeepsTheEdit) {
    ds.beforePost = [](ClientDataSet&) { throw UserError("Informe o cliente."); };
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Ana Maria");
    EXPECT_THROW(ds.post(), UserError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(name(), "Ana Maria");
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ClientDataSetTest, CancelOfAnInsertRemovesTheNewRow) {
    ds.moveTo(1);
    ds.insert();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.recNo(), 1);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(name(), "Bruno");
}

TEST_F(ClientDataSetTest, ScrollingPostsAPendingEditAndCancelsAnUntouchedInsert) {
    ds.edit();
    ds.fieldByName("NMCLIENTE").setValue("Ana Maria");
    ds.next();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.changeCount(), 1);
    ds.append();
    ds.first();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(ClientDataSetTest, EditOnAnEmptyListStartsAnInsert) {
    ds.loadPacket({ds.packetColumns(), {}});
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
}

TEST_F(ClientDataSetTest, EventsRunInOrderAroundEachOperation) {
    std::vector<std::string> log;
    auto rec = [&](const char* what) { return [&log, what](ClientDataSet&) { log.push_back(what); }; };
    ds.beforeInsert = rec("beforeInsert");
    ds.afterInsert = rec("afterInsert");
    ds.beforePost = rec("beforePost");
    ds.afterPost = rec("afterPost");
    ds.beforeDelete = rec("beforeDelete");
    ds.afterDelete = rec("afterDelete");
    ds.afterScroll = rec("afterScroll");
    ds.append();
    ds.fieldByName("CDCLIENTE").setValue("000012");
    ds.post();
    ds.deleteRecord();
    EXPECT_EQ(log, (std::vector<std::string>{"beforeInsert", "afterInsert", "beforePost", "afterPost",
                                             "beforeDelete", "afterDelete", "afterScroll"}));
}

TEST_F(ClientDataSetTest, DataSourceReportsEachStateChange) {
    DataSource src("dtsCliente", &ds);
    std::vector<DataSetState> states;
    src.onStateChange = [&](DataSource& s) { states.push_back(s.state()); };
    ds.edit();
    ds.cancel();
    ds.append();
    ds.cancel();
    EXPECT_EQ(states, (std::vector<DataSetState>{DataSetState::Edit, DataSetState::Browse,
                                                 DataSetState::Insert, DataSetState::Browse}));
}

TEST_F(ClientDataSetTest, LocateFindsARowIgnoringCaseWhenAsked) {
    EXPECT_TRUE(ds.locate("NMCLIENTE", "carla", true));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.locate("NMCLIENTE", "carla"));
    EXPECT_EQ(ds.recNo(), 2);
}

// Bad input to a field gets a clear error and changes nothing.
struct BadWrite {
    const char* name;
    const char* field;
    Value value;
    const char* messagePart;
};

class BadWriteTest : public ClientDataSetTest, public ::testing::WithParamInterface<BadWrite> {};

TEST_P(BadWriteTest, IsRefusedAndLeavesTheValue) {
    const BadWrite& c = GetParam();
    ds.edit();
    Value before = ds.fieldByName(c.field).value();
    try {
        ds.fieldByName(c.field).setValue(c.value);
        FAIL() << "accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
    EXPECT_EQ(ds.fieldByName(c.field).value(), before);
    EXPECT_FALSE(ds.modified());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BadWriteTest,
    ::testing::Values(BadWrite{"TextLongerThanField", "CDCLIENTE", "0000001", "excede o tamanho de 6"},
                      BadWrite{"AboveMaximum", "VRTAXA", 100.5, "fora do intervalo de 0 a 100"},
                      BadWrite{"BelowMinimum", "VRTAXA", -1.0, "fora do intervalo"},
                      BadWrite{"NotANumber", "VRTAXA", "abc", "não é um valor válido"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientDataSetTest, UnknownFieldAndWritesOutsideEditAreRefused) {
    EXPECT_THROW(ds.fieldByName("NAOEXISTE"), DataError);
    EXPECT_THROW(ds.fieldByName("NMCLIENTE").setValue("X"), DataError);
    EXPECT_EQ(name(), "Ana");
}


// Rows handed over packed, as the client's decoder leaves them, load as the
// same rows given as values would, or are refused the same way: taken over
// as they are when they fit the fields, re-packed when columns move, are
// missing or extra, and converted or refused by the field when they do not
// fit.
struct PackedLoad {
    const char* name;
    DataPacket packet;
};

class PackedLoadTest : public ::testing::TestWithParam<PackedLoad> {
protected:
    static void define(ClientDataSet& ds) {
        ds.addField({.name = "CDCLIENTE", .size = 6});
        ds.addField({.name = "NMCLIENTE", .size = 20});
        ds.addField({.name = "VRTAXA", .type = FieldType::Float, .minValue = 0.0, .maxValue = 100.0});
    }
};

TEST_P(PackedLoadTest, LoadsAsTheSameValues) {
    const DataPacket& values = GetParam().packet;
    DataPacket packed{values.fields, {}, {}};
    for (const auto& row : values.rows) packed.packedRows.push_back(packRow(row));
    ClientDataSet byValues("a"), byPacked("b");
    define(byValues);
    define(byPacked);
    bool valuesRefused = false, packedRefused = false;
    try {
        byValues.loadPacket(values);
    } catch (const DataError&) {
        valuesRefused = true;
    }
    try {
        byPacked.loadPacket(std::move(packed));
    } catch (const DataError&) {
        packedRefused = true;
    }
    ASSERT_EQ(packedRefused, valuesRefused);
    if (packedRefused) {
        EXPECT_FALSE(byPacked.active());
        return;
    }
    ASSERT_EQ(byPacked.recordCount(), byValues.recordCount());
    for (int r = 0; r < byValues.recordCount(); ++r)
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(byPacked.rowValue(r, f), byValues.rowValue(r, f)) << "row " << r << " field " << f;
    EXPECT_EQ(byPacked.fieldByName("CDCLIENTE").value(), byValues.fieldByName("CDCLIENTE").value());
}

INSTANTIATE_TEST_SUITE_P(
    Packets, PackedLoadTest,
    ::testing::Values(
        PackedLoad{"SameLayout",
                   {{{"CDCLIENTE", FieldType::Text, 6}, {"NMCLIENTE", FieldType::Text, 20},
                     {"VRTAXA", FieldType::Float, 0}},
                    {{"000001", "Ana", 2.5}, {"000002", Value{}, Value{}}, {"", "João", 0.0}}}},
        PackedLoad{"MovedMissingAndExtraColumns",
                   {{{"nmcliente", FieldType::Text, 20}, {"IGNORADA", FieldType::Text, 3},
                     {"CDCLIENTE", FieldType::Text, 6}},
                    {{"Ana", "x", "000001"}, {"Bruno", Value{}, "000002"}}}},
        PackedLoad{"NumberIntoText",
                   {{{"CDCLIENTE", FieldType::Text, 6}, {"NMCLIENTE", FieldType::Float, 0}},
                    {{"000001", 2.5}}}},
        PackedLoad{"TextLongerThanItsField",
                   {{{"CDCLIENTE", FieldType::Text, 6}}, {{"0000001"}}}},
        PackedLoad{"FeeOutOfRange",
                   {{{"CDCLIENTE", FieldType::Text, 6}, {"VRTAXA", FieldType::Float, 0}},
                    {{"000001", 150.0}}}},
        PackedLoad{"ShortRow",
                   {{{"CDCLIENTE", FieldType::Text, 6}, {"NMCLIENTE", FieldType::Text, 20}},
                    {{"000001"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
