// PED14000's photo links of the current product through the driver:
// numbering of new photos, the main-photo flag and its keys, and the writes.
#include <memory>

#include "ScreenSession.h"

using namespace pedweb::e2e;

namespace {

// Seeded photos of web service 0001: product row 0 (000001) has 0001 main
// and 0002; row 1 (000002) has three; row 12 (000013) none.
void openPhotos(ScreenSession& s, int productRow) {
    s.select("pgcPadrao", "tshDados");
    s.select("pgcDados", "tshProduto");
    // The product row is chosen before the photo page is shown, as the photos listed are those of
    // the current product.
    s.cell("dbgProduto", productRow, "CDARVPROD");
    s.select("pgcProdutos", "tshFoto");
}

// Each test writes: a fresh server per test.
class PhotoListTest : public ::testing::Test {
  protected:
    // The session is built from the server, so the server has to come first among the members as
    // well.
    PhotoListTest() : server(std::make_unique<TestServer>()), s(*server) {}

    // A new photo with its link typed, confirmed; the log of the confirmation.
    static json addPhoto(ScreenSession& on, const std::string& link) {
        // The session is a parameter so that a second user can add photos with the same steps. The
        // log is emptied just before the confirmation, so opening the row and typing do not appear
        // in the result.
        on.click("sbtIncluir");
        on.type("dbgFoto", link);
        on.driver.log();
        on.click("sbtConfirmar");
        return on.driver.log();
    }
    static json sentRow(const json& log) {
        // Expects exactly one send and gives its first change. Without a send it returns an empty
        // object, so the caller's checks fail without reading past the end of the list.
        auto sent = ScreenSession::calls(log, remote::SetFotoWeb);
        EXPECT_EQ(sent.size(), 1u) << log.dump();
        return sent.empty() ? json::object() : json(sent[0][0]["changes"][0]);
    }

