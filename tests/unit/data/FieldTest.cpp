#include <gtest/gtest.h>

#include "data/ClientDataSet.h"

using namespace pedweb::data;

namespace {

TEST(FieldTest, TextHandlersShapeWhatIsShownAndStored) {
    ClientDataSet ds("cds");
    Field& flag = ds.addField({.name = "IDATUALIZADO", .size = 1});
    flag.onGetText = [](Field& f, std::string& text, bool) { text = f.asString() == "S" ? "Sim" : "Não"; };
    flag.onSetText = [](Field& f, const std::string& text) { f.setAsString(text == "Sim" ? "S" : "N"); };
    ds.createDataSet();
    ds.append();
    flag.setText("Sim");
    EXPECT_EQ(flag.asString(), "S");
    EXPECT_EQ(flag.displayText(), "Sim");
}

TEST(FieldTest, ChangeEventRunsOnEveryWrite) {
    ClientDataSet ds("cds");
    Field& code = ds.addField({.name = "CDFILIAL", .size = 4});
    int changes = 0;
    code.onChange = [&](Field&) { ++changes; };
    ds.createDataSet();
    ds.append();
    code.setValue("1");
    code.setValue("1");
    EXPECT_EQ(changes, 2);
}

TEST(FieldTest, FloatsAndDatesDisplayInTheirFormats) {
    ClientDataSet ds("cds");
    Field& fee = ds.addField({.name = "VRTAXA", .type = FieldType::Float, .displayFormat = "#,##0.00"});
    Field& when = ds.addField({.name = "DTPEDIDO", .type = FieldType::DateTime});
    ds.createDataSet();
    ds.append();
    fee.setAsString("1234,5");
    when.setAsString("18/12/2026 10:30");
    EXPECT_DOUBLE_EQ(fee.asFloat(), 1234.5);
    EXPECT_EQ(fee.displayText(), "1.234,50");
    EXPECT_EQ(when.displayText(), "18/12/2026 10:30:00");
    EXPECT_EQ(std::get<DateTime>(when.value()).toIso(), "2026-12-18T10:30:00");
    fee.setAsString("");
    EXPECT_TRUE(fee.isNull());
}

}  // namespace

namespace {

TEST(FieldTest, DisplayTextOfAnotherRowRunsTheHandlerForThatRow) {
    ClientDataSet ds("cds");
    Field& flag = ds.addField({.name = "IDATUALIZADO", .size = 1});
    flag.onGetText = [](Field& f, std::string& text, bool) { text = f.asString() == "S" ? "Sim" : "Não"; };
    std::vector<int> scrolls;
    ds.afterScroll = [&](ClientDataSet& d) { scrolls.push_back(d.recNo()); };
    ds.loadPacket({ds.packetColumns(), {{"S"}, {"N"}}});
    scrolls.clear();
    EXPECT_EQ(ds.displayTextAt(1, flag), "Não");
    EXPECT_EQ(ds.displayTextAt(0, flag), "Sim");
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(scrolls.empty());
}

}  // namespace
