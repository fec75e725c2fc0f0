// Opening PED14000 from the host: what is left behind when it cannot open.
#include <gtest/gtest.h>

#include "data/Errors.h"
#include "host/Application.h"
#include "screens/Cli_ped14000.h"
#include "FakeFrontEnd.h"

using namespace pedweb;

namespace {

TEST(Ped14000Opening, FailedCreationGivesTheCursorBack) {
    test::FakeFrontEnd frontEnd;
    host::Application app{frontEnd};  // no transport: the screen cannot connect
    Cli_ped14000::initialization();
    EXPECT_THROW(Cli_ped14000::CriaWebService(), UserError);
    EXPECT_EQ(frontEnd.cursor, host::Cursor::Default);
    EXPECT_FALSE(Cli_ped14000::boIdCriado);
    EXPECT_TRUE(app.screens().empty());
    Cli_ped14000::finalization();
}

}  // namespace
