// The real console service: wide text arrives on standard output as UTF-8, exactly as given.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/console.h"

namespace {
// Points standard output at a file of its own while a test runs, and reads back what came.
class ConsoleTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        ASSERT_GE(saved, 0);
        path = ::testing::TempDir() + "console_text_XXXXXX";
        const int file = mkstemp(path.data());
        ASSERT_GE(file, 0);
        ASSERT_EQ(dup2(file, STDOUT_FILENO), STDOUT_FILENO);
        close(file);
    }
    void TearDown() override {
        dup2(saved, STDOUT_FILENO);
        close(saved);
        unlink(path.c_str());
    }
    std::string Written() const {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                text.append(buffer, n);
            }
            std::fclose(file);
        }
        return text;
    }

    int saved = -1;
    std::string path;
};

TEST_F(ConsoleTextTest, WideTextArrivesAsUtf8WithNothingAdded) {
    ASSERT_TRUE(OpenConsole());
    EXPECT_EQ(WriteConsoleText(L"Loading shaders... "), 0);
    EXPECT_EQ(WriteConsoleText(L"done\n"), 0);
    EXPECT_EQ(WriteConsoleText(L"\r    \r12.000000 (X)"), 0);
    EXPECT_EQ(WriteConsoleText(L""), 0);
    EXPECT_EQ(WriteConsoleText(L"\u00e9\u20ac\U0001F600"), 0);
    EXPECT_EQ(Written(), "Loading shaders... done\n\r    \r12.000000 (X)"
                         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST_F(ConsoleTextTest, LongTextArrivesWhole) {
    // Longer than any buffer the service converts through, with characters of every UTF-8
    // length falling across its pieces.
    std::wstring text;
    std::string expected;
    for (int i = 0; i < 700; ++i) {
        text += L"a\u00e9\u20ac\U0001F600"[i % 4];
        expected += i % 4 == 0   ? "a"
                    : i % 4 == 1 ? "\xC3\xA9"
                    : i % 4 == 2 ? "\xE2\x82\xAC"
                                 : "\xF0\x9F\x98\x80";
    }
    ASSERT_TRUE(OpenConsole());
    EXPECT_EQ(WriteConsoleText(text.c_str()), 0);
    EXPECT_EQ(Written(), expected);
}

TEST_F(ConsoleTextTest, AFailedWriteReportsAFailureStatus) {
    ASSERT_TRUE(OpenConsole());
    // Standard output open for reading only: the write itself fails.
    const int readOnly = open(path.c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    ASSERT_EQ(dup2(readOnly, STDOUT_FILENO), STDOUT_FILENO);
    close(readOnly);
    EXPECT_LT(WriteConsoleText(L"lost"), 0);
    EXPECT_EQ(Written(), "");
}
} // namespace
