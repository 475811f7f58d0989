// A read of a pipe whose writer never writes ends when asked to (the tool's
// Ctrl-C handler asks), and the reader sees a failure, not the pipe's end.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/file.h"

namespace morvanta {
namespace {

struct PipeRead {
    HANDLE pipe;
    char buffer[16];
    uint32_t done = 99;
    bool ok = true;
};

DWORD WINAPI read_pipe(void *argument) {
    auto *read = static_cast<PipeRead *>(argument);
    read->ok = native_file_ops().read_up_to(read->pipe, read->buffer, sizeof read->buffer, &read->done);
    return 0;
}

TEST(WaitingReadTest, AReadOfASilentPipeEndsWhenAsked) {
    HANDLE reading = nullptr, writing = nullptr;
    ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
    PipeRead read{reading};
    HANDLE thread = CreateThread(nullptr, 0, read_pipe, &read, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The reader may not be waiting yet when asked: ask again until it ends,
    // for at most ten seconds.
    DWORD waited = WAIT_TIMEOUT;
    for (int tries = 0; tries < 200 && waited == WAIT_TIMEOUT; ++tries) {
        end_waiting_read();
        waited = WaitForSingleObject(thread, 50);
    }
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the read still waits";
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.done, 0u);
    CloseHandle(thread);
    CloseHandle(writing);
    CloseHandle(reading);
}

TEST(WaitingReadTest, NothingToEndWhenNoReadWaits) {
    end_waiting_read();  // no reader: nothing happens, and a later read is whole
    HANDLE reading = nullptr, writing = nullptr;
    ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
    DWORD wrote = 0;
    ASSERT_TRUE(WriteFile(writing, "abc", 3, &wrote, nullptr));
    CloseHandle(writing);
    char buffer[8];
    uint32_t done = 0;
    EXPECT_TRUE(native_file_ops().read_up_to(reading, buffer, sizeof buffer, &done));
    EXPECT_EQ(done, 3u);
    CloseHandle(reading);
}

}  // namespace
}  // namespace morvanta
