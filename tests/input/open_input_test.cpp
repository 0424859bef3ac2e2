// Opening inputs as the command line does: decompressed by magic, standard input by "-",
// and made seekable through an unlinked temporary copy that nobody ever sees.
#include "input/open_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "input/byte_stream.h"
#include "input/decompressor.h"
#include "input/memory_source.h"
#include "input/shared_opener.h"
#include "input/spool.h"
#include "tests/input/compressors.h"
#include "tests/support/read_all.h"

namespace {

namespace fs = std::filesystem;

const std::string kText = "LOCUS       X\nORIGIN\n        1 acgtacgtac gt\n//\n";

// A fresh folder for the test's files, and another as TMPDIR, so that what the spool leaves
// there (nothing, it must be) can be seen.
class OpenInputTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("quorvel-open-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        if (old != nullptr) old_tmpdir_ = old;
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        if (old_tmpdir_)
            ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream((dir_ / name), std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    bool TemporaryFolderIsEmpty() const { return fs::is_empty(dir_ / "tmp"); }
    std::string TemporaryFolder() const { return (dir_ / "tmp").string(); }

  private:
    fs::path dir_;
    std::optional<std::string> old_tmpdir_;
};

std::string ReadAll(input::Source& source) { return test_support::ReadAll(source, 5); }

std::string ReadAt(input::Source& source, std::int64_t offset, std::size_t n) {
    std::string bytes(n, '\0');
    const std::ptrdiff_t got = source.ReadAt(bytes.data(), n, offset);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// Puts a pipe on standard input, fed by a thread with `bytes`, for as long as it lives.
class PipedStandardInput {
  public:
    explicit PipedStandardInput(std::string bytes) : saved_(::dup(STDIN_FILENO)) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        writer_ = std::thread([fd = ends[1], bytes = std::move(bytes)] {
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (wrote <= 0) break;
                done += static_cast<std::size_t>(wrote);
            }
            ::close(fd);
        });
    }
    ~PipedStandardInput() {
        writer_.join();
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

  private:
    const int saved_;
    std::thread writer_;
};

TEST_F(OpenInputTest, DecompressesByMagicWhateverTheName) {
    const std::string path = Write("reads.dna", compressors::Zstd(kText));
    input::Opened opened = input::OpenInput(path);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.source->Name(), path);
    EXPECT_EQ(ReadAll(*opened.source), kText);
}

TEST_F(OpenInputTest, APlainFileIsTheFileItself) {
    const std::string path = Write("plain.fa.gz", kText);
    for (auto open : {input::OpenInput, input::OpenSeekable}) {
        input::Opened opened = open(path);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_TRUE(opened.source->Seekable());
        EXPECT_EQ(opened.source->Identity(), input::IdentityOf(path));
        EXPECT_EQ(ReadAll(*opened.source), kText);
    }
}

TEST_F(OpenInputTest, RefusalsAndFailuresKeepTheirReasons) {
    const std::string truncated = Write("cut.gz", compressors::Gzip(kText).substr(0, 20));
    EXPECT_EQ(input::OpenInput(TemporaryFolder()).error, "Is a directory");
    EXPECT_EQ(input::OpenSeekable(TemporaryFolder()).error, "Is a directory");
    EXPECT_EQ(input::OpenSeekable(truncated).error, "gzip: unexpected end of file");
    ::setenv("TMPDIR", "/nonexistent-quorvel-folder", 1);
    EXPECT_EQ(input::OpenSeekable(Write("a.xz", compressors::Xz(kText))).error,
              "cannot make a temporary file in /nonexistent-quorvel-folder: No such file or "
              "directory");
}

TEST_F(OpenInputTest, ACompressedFileIsSpooledIntoAnUnseenFile) {
    const std::string path = Write("a.bz2", compressors::Bzip2(kText));
    {
        input::Opened opened = input::OpenSeekable(path);
        ASSERT_TRUE(opened) << opened.error;
        input::Source& source = *opened.source;
        EXPECT_TRUE(source.Seekable());
        EXPECT_EQ(source.Name(), path);
        EXPECT_EQ(source.Identity().size, static_cast<std::int64_t>(kText.size()));
        EXPECT_EQ(source.CurrentIdentity(), source.Identity());
        EXPECT_EQ(ReadAt(source, 14, 6), "ORIGIN");
        EXPECT_EQ(ReadAll(source), kText);
        EXPECT_TRUE(TemporaryFolderIsEmpty());
    }
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST_F(OpenInputTest, StandardInputFromAPipeBecomesSeekable) {
    std::string big;
    while (big.size() < (std::size_t{3} << 20)) big += kText;
    for (const std::string& sent : {big, compressors::Gzip(big)}) {
        PipedStandardInput stdin_pipe(sent);
        input::Opened opened = input::OpenSeekable("-");
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.source->Name(), "-");
        EXPECT_TRUE(TemporaryFolderIsEmpty());

        // Read backwards from the end, as the walk does.
        ByteStream stream;
        ASSERT_TRUE(stream.Open(std::move(opened.source)));
        ASSERT_TRUE(stream.Seekable());
        EXPECT_EQ(stream.FindLast('/', 0, static_cast<std::int64_t>(big.size())),
                  static_cast<std::int64_t>(big.size()) - 2);
        stream.Seek(0);
        std::string front;
        for (int i = 0; i < 5; ++i) front += static_cast<char>(stream.Get());
        EXPECT_EQ(front, "LOCUS");
    }
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

// A source whose identity moves once it was read: a file rewritten while it was copied.
class ChangingSource final : public input::Source {
  public:
    ChangingSource() : Source("changing.gz") {}
    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        if (read_ || n == 0) return 0;
        read_ = true;
        buffer[0] = 'a';
        return 1;
    }
    input::FileIdentity Identity() const override { return {Name(), 1}; }
    input::FileIdentity CurrentIdentity() const override { return {Name(), read_ ? 2 : 1}; }

  private:
    bool read_ = false;
};

TEST_F(OpenInputTest, ACopyOfAnInputThatChangedIsRefused) {
    EXPECT_EQ(input::Spooled(std::make_unique<ChangingSource>()).error,
              "changed while it was being read");
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST(SharedOpener, ViewsReadOneSourceEachAtItsOwnPosition) {
    const input::Opener open = input::SharedOpener(input::MemorySource("-", kText));
    input::Opened first = open("-"), second = open("anything");
    ASSERT_TRUE(first && second);
    char buffer[6];
    ASSERT_EQ(first.source->Read(buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "LOCUS ");
    EXPECT_EQ(ReadAll(*second.source), kText);
    EXPECT_EQ(ReadAll(*first.source), kText.substr(6));
    EXPECT_EQ(second.source->Name(), "-");
    EXPECT_TRUE(second.source->Seekable());
    EXPECT_EQ(first.source->Identity(), second.source->Identity());
}

TEST(SharedOpener, RefusesWhatCannotBeReadAgain) {
    auto pipe = input::Decompressing(input::MemorySource("-", compressors::Gzip(kText)));
    const input::Opened opened = input::SharedOpener(std::move(pipe))("-");
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, "cannot be read again: it is not seekable");
}

}  // namespace
