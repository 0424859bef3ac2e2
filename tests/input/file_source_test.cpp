// What the input layer refuses, and how fast: nothing that is not a regular file is read
// by path, and nothing blocks.
#include "input/file_source.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "input/memory_source.h"
#include "tests/support/read_all.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, named after the process and the test, so that tests
// running at the same time do not touch each other's files.
class FileSourceTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("quorvel-input-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an interrupted run with the same process number left behind; a directory
        // that does not exist is no error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before its path is handed out.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

  private:
    fs::path dir_;
};

// Tiny reads: every block boundary is crossed.
std::string ReadAll(input::Source& source) { return test_support::ReadAll(source, 3); }

TEST_F(FileSourceTest, ReadsARegularFileWithItsIdentity) {
    const std::string path = Write("a.dna", "ORIGIN\n 1 acgt\n");
    input::Opened opened = input::OpenFile(path);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.source->Seekable());
    EXPECT_EQ(opened.source->Name(), path);
    // 7 bytes for "ORIGIN" with its newline and 8 for the second line.
    EXPECT_EQ(opened.source->Identity().size, 15);
    EXPECT_EQ(opened.source->Identity(), input::IdentityOf(path));
    EXPECT_EQ(ReadAll(*opened.source), "ORIGIN\n 1 acgt\n");
    char two[2];
    // ReadAt does not depend on the position of Read, which has just reached the end. Offset 7 is
    // the space that opens the second line, so offset 8 gives "1 ".
    EXPECT_EQ(opened.source->ReadAt(two, 2, 8), 2);
    EXPECT_EQ(std::string(two, 2), "1 ");
}

// Reads whose room lies a few bytes past the file offset, modulo a page, go through a buffer
// of their own: they must still give exactly the file's bytes, up to its end.
TEST_F(FileSourceTest, ReadsAtEveryPlacementOfTheRoomGiveTheFilesBytes) {
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 3);
    input::Opened opened = input::OpenFile(Write("big", bytes));
    ASSERT_TRUE(opened) << opened.error;
    std::vector<char> room(bytes.size() + 8192);
    // Room 4096-aligned, so that `shift` sets the distance from the file's page offset.
    char* const aligned = room.data() + (4096 - reinterpret_cast<uintptr_t>(room.data()) % 4096);
    // A page start, the last byte of the first page, and a place inside a later page (70001 is 369
    // past a multiple of 4096).
    for (const int64_t offset : {int64_t{0}, int64_t{4095}, int64_t{70001}}) {
        for (const size_t shift : {0, 1, 16, 32, 33, 64, 4095}) {
            // Puts the room `shift` bytes past the file offset, modulo a page. For offset 70001
            // and shift 16 that is 385, against 369 for the offset itself; for 4095 and shift 1
            // the sum wraps to 0.
            char* const at = aligned + (shift + static_cast<size_t>(offset)) % 4096;
            // From offset 70001 this asks for 230009 bytes where 229999 remain, so the read has to
            // come back short by exactly ten.
            const size_t wanted = bytes.size() - static_cast<size_t>(offset) + 10;  // Past the end.
            const std::ptrdiff_t got = opened.source->ReadAt(at, wanted, offset);
            // An assertion that stops the test, because a negative count would turn into a huge
            // length in the comparison below.
            ASSERT_EQ(got, static_cast<std::ptrdiff_t>(bytes.size()) - offset)
                << "offset " << offset << ", shift " << shift;
            EXPECT_EQ(std::string(at, static_cast<size_t>(got)), bytes.substr(offset))
                << "offset " << offset << ", shift " << shift;
        }
    }
}

TEST_F(FileSourceTest, RefusesADirectory) {
    const input::Opened opened = input::OpenFile(Path(""));
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, "Is a directory");
}

// Opening a FIFO for reading normally waits until a writer appears, and here none ever does. An
// open that waited would hang the test, not merely exceed the time limit.
TEST_F(FileSourceTest, RefusesAFifoWithNoWriterAtOnce) {
    const std::string path = Path("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const auto begin = std::chrono::steady_clock::now();
    const input::Opened opened = input::OpenFile(path);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, "is a FIFO (named pipe), not a regular file");
}

TEST_F(FileSourceTest, RefusesASocketAndADevice) {
    const std::string path = Path("socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The socket address holds its path in a short fixed array. Strictly less leaves room for the
    // final zero, which comes from the zeroed struct, since copy() writes none.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system itself refuses to open a socket by path, so the reason is the system's text and
    // not a phrase of the input layer's, as it is for devices.
    EXPECT_EQ(input::OpenFile(path).error, "No such device or address");
    ::close(fd);
    // Read as files, /dev/zero would never end and /dev/null would look like an empty input.
    EXPECT_EQ(input::OpenFile("/dev/zero").error, "is a device, not a regular file");
    EXPECT_EQ(input::OpenFile("/dev/null").error, "is a device, not a regular file");
}

TEST_F(FileSourceTest, GivesTheSystemsReasonForAnUnreadableOrVanishedFile) {
    EXPECT_EQ(input::OpenFile(Path("gone.dna")).error, "No such file or directory");
    const std::string path = Write("locked.dna", "acgt");
    ::chmod(path.c_str(), 0);
    // Root may read a file whatever its mode, so the refusal is checked for other users only.
    if (::geteuid() != 0) {
        EXPECT_EQ(input::OpenFile(path).error, "Permission denied");
    }
    // Removed after it was opened: what was opened stays readable to its end.
    const std::string vanishing = Write("vanishing.dna", "acgt");
    // The order matters: an open file keeps its data after its name is removed, while IdentityOf
    // goes by the path and reports size -1 once the name is gone.
    input::Opened opened = input::OpenFile(vanishing);
    ASSERT_TRUE(opened);
    fs::remove(vanishing);
    EXPECT_EQ(ReadAll(*opened.source), "acgt");
    EXPECT_EQ(input::IdentityOf(vanishing).size, -1);
}

TEST(MemorySource, ReadsItsBytesInOrderAndAtAnyOffset) {
    const auto source = input::MemorySource("fixture", "ORIGIN\n");
    EXPECT_TRUE(source->Seekable());
    EXPECT_EQ(source->Identity().size, 7);
    EXPECT_EQ(ReadAll(*source), "ORIGIN\n");
    char byte;
    EXPECT_EQ(source->ReadAt(&byte, 1, 6), 1);
    EXPECT_EQ(byte, '\n');
    // Offset 7 is just past the last byte, and reading there is the end of the input, not an
    // error.
    EXPECT_EQ(source->ReadAt(&byte, 1, 7), 0);
}

}  // namespace