    std::unique_ptr<TestServer> server;
    ScreenSession s;
};

// With no photos shown the number 0001 is given locally: the calls are the send and the new read
// of the list, with no request for the last number.
TEST_F(PhotoListTest, FirstPhotoIsNumberOneWithoutAskingTheServer) {
    openPhotos(s, 12);
    ASSERT_EQ(s.driver.dataset("cdsFotoPedWeb")["count"], 0);
    json log = addPhoto(s, "https://loja.exemplo.com.br/fotos/novo.jpg");
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_EQ(ScreenSession::methods(log),
              (ScreenSession::named({remote::SetFotoWeb, remote::GetFotoPedWeb})));
    const json change = sentRow(log);
    EXPECT_EQ(change["op"], "insert");
    EXPECT_EQ(change["new"]["NRSEQWEBSERVICE"], "0001");
    EXPECT_EQ(change["new"]["CDPRODUTO"], "000013");
    EXPECT_EQ(change["new"]["NRSEQPROD"], "0001");
    // The flag was never typed, yet the row is sent with N and not with a blank.
    EXPECT_EQ(change["new"]["IDFOTOPRINC"], "N");
    EXPECT_EQ(ScreenSession::calls(log, remote::GetFotoPedWeb).at(0),
              json::array({"0001", "000013", "T"}));
    EXPECT_EQ(s.driver.dataset("cdsFotoPedWeb")["count"], 1);
}

TEST_F(PhotoListTest, NewPhotoIsOneAboveTheServersLastNumberWhateverTheRowsShown) {
    openPhotos(s, 1);
    ASSERT_EQ(s.driver.dataset("cdsFotoPedWeb")["count"], 3);
    // The second session opens while the first already shows its three photos, so the first list
    // is out of date as soon as the other user adds one.
    ScreenSession other(*server);
    openPhotos(other, 1);
    EXPECT_EQ(sentRow(addPhoto(other, "outra.jpg"))["new"]["NRSEQPROD"], "0004");

    json log = addPhoto(s, "minha.jpg");
    EXPECT_EQ(ScreenSession::calls(log, remote::GetSeqFoto).at(0), json::array({"0001", "000002"}));
    // Counting its own rows would give the first session 0004, which is taken by now. Asking the
    // server gives 0005, and the new read then shows five rows, the other user's included.
    EXPECT_EQ(sentRow(log)["new"]["NRSEQPROD"], "0005");
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    EXPECT_EQ(s.driver.dataset("cdsFotoPedWeb")["count"], 5);
}

// Both sessions see an empty list, so both give their photo the number 0001 without asking, and
// the second insert collides with the first.
TEST_F(PhotoListTest, FirstPhotosAddedAtOnceByTwoUsersAreRefusedForTheSecond) {
    openPhotos(s, 12);
    ScreenSession other(*server);
    openPhotos(other, 12);
    EXPECT_TRUE(ScreenSession::messages(addPhoto(other, "outra.jpg")).empty());

    json log = addPhoto(s, "minha.jpg");
    EXPECT_EQ(ScreenSession::messages(log).size(), 1u) << log.dump();
    EXPECT_TRUE(ScreenSession::busyHidden(log));
    json ds = s.driver.dataset("cdsFotoPedWeb");
    // The refused row is taken out of the list and no change is left pending, so the other user's
    // photo appears only after the list is read again.
    EXPECT_EQ(ds["count"], 0);
    EXPECT_EQ(ds["change_count"], 0);
    s.click("sbtVerificar");
    EXPECT_EQ(s.driver.dataset("cdsFotoPedWeb")["rows"][0]["DSLINKFOTO"], "outra.jpg");
}

TEST_F(PhotoListTest, MainPhotoKeysSetTheFlagAndTwoMainPhotosAreAccepted) {
    openPhotos(s, 0);
    // The second argument asks for the displayed texts too, so that the stored S and N can be
    // compared with the Sim and Não shown.
    json ds = s.driver.dataset("cdsFotoPedWeb", true);
    ASSERT_EQ(ds["rows"][1]["IDFOTOPRINC"], "N");
    EXPECT_EQ(ds["display_rows"][0]["IDFOTOPRINC"], "Sim");
    EXPECT_EQ(ds["display_rows"][1]["IDFOTOPRINC"], "Não");

    s.cell("dbgFoto", 1, "IDFOTOPRINC");
    // Any other letter, or Enter, must not open the row for editing; only the keys of the flag do.
    s.type("dbgFoto", "x");
    s.key("dbgFoto", "Enter");
    EXPECT_EQ(s.driver.dataset("cdsFotoPedWeb")["state"], "browse");
    // A small s is accepted and stored as a capital S. In the next text the second S changes
    // nothing and the q is ignored.
    s.type("dbgFoto", "s");
    EXPECT_EQ(s.driver.dataset("cdsFotoPedWeb")["state"], "edit");
    EXPECT_EQ(s.current("cdsFotoPedWeb")["IDFOTOPRINC"], "S");
    s.type("dbgFoto", "Sq");
    EXPECT_EQ(s.current("cdsFotoPedWeb")["IDFOTOPRINC"], "S");

    s.driver.log();
    s.click("sbtConfirmar");
    json log = s.driver.log();
    EXPECT_TRUE(ScreenSession::messages(log).empty()) << log.dump();
    EXPECT_EQ(sentRow(log)["new"]["IDFOTOPRINC"], "S");
    json rows = s.driver.dataset("cdsFotoPedWeb")["rows"];
    // Making the second photo the main one does not clear the first, so both rows hold S after the
    // post.
    EXPECT_EQ(rows[0]["IDFOTOPRINC"], "S");
    EXPECT_EQ(rows[1]["IDFOTOPRINC"], "S");

    s.cell("dbgFoto", 0, "IDFOTOPRINC");
    s.type("dbgFoto", "N");
    EXPECT_EQ(s.current("cdsFotoPedWeb")["IDFOTOPRINC"], "N");
}

// The pick list sets its item as the value, on a new row as on a saved one;
// the keys' rule (a blank flag is not changed by S or N) is the keys' only,
// and the cell never shows what the field does not hold.
TEST_F(PhotoListTest, MainFlagChosenFromThePickListIsTheValueOnANewRow) {
    openPhotos(s, 12);
    s.click("sbtIncluir");
    s.type("dbgFoto", "https://loja.exemplo.com.br/fotos/principal.jpg");
    const int row = s.driver.dataset("cdsFotoPedWeb")["recno"];
    s.cell("dbgFoto", row, "IDFOTOPRINC");
    s.type("dbgFoto", "S");
    // The flag of a new row is still blank, so the S key leaves it null, and the cell must show
    // the same text as the field.
    EXPECT_TRUE(s.current("cdsFotoPedWeb")["IDFOTOPRINC"].is_null());
    EXPECT_EQ(s.driver.inspect("dbgFoto")["text"],
              s.driver.dataset("cdsFotoPedWeb", true)["display_current"]["IDFOTOPRINC"]);

    s.driver.ok({{"op", "choose"}, {"control", "dbgFoto"}, {"text", "Sim"}});
    EXPECT_EQ(s.current("cdsFotoPedWeb")["IDFOTOPRINC"], "S");
    EXPECT_EQ(s.driver.inspect("dbgFoto")["text"], "Sim");
    // Leaving the cell shows that the choice is in the field itself and not only in the open
    // editor.
    s.cell("dbgFoto", row, "DSLINKFOTO");
    EXPECT_EQ(s.driver.dataset("cdsFotoPedWeb", true)["display_current"]["IDFOTOPRINC"], "Sim");

    s.driver.log();
    s.click("sbtConfirmar");
    EXPECT_EQ(sentRow(s.driver.log())["new"]["IDFOTOPRINC"], "S");

    // A saved row: the list's other item, and an item it does not offer.
    s.cell("dbgFoto", 0, "IDFOTOPRINC");
    s.driver.ok({{"op", "choose"}, {"control", "dbgFoto"}, {"text", "Não"}});
    EXPECT_EQ(s.current("cdsFotoPedWeb")["IDFOTOPRINC"], "N");
    // The default of true makes a reply without an "ok" field fail the check, so only an explicit
    // refusal passes. The second refusal is for a column that has no pick list.
    EXPECT_FALSE(s.driver.request({{"op", "choose"}, {"control", "dbgFoto"}, {"text", "Talvez"}})
                     .value("ok", true));
    s.cell("dbgFoto", 0, "DSLINKFOTO");
    EXPECT_FALSE(s.driver.request({{"op", "choose"}, {"control", "dbgFoto"}, {"text", "Sim"}})
                     .value("ok", true));
}

// The product has three photos, so two remain. No change may stay pending, or the deletion would
// be sent again with the next one.
TEST_F(PhotoListTest, DeletedPhotoIsSentWithoutReadingTheListAgain) {
    openPhotos(s, 1);
    s.cell("dbgFoto", 1, "DSLINKFOTO");
    s.driver.log();
    s.answer({{"op", "click"}, {"control", "sbtExcluir"}}, "Yes");
    json log = s.driver.log();
    EXPECT_EQ(ScreenSession::methods(log), ScreenSession::named({remote::SetFotoWeb}));
    EXPECT_EQ(sentRow(log)["op"], "delete");
    json ds = s.driver.dataset("cdsFotoPedWeb");
    EXPECT_EQ(ds["count"], 2);
    EXPECT_EQ(ds["change_count"], 0);
}

}  // namespace
