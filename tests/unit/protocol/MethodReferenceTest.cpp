// docs/methods.md is the page written from the protocol's declarations: a
// method added or changed without the page refreshed fails here, with the
// fresh page written beside the build to copy over.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MethodReference.h"
#include "protocol/Methods.h"

namespace pedweb::protocol {
namespace {

std::string readWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MethodReference, PageInDocsIsTheOneTheDeclarationsWrite) {
    const std::string fresh = methodReference();
    std::ofstream(PEDWEB_METHOD_REFERENCE_FRESH, std::ios::binary) << fresh;
    EXPECT_EQ(readWhole(PEDWEB_METHOD_REFERENCE), fresh)
        << "docs/methods.md is stale: cp " PEDWEB_METHOD_REFERENCE_FRESH " " PEDWEB_METHOD_REFERENCE;
}

TEST(MethodReference, NamesEveryMethodWithItsArgumentsAndReplyColumns) {
    const std::string page = methodReference();
    for (const Method* method : kMethods) {
        EXPECT_NE(page.find("## " + std::string(method->name) + "\n"), std::string::npos)
            << method->name;
        for (const Argument& argument : method->arguments)
            EXPECT_NE(page.find("`" + std::string(argument.name) + "` ("), std::string::npos)
                << method->name << " " << argument.name;
    }
    EXPECT_NE(page.find("- `CDSENHACLIE text(200)`"), std::string::npos);
    EXPECT_NE(page.find("- `DTPEDIDO datetime`"), std::string::npos);
    EXPECT_NE(page.find("- `VRTAXAADMI float`"), std::string::npos);
}

}  // namespace
}  // namespace pedweb::protocol
