// The token file as an operator writes it, and the pause that slows down a
// client guessing tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "StoreFixture.h"
#include "server/Authentication.h"
#include "server/WrongTokenPause.h"

namespace pedweb::server::testing {
namespace {

using namespace std::chrono_literals;

// Both tokens have 32 characters, above the minimum of 16 that the short-token message mentions,
// so a case that rejects one does so for another reason.
constexpr const char* kA = "0123456789abcdef0123456789abcdef";
constexpr const char* kB = "fedcba9876543210fedcba9876543210";

std::filesystem::path writeTokens(const std::string& text) {
    const auto file = tempPath(".tokens");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is given to anyone.
    std::ofstream(file) << text;
    // Replacing the mode leaves read and write for the owner alone, whatever the process's umask
    // had granted.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    return file;
}

// An accepted token without a name gives an empty string, which differs from no value at all: ""
// still means that kA is let in.
struct LinesCase {
    const char* name;
    std::string text;
    std::optional<std::string> nameOfA;  // nothing: kA is not accepted
    bool acceptsB;
};

class TokenFileLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TokenFileLines, AreReadAsTokenNameAndComment) {
    const auto file = writeTokens(GetParam().text);
    const TokenSet set = TokenSet::fromFile(file);
    EXPECT_EQ(set.nameOf(kA), GetParam().nameOfA);
    EXPECT_EQ(set.accepts(kB), GetParam().acceptsB);
    std::filesystem::remove(file);
}

// The second token often shows that reading goes on after an odd line. Tab and space both separate
// a name, a carriage return before the line feed is not part of the token, and "#x" joined to kA
// makes a different token, so kA itself is not accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFileLines,
    ::testing::Values(
        LinesCase{"Bare", std::string(kA) + "\n", "", false},
        LinesCase{"Named", std::string(kA) + " mesa-1\n" + kB + "\tcaixa.2\n", "mesa-1", true},
        // A comment after the token never becomes part of it.
        LinesCase{"CommentAfterToken", std::string(kA) + " # mesa do caixa\n", "", false},
        LinesCase{"CommentAfterName", std::string(kA) + " mesa-1 # desde março\n", "mesa-1", false},
        LinesCase{"CommentLinesAndBlanks",
                  "# fichas\n\n   # " + std::string(kA) + "\n" + kB + "\r\n", std::nullopt, true},
        LinesCase{"HashInsideAToken", std::string(kA) + "#x\n" + kB + "\n", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a file that must be refused and the part of the message that tells which rule refused it.
struct BadLineCase {
    const char* name;
    std::string text;
    const char* says;
};

class TokenFileBadLines : public ::testing::TestWithParam<BadLineCase> {};

// Refused with the line's number, never quoting what it holds.
TEST_P(TokenFileBadLines, AreRefusedWithoutQuotingTheLine) {
    const auto file = writeTokens(GetParam().text);
    try {
        TokenSet::fromFile(file);
        // Records the failure without leaving the test, so the file is still removed below.
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(GetParam().says), std::string::npos) << what;
        // These two texts stand in the bad files as a short token, a good token on another line
        // and a token inside a comment; none may leak into the message.
        EXPECT_EQ(what.find("curto-demais"), std::string::npos) << what;
        EXPECT_EQ(what.find(kB), std::string::npos) << what;
    }
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFileBadLines,
    ::testing::Values(
        BadLineCase{"ShortToken", std::string(kB) + "\ncurto-demais\n", "linha 2: o token tem menos de 16"},
        BadLineCase{"ThreeWords", std::string(kA) + " mesa 1\n", "linha 1: espera"},
        BadLineCase{"NameWithOddCharacters", std::string(kA) + " mesa=\"1\"\n", "linha 1: o nome"},
        BadLineCase{"OnlyComments", "# " + std::string(kB) + "\n", "não tem nenhum token"}),
    [](const auto& info) { return std::string(info.param.name); });

// The time is passed in with each failure, so minutes go by without any sleeping. The pause
// doubles from 250 ms once the free failures are used up.
TEST(WrongTokenPause, GrowsAfterTheFreeOnesUpToItsBoundAndIsForgotten) {
    WrongTokenPause pause;
    const auto start = WrongTokenPause::Clock::now();
    auto at = start;
    for (unsigned i = 0; i < WrongTokenPause::kFree; ++i) EXPECT_EQ(pause.failed("10.0.0.1", at), 0ms);
    EXPECT_EQ(pause.failed("10.0.0.1", at), 250ms);
    EXPECT_EQ(pause.failed("10.0.0.1", at), 500ms);
    EXPECT_EQ(pause.failed("10.0.0.1", at), 1000ms);
    // Another address has its own count.
    EXPECT_EQ(pause.failed("10.0.0.2", at), 0ms);
    // The comma makes each turn advance the clock by one second before it reports the failure.
    // Forty turns are far more than the doubling needs to reach its bound.
    for (int i = 0; i < 40; ++i) at += 1s, pause.failed("10.0.0.1", at);
    EXPECT_EQ(pause.failed("10.0.0.1", at), WrongTokenPause::kLongestPause);
    // A quiet minute later it starts again from nothing.
    at += WrongTokenPause::kForgetAfter + 1s;
    // The quiet time runs from the previous failure, which was reported at the old value of the
    // clock.
    EXPECT_EQ(pause.failed("10.0.0.1", at), 0ms);
}

// Goes 100 addresses past the limit, each failing one millisecond after the one before, so the
// last address added is also the most recent.
TEST(WrongTokenPause, KeepsABoundedNumberOfAddresses) {
    WrongTokenPause pause;
    const auto now = WrongTokenPause::Clock::now();
    for (std::size_t i = 0; i < WrongTokenPause::kMaxAddresses + 100; ++i)
        pause.failed("10.1." + std::to_string(i), now + std::chrono::milliseconds(i));
    // The most recent one is still known: its seventh failure is paused.
    const std::string last = "10.1." + std::to_string(WrongTokenPause::kMaxAddresses + 99);
    // Starts at 1 because the first loop already reported one failure for this address. If that
    // one had been dropped, the call below would be the last free one and return 0 ms.
    for (unsigned i = 1; i < WrongTokenPause::kFree; ++i) pause.failed(last, now + 10s);
    EXPECT_GT(pause.failed(last, now + 10s), 0ms);
}

}  // namespace
}  // namespace pedweb::server::testing
