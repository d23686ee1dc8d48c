// The debug console writing into a pipe that nobody reads ("velmora | sleep 100"): no write
// waits for the pipe; what it cannot take is dropped, and once the pipe is read a note in the
// Linux build's words says how many lines went.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <windows.h>

#include "platform/console.h"

namespace {
constexpr int Lines = 2000; // far more than the pipe and the console's queue hold
constexpr wchar_t Line[] = L"a line nobody reads\n";

DWORD WINAPI WriteLines(void*) {
    for (int i = 0; i < Lines; ++i) {
        if (WriteConsoleText(Line) != StatusOk) {
            return 1;
        }
    }
    return 0;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}
} // namespace

TEST(ConsolePipe, AFullPipeDropsLinesAndSaysHowManyOnceItIsRead) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_NE(CreatePipe(&reader, &writer, nullptr, 4096), 0);
    SetStdHandle(STD_OUTPUT_HANDLE, writer);
    ASSERT_TRUE(OpenConsole());
    // On a thread of its own: a write that waits for the pipe holds that thread, not the test.
    const HANDLE thread = CreateThread(nullptr, 0, WriteLines, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0)
        << "a write waited for the full pipe";
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 0u) << "a write failed";

    // The pipe is read from here on. Numbered marks follow, one each time the pipe is empty,
    // until one comes through: those before it were dropped while the queue was still full.
    std::string text;
    int marks = 0;
    size_t through = std::string::npos;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (through == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        DWORD available = 0;
        PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr);
        if (available > 0) {
            char chunk[4096];
            DWORD read = 0;
            if (ReadFile(reader, chunk, sizeof chunk, &read, nullptr) != 0) {
                text.append(chunk, read);
            }
            through = text.find("mark ");
            continue;
        }
        ++marks;
        WriteConsoleText((L"mark " + std::to_wstring(marks) + L"\n").c_str());
        Sleep(5);
    }
    ASSERT_NE(through, std::string::npos) << "no mark came through";
    const size_t numberEnd = text.find('\n', through);
    ASSERT_NE(numberEnd, std::string::npos);
    const int mark = std::stoi(text.substr(through + 5, numberEnd - through - 5));
    const std::string before = text.substr(0, through);

    // Every line written before the mark came through or is counted in a note.
    const std::regex note(R"(\n\[([0-9]+) console lines dropped: the output was full\]\n)");
    unsigned long long dropped = 0;
    size_t notes = 0;
    for (auto it = std::sregex_iterator(before.begin(), before.end(), note);
         it != std::sregex_iterator(); ++it) {
        dropped += std::stoull((*it)[1].str());
        ++notes;
    }
    EXPECT_GE(notes, 1u) << before;
    EXPECT_TRUE(before.ends_with(" console lines dropped: the output was full]\n")) << before;
    EXPECT_EQ(Count(before, "a line nobody reads\n") + dropped,
              static_cast<unsigned long long>(Lines + mark - 1));

    // The queue only empties from here on: later text follows without another note.
    WriteConsoleText(L"the next line\n");
    while (text.find("the next line\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        DWORD available = 0;
        PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr);
        char chunk[4096];
        DWORD read = 0;
        if (available > 0 && ReadFile(reader, chunk, sizeof chunk, &read, nullptr) != 0) {
            text.append(chunk, read);
        } else {
            Sleep(5);
        }
    }
    const std::string after = text.substr(numberEnd + 1);
    EXPECT_TRUE(std::regex_match(after, std::regex("(mark [0-9]+\n)*the next line\n"))) << after;
    CloseHandle(reader);
}
