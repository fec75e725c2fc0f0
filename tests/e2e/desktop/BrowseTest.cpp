// Browsing PED14000 at the desktop: the list shows the demo records, a
// click on a row moves the record, the form page shows its fields.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>

#include "DesktopPerson.h"
#include "data/ClientDataSet.h"

namespace pedweb::desktop {
namespace {

// The texts a grid shows in the column of a field.
QStringList columnTexts(const QTableView& table, const QString& title) {
    const QAbstractItemModel& model = *table.model();
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.headerData(c, Qt::Horizontal).toString() != title) continue;
        for (int r = 0; r < model.rowCount(); ++r) texts << model.index(r, c).data().toString();
    }
    return texts;
}

TEST(DesktopBrowse, ListShowsTheRecordsAndARowClickShowsItsFieldsOnTheFormPage) {
    DesktopPerson person;
    person.openParameterScreen();
    auto& grid = person.widget<QTableView>("dbgPadrao");
    data::ClientDataSet& records = person.dataSet("cdsPedidoWeb");
    const QString nameTitle =
        QString::fromStdString(records.fieldByName("DSWEBSERVICE").displayLabel());
    EXPECT_EQ(columnTexts(grid, nameTitle),
              (QStringList{"Loja Virtual Exemplo", "Portal Atacado Exemplo"}));

    person.clickCell("dbgPadrao", 1, "DSWEBSERVICE");
    EXPECT_EQ(records.fieldByName("NRSEQWEBSERVICE").asString(), "0002");
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("▸"));

    // The keyboard and the navigator move the record as well.
    person.key(Qt::Key_Up);
    EXPECT_EQ(records.fieldByName("NRSEQWEBSERVICE").asString(), "0001");
    EXPECT_EQ(grid.currentIndex().row(), 0);
    person.click("dbnPadrao_last");
    EXPECT_EQ(records.fieldByName("NRSEQWEBSERVICE").asString(), "0002");
    EXPECT_EQ(grid.currentIndex().row(), 1);

    person.clickTab("pgcPadrao", 1);
    auto shown = [&](const char* edit) { return person.widget<QLineEdit>(edit).text(); };
    EXPECT_TRUE(person.widget<QLineEdit>("dbeDSWEBSERVICE").isVisible());
    EXPECT_EQ(shown("dbeNRSEQWEBSERVICE"), "0002");
    EXPECT_EQ(shown("dbeDSWEBSERVICE"), "Portal Atacado Exemplo");
    EXPECT_EQ(shown("dbeDSWEBSERVICEURL"), "https://atacado.exemplo.com.br");
    EXPECT_EQ(shown("dbeCDFILIAL"), "0002");
    EXPECT_EQ(shown("dbeNMFILIAL"), "Filial Campinas");

    auto& secret = person.widget<QLineEdit>("dbeDSSENHACLIENTE");
    const QString stored = QString::fromStdString(records.fieldByName("DSSENHACLIENTE").asString());
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(secret.echoMode(), QLineEdit::Password);
    EXPECT_FALSE(secret.text().contains(stored));
    EXPECT_TRUE(person.dialogs.unexpected().isEmpty())
        << person.dialogs.unexpected().join('\n').toStdString();
}

}  // namespace
}  // namespace pedweb::desktop
