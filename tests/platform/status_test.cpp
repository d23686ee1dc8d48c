// The statuses the platform reports for operating-system failures, and the texts a failure
// box shows for them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/shader_compiler.h"
#include "platform/status.h"
#include "services/failure_report.h"

namespace {
Status StatusOfErrno(int error) {
    errno = error;
    return StatusFromError(LastPlatformError());
}

// Each error number means Windows' code of the same meaning, with its text;
// one without such a code is an unspecified failure, never a code that means something else.
TEST(PlatformStatus, ErrorNumbersBecomeTheCodesOfTheSameMeaning) {
    struct Case {
        int error;
        uint32_t status;
        const wchar_t* text;
    };
    const Case cases[] = {
        {ENOENT, 0x80070002u, L"The system cannot find the file specified."},
        {ENOTDIR, 0x80070003u, L"The system cannot find the path specified."},
        {EISDIR, 0x80070005u, L"Access is denied."},
        {EACCES, 0x80070005u, L"Access is denied."},
        {EPERM, 0x80070005u, L"Access is denied."},
        {ENOMEM, 0x8007000Eu,
         L"Not enough memory resources are available to complete this operation."},
        {EMFILE, 0x80070004u, L"The system cannot open the file."},
        {EIO, 0x8007045Du, L"The request could not be performed because of an I/O device error."},
        {ENAMETOOLONG, 0x800700CEu, L"The filename or extension is too long."},
        {EINVAL, 0x80070057u, L"The parameter is incorrect."},
        {EPIPE, 0x800700E8u, L"The pipe is being closed."},
        {EDOM, 0x80004005u, L"Unspecified error"},
        {EHOSTDOWN, 0x80004005u, L"Unspecified error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const Status status = StatusOfErrno(c.error);
        EXPECT_EQ(static_cast<uint32_t>(status), c.status);
        EXPECT_EQ(StatusText(status), c.text);
    }
    EXPECT_EQ(StatusOfErrno(0), 0) << "no error number names no failure";
}

// Every error the platform's own operations meet has a text of its own.
TEST(PlatformStatus, EveryMappedErrorHasAText) {
    const int errors[] = {ENOENT, ENOTDIR, EISDIR, EACCES, EPERM,   ENOMEM, EMFILE,
                          ENFILE, EIO,     EBADF,  EINVAL, ENOBUFS, ENODEV, ENXIO,
                          EPIPE,  ENOSPC,  EROFS,  ELOOP,  EEXIST,  EBUSY,  ENAMETOOLONG};
    for (int error : errors) {
        const Status status = StatusOfErrno(error);
        EXPECT_LT(status, 0) << std::strerror(error);
        EXPECT_EQ(StatusText(status).rfind(L"Unknown error", 0), std::wstring::npos)
            << std::strerror(error);
    }
}

// A shader path that is a folder is refused as Windows refuses it.
TEST(PlatformStatus, AShaderPathThatIsAFolderIsAccessDenied) {
    char pattern[] = "/tmp/velmora-status-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    CompiledShader* code = nullptr;
    const std::wstring path(folder.begin(), folder.end());
    const Status status = CompileShaderFromFile(path.c_str(), "main", "vs_4_0", &code);
    EXPECT_EQ(static_cast<uint32_t>(status), 0x80070005u);
    EXPECT_EQ(StatusText(status), L"Access is denied.");
    EXPECT_EQ(code, nullptr);
    const Status missing =
        CompileShaderFromFile((path + L"/missing.hlsl").c_str(), "main", "vs_4_0", &code);
    EXPECT_EQ(static_cast<uint32_t>(missing), 0x80070002u);
    std::filesystem::remove_all(folder);
}
} // namespace
