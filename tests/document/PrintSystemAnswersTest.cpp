// The print system's answers kept for a short while: asked once within
// their life, asked again after it and the new answer used, questions kept
// apart; and the printer settings and new drawings asking through them.

#include "document/PrintSystemAnswers.h"
#include "document/PrinterSettings.h"
#include "document/SolvaneDoc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A source whose answer for each key the test sets, counting the questions.
struct FakeSource {
    std::map<std::string, int> answers;
    std::map<std::string, int> asked;
    Clock::time_point now{};
};

TEST(TimedAnswers, KeptForTheirLifeThenAskedAgain)
{
    struct Step {
        int atMs;               // time since the start
        const char* key;
        int answerNow;          // what the source would say now
        int expected;           // what the cache gives
        int askedSoFar;         // questions the source met for that key
    };
    const Step steps[] = {
        {0, "a", 1, 1, 1},        // first question: asked
        {1, "a", 2, 1, 1},        // the answer changed, but the kept one is young
        {1999, "a", 2, 1, 1},     // still within the life
        {2000, "a", 2, 2, 2},     // the life is over: asked, the new answer used
        {2500, "b", 7, 7, 1},     // another key is its own question
        {2600, "a", 3, 2, 2},     // the answer asked at 2000 is still kept
        {3999, "b", 8, 7, 1},
        {4000, "a", 4, 4, 3},
        {4500, "b", 9, 9, 2},
        {4400, "b", 10, 10, 3},   // a clock gone back never keeps an answer from the future
    };
    FakeSource source;
    TimedAnswers<std::string, int> kept(
        milliseconds(2000),
        [&](const std::string& key) {
            ++source.asked[key];
            return source.answers[key];
        },
        [&] { return source.now; });
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.atMs) + " ms, key " + step.key);
        source.now = Clock::time_point{} + milliseconds(step.atMs);
        source.answers[step.key] = step.answerNow;
        EXPECT_EQ(kept.Get(step.key), step.expected);
        EXPECT_EQ(source.asked[step.key], step.askedSoFar);
    }
}

TEST(TimedAnswers, ManyKeysKeepTheKeptFewAndStillAnswerRight)
{
    int asked = 0;
    TimedAnswers<int, int> kept(
        std::chrono::hours(1),
        [&](const int& key) {
            ++asked;
            return key * 3;
        },
        [] { return Clock::time_point{}; });
    for (int round = 0; round < 2; ++round) {
        for (int key = 0; key < 1000; ++key)
            ASSERT_EQ(kept.Get(key), key * 3);
    }
    // Never more than the few kept: the second round asked again.
    EXPECT_EQ(asked, 2000);
    EXPECT_EQ(kept.Get(999), 2997);
    EXPECT_EQ(asked, 2000);
}

// The printer settings and new drawings ask through the kept answers.
class PrintSystemQuestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrintSystemAnswers::UseSource(
            [this](const PrintSystemAnswers::Question& question) {
                ++(question.isDefault ? defaultAsked : namedAsked[question.name.toStdString()]);
                return QPrinterInfo();
            },
            [this] { return now; });
    }
    void TearDown() override { PrintSystemAnswers::UsePrintSystem(); }

    void Advance(Clock::duration by) { now += by; }

    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
    int defaultAsked = 0;
    std::map<std::string, int> namedAsked;
};

TEST_F(PrintSystemQuestions, NewDrawingsAskForTheDefaultPrinterOnceAWhile)
{
    for (int i = 0; i < 3; ++i) {
        CSolvaneDoc doc;
        doc.SetPageSizeFromPrinter(1);
        ASSERT_TRUE(doc.OnNewDocument(nullptr));
        // No printer: the placeholder's page.
        EXPECT_EQ(doc.PrinterSettings().GetDeviceName(), "dummy");
        Advance(milliseconds(500));
    }
    EXPECT_EQ(defaultAsked, 1);
    EXPECT_EQ(namedAsked["dummy"], 1);
    Advance(PrintSystemAnswers::kLife);
    CSolvaneDoc later;
    later.SetPageSizeFromPrinter(1);
    ASSERT_TRUE(later.OnNewDocument(nullptr));
    EXPECT_EQ(defaultAsked, 2);
    EXPECT_EQ(namedAsked["dummy"], 2);
}

TEST_F(PrintSystemQuestions, APrinterByNameIsItsOwnQuestion)
{
    CPrinterSettings settings;
    settings.InitPlaceholder();
    EXPECT_TRUE(settings.FindPrinter().isNull());
    EXPECT_TRUE(settings.FindPrinter().isNull());
    EXPECT_EQ(namedAsked["dummy"], 1);
    EXPECT_EQ(defaultAsked, 0);
    EXPECT_FALSE(settings.InitFromDefaultPrinter());
    EXPECT_EQ(defaultAsked, 1);
    EXPECT_EQ(namedAsked["dummy"], 1);
    // Settings without a printer name ask nothing.
    EXPECT_TRUE(CPrinterSettings().FindPrinter().isNull());
    EXPECT_EQ(namedAsked.size(), 1u);
}

} // namespace
