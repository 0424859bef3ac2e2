// quorvel-cli against inputs and outputs that try to lose or corrupt something: a picture
// named like its own input, full disks, closed pipes, endless and blocking inputs, names that
// hold terminal controls. Each case runs the real program through a shell in a fresh folder
// and checks the exit code, the message, and that every file there keeps its bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSequence = "LOCUS x\nORIGIN\n        1 acgtacgtac gtttgcaaag\n//\n";

// `text` as one word of the shell, whatever bytes it holds.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file of `dir` (links not followed) with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().filename().string()] = Contents(entry.path());
    return files;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;  // Makes the case's files in `dir`.
    // Run by bash in `dir`, with $Q the program; its exit code is the case's.
    std::string script;
    int code;
    std::string message;  // The whole of standard error.
    std::string out;      // The start of standard output ("" for none at all).
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// Runs `command` on big.dna, made by `make` (by default a hole of 256 MiB), while the file
// grows a byte at a time; removes the file again.
std::string GrowWhileRunning(const std::string& command,
                             const std::string& make = "truncate -s 256M big.dna") {
    return make + "; \"$Q\" " + command +
           " big.dna & pid=$!\n"
           "while kill -0 $pid 2>/dev/null; do truncate -s +1 big.dna; sleep 0.005; done\n"
           "wait $pid; code=$?; rm big.dna; exit $code";
}

void WriteSequence(const fs::path& dir) { std::ofstream(dir / "e.dna") << kSequence; }

// The exit code of a case whose limit the machine does not allow: the case is skipped.
constexpr int kNoLimit = 77;

// Runs `command` of $Q with its address space limited to 150 MB.
std::string UnderMemoryLimit(const std::string& command) {
    return "prlimit --as=150000000 true 2>/dev/null || exit " + std::to_string(kNoLimit) +
           "\nprlimit --as=150000000 \"$Q\" " + command;
}

// Writes line.txt: `bytes` of sentences of a few words (and a rare
// "zebra") on one line, without a line feed.
void WriteLongLineOf(const fs::path& dir, std::size_t bytes) {
    static const char* const kWords[] = {"cat", "sat", "on", "the", "mat", "dog", "ran",
                                         "far", "away", "time", "flies", "like", "an", "arrow"};
    static const char kEnds[] = {'.', '!', '?'};
    std::string line;
    line.reserve(bytes + 100);
    std::uint64_t state = 1;
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % n;
    };
    for (std::uint64_t sentence = 0; line.size() < bytes; ++sentence) {
        if (!line.empty()) line += ' ';
        const std::size_t start = line.size();
        for (std::uint64_t i = 0, n = 3 + next(10); i < n; ++i) {
            if (i) line += ' ';
            line += sentence % 997 == 0 && i == 1 ? "zebra" : kWords[next(std::size(kWords))];
        }
        line[start] = static_cast<char>(line[start] - 'a' + 'A');
        line += kEnds[next(3)];
    }
    std::ofstream(dir / "line.txt", std::ios::binary) << line;
}

void WriteLongLine(const fs::path& dir) { WriteLongLineOf(dir, 100'000'000); }

// Runs `command` of $Q on line.txt, and again on the same text with every blank a line feed;
// prints "same" when both give the same standard output once `cut` leaves only its fields
// (all when empty), and the first run's peak resident memory when it passes 100 MB.
std::string SameAsWrapped(const std::string& command, const std::string& fields = "") {
    const std::string keep = fields.empty() ? "cat" : "cut -f" + fields;
    return "peak=$(python3 -c 'import resource, subprocess, sys\n"
           "subprocess.run(sys.argv[1:], stdout=open(\"line.raw\", \"w\"), check=True)\n"
           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' \"$Q\" " +
           command + " line.txt) || exit\n[ \"$peak\" -lt 100000 ] || echo \"peak $peak KB\"\n" +
           keep + " < line.raw > line.out; rm line.raw\ntr ' ' '\\n' < line.txt | \"$Q\" " +
           command + " - | " + keep + " | cmp - line.out && echo same; code=$?; rm line.out; exit $code";
}

class HostileInput : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "quorvel-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(HostileInput, EndsAtOnceWithItsMessageAndChangesNoFile) {
    const Case& c = GetParam();
    c.prepare(dir_);
    const std::map<std::string, std::string> before = Snapshot(dir_);
    const fs::path out = fs::path(testing::TempDir()) / (dir_.filename().string() + ".out");
    const fs::path err = fs::path(testing::TempDir()) / (dir_.filename().string() + ".err");
    const std::string program = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli";
    // The folder (mode 0700) serves as the runtime folder that pictures' Qt asks for, so that
    // standard error holds only the program's own messages.
    const std::string command = "cd " + ShellQuoted(dir_.string()) +
                                " && XDG_RUNTIME_DIR=\"$PWD\" Q=" + ShellQuoted(program) +
                                " timeout 20 bash -c " + ShellQuoted(c.script) + " >" +
                                ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
    const auto started = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string out_text = Contents(out), err_text = Contents(err);
    fs::remove(out);
    fs::remove(err);

    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoLimit) GTEST_SKIP() << "no limit on the address space here";
    EXPECT_EQ(WEXITSTATUS(status), c.code) << err_text;
    EXPECT_EQ(err_text, c.message);
    EXPECT_EQ(out_text.substr(0, c.out.empty() ? std::string::npos : c.out.size()), c.out);
    EXPECT_LT(took, std::chrono::seconds(10));
    // Nothing that was there changed; a failed run left nothing new either.
    const std::map<std::string, std::string> after = Snapshot(dir_);
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name << " vanished";
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
    }
    if (c.code != 0) {
        EXPECT_EQ(after.size(), before.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    testing::Values(
        Case{"output_is_the_input",
             [](const fs::path& dir) {
                 WriteSequence(dir);
                 fs::create_directory(dir / "sub");
             },
             R"("$Q" kmers ./e.dna -o sub/../e.dna)", 2,
             "quorvel-cli kmers: -o 'sub/../e.dna' is the input file './e.dna'\n"
             "Try 'quorvel-cli kmers --help'.\n",
             ""},
        Case{"merge_of_an_endless_pipe_of_nul_bytes", [](const fs::path&) {},
             R"(cat /dev/zero | "$Q" merge -)", 1,
             "quorvel-cli: -: line 1: a line of more than 1 MiB is not a row of a count "
             "table\n",
             ""},
        Case{"merge_of_counts_past_the_largest",
             [](const fs::path& dir) {
                 std::ofstream(dir / "big.tsv")
                     << "# file=a\twords=9223372036854775808\tdistinct=1\tskipped=0\t"
                        "entropy_bits=0\tk=2\tstep=1\tcanonical=false\tcomplete=true\n"
                        "a\tac\t9223372036854775808\t1\n";
             },
             R"("$Q" merge big.tsv big.tsv --format tsv)", 1,
             "quorvel-cli: big.tsv: line 1: the words of the tables add up to more than "
             "18446744073709551615\n",
             ""},
        Case{"picture_is_the_input",
             [](const fs::path& dir) { std::ofstream(dir / "e.svg") << kSequence; },
             R"("$Q" table e.svg --picture e.svg)", 2,
             "quorvel-cli table: --picture 'e.svg' is the input file 'e.svg'\n"
             "Try 'quorvel-cli table --help'.\n",
             ""},
        Case{"picture_is_the_input_by_another_path",
             [](const fs::path& dir) {
                 std::ofstream(dir / "e.svg") << kSequence;
                 fs::create_directory(dir / "sub");
             },
             R"("$Q" words ./e.svg --picture sub/../e.svg)", 2,
             "quorvel-cli words: --picture 'sub/../e.svg' is the input file './e.svg'\n"
             "Try 'quorvel-cli words --help'.\n",
             ""},
        Case{"picture_is_the_input_through_a_link",
             [](const fs::path& dir) {
                 std::ofstream(dir / "e.png") << kSequence;
                 fs::create_symlink("e.png", dir / "link.png");
             },
             R"("$Q" walk e.png --picture link.png)", 2,
             "quorvel-cli walk: --picture 'link.png' is the input file 'e.png'\n"
             "Try 'quorvel-cli walk --help'.\n",
             ""},
        Case{"picture_is_the_input_as_a_hard_link",
             [](const fs::path& dir) {
                 std::ofstream(dir / "e.pdf") << kSequence;
                 fs::create_hard_link(dir / "e.pdf", dir / "same.pdf");
             },
             R"("$Q" table same.pdf --picture e.pdf)", 2,
             "quorvel-cli table: --picture 'e.pdf' is the input file 'same.pdf'\n"
             "Try 'quorvel-cli table --help'.\n",
             ""},
        Case{"picture_is_standard_input",
             [](const fs::path& dir) { std::ofstream(dir / "e.svg") << kSequence; },
             R"("$Q" table - --picture e.svg < e.svg)", 2,
             "quorvel-cli table: --picture 'e.svg' is the input file '-'\n"
             "Try 'quorvel-cli table --help'.\n",
             ""},
        Case{"picture_to_a_full_disk",
             [](const fs::path& dir) {
                 WriteSequence(dir);
                 fs::create_symlink("/dev/full", dir / "full.png");
             },
             R"("$Q" table e.dna --picture full.png)", 1,
             "quorvel-cli: write error: full.png: No space left on device\n", ""},
        Case{"output_to_a_full_disk", WriteSequence, R"("$Q" table e.dna > /dev/full)", 1,
             "quorvel-cli: write error: No space left on device\n", ""},
        Case{"help_to_a_full_disk", WriteSequence, R"("$Q" --help > /dev/full)", 1,
             "quorvel-cli: write error: No space left on device\n", ""},
        Case{"output_to_a_closed_pipe", WriteSequence,
             // Far more than a pipe holds, so the program is still writing when head ends.
             R"("$Q" walk e.dna --format tsv $(for i in $(seq 40); do echo --zoom 1:20; done) \
                 | head -1; exit ${PIPESTATUS[0]})",
             0, "", "file\trecord\twalk\tpoint\tposition\tlevel\n"},
        // A reader that has read enough ends the run at the first write that finds the pipe
        // closed, not after 200,000 records nobody reads (about 2 s of processor time on one
        // thread, against half a second to the first write):
        // the processor time taken tells, whatever else the machine is doing.
        Case{"many_records_into_head",
             [](const fs::path& dir) {
                 std::ofstream out(dir / "many.fa");
                 for (int i = 0; i < 200000; ++i) out << ">r" << i << "\nacgtacgtaa\n";
             },
             R"(TIMEFORMAT=%U+%S; { time "$Q" table many.fa --threads 1 | head -1; } 2>cpu
                code=${PIPESTATUS[0]}; awk -F+ '{ print ($1 + $2 < 1.2 ? "quick" : "slow: " $0) }' cpu
                rm cpu; exit $code)",
             0, "", "r0 (index 1, 10 bases)\nquick\n"},
        // A file that grows all the time it is read: the program notices at the end of its
        // scan. The file is a large hole, so that the scan takes a while.
        Case{"table_of_a_growing_file", [](const fs::path&) {}, GrowWhileRunning("table"), 1,
             "quorvel-cli: big.dna: changed while it was being read\n", ""},
        Case{"walk_of_a_growing_file", [](const fs::path&) {}, GrowWhileRunning("walk"), 1,
             "quorvel-cli: big.dna: changed while it was being read\n", ""},
        Case{"words_of_a_growing_file", [](const fs::path&) {},
             GrowWhileRunning("words", "truncate -s 512M big.dna"), 1,
             "quorvel-cli: big.dna: changed while it was being read\n", ""},
        Case{"vocab_of_a_growing_file", [](const fs::path&) {},
             GrowWhileRunning("vocab", "truncate -s 64M big.dna"), 1,
             "quorvel-cli: big.dna: changed while it was being read\n", ""},
        Case{"kmers_of_a_growing_file", [](const fs::path&) {},
             GrowWhileRunning("kmers", "yes acgtacgtacgtacgtacgtacgtacgt | head -c 64M > big.dna"),
             1, "quorvel-cli: big.dna: changed while it was being read\n", ""},
        // A failing run prints nothing on standard output: no header of a table that has no
        // rows, and no results before a picture that cannot be written.
        Case{"skew_header_of_a_failed_input", [](const fs::path&) {},
             R"("$Q" skew /dev/null --format tsv)", 1,
             "quorvel-cli: /dev/null: is a device, not a regular file\n", ""},
        Case{"dfa_header_of_a_failed_input", [](const fs::path&) {},
             R"("$Q" dfa /dev/null --format tsv)", 1,
             "quorvel-cli: /dev/null: is a device, not a regular file\n", ""},
        Case{"skew_picture_into_a_missing_folder", WriteSequence,
             R"("$Q" skew e.dna --picture missing/s.png)", 1,
             "quorvel-cli: cannot write picture missing/s.png: No such file or directory\n", ""},
        Case{"dfa_picture_into_a_missing_folder",
             [](const fs::path& dir) {
                 std::ofstream(dir / "long.fa") << ">r\n" << std::string(400, 'a') << "c\n";
             },
             R"("$Q" dfa long.fa --picture missing/d.png)", 1,
             "quorvel-cli: cannot write picture missing/d.png: No such file or directory\n", ""},
        Case{"endless_device", [](const fs::path&) {}, R"("$Q" table /dev/zero)", 1,
             "quorvel-cli: /dev/zero: is a device, not a regular file\n", ""},
        // A pipe given by name is read as a stream, as "-" is: a named FIFO and the pipe of
        // a process substitution give the file's result.
        Case{"fifo_by_name",
             [](const fs::path& dir) {
                 WriteSequence(dir);
                 ::mkfifo((dir / "fifo").c_str(), 0600);
             },
             R"(cat e.dna > fifo & "$Q" table fifo --format tsv | cut -f 2-)", 0, "",
             "record\trank\tword\tcount\nx\t1\tcaa\t1\n"},
        Case{
            "process_substitution", WriteSequence,
            R"(for c in kmers skew walk words vocab; do "$Q" $c <(cat e.dna) >/dev/null || exit; done
                "$Q" table <(gzip -c e.dna) --format tsv | cut -f 2-)",
            0, "", "record\trank\tword\tcount\nx\t1\tcaa\t1\n"},
        Case{"standard_input_pipe_read_to_its_end", WriteSequence,
             R"(cat e.dna | "$Q" table - --format tsv)", 0, "",
             "file\trecord\trank\tword\tcount\n-\tx\t1\tcaa\t1\n"},
        Case{"name_with_terminal_controls", [](const fs::path&) {},
             "\"$Q\" table $'\\e]0;owned\\a\\e[2J\\rx\\ny\\xff.dna'", 1,
             "quorvel-cli: \\e]0;owned\\x07\\e[2J\\rx\\ny\\xFF.dna: No such file or "
             "directory\n",
             ""},
        // Names that hold controls reach standard output escaped as messages escape them; in
        // TSV a line feed in a file name is written \n, so the table reads back whole.
        Case{"record_names_with_terminal_controls_in_text",
             [](const fs::path& dir) {
                 std::ofstream(dir / "ctl.gb")
                     << "LOCUS       \x1b]0;owned\a\x1b[2J 4 bp\nORIGIN\n        1 acgt\n//\n"
                        "LOCUS       y 4 bp\nORIGIN\n        1 ttgt\n//\n";
             },
             R"(for c in "table ctl.gb" "walk ctl.gb" "kmers ctl.gb --per-record -k 2" \
                        "skew ctl.gb"; do
                  "$Q" $c 2>/dev/null | grep -c $'[\x01-\x08\x0b-\x1f]'
                done; exit 0)",
             0, "", "0\n0\n0\n0\n"},
        Case{"file_name_with_a_line_feed_merges_back",
             [](const fs::path& dir) { std::ofstream(dir / "a\nb.fa") << ">r\nacgt\n"; },
             R"("$Q" kmers $'a\nb.fa' -k 2 --all --format tsv > t.tsv &&
                "$Q" merge t.tsv --all --format tsv | sed -n 3p)",
             0, "", "merged\tac\t1\t0.3333333333333333\n"},
        // Running out of memory ends the run with the file's name and exit 1; nothing
        // reaches standard output.
        Case{"kmers_out_of_memory", WriteSequence,
             UnderMemoryLimit("kmers -k 12 --memory 400M --threads 1 e.dna"), 1,
             "quorvel-cli: e.dna: not enough memory (the address space is limited to 150000000 "
             "bytes)\n",
             ""},
        // A compressed file of other bytes is refused by its first bytes, before walk copies
        // any of it aside (the limit on a file's size would end a run that copied it).
        Case{"walk_of_a_compressed_bomb",
             [](const fs::path& dir) {
                 const std::string make =
                     "head -c 64000000 /dev/zero | gzip -c > " + ShellQuoted((dir / "z.gz").string());
                 ASSERT_EQ(std::system(make.c_str()), 0);
             },
             "ulimit -f 1000; \"$Q\" walk z.gz", 1,
             "quorvel-cli: z.gz: not a sequence file (GenBank, EMBL, FASTA, FASTQ or bare sequence "
             "expected)\n",
             ""},
        Case{"walk_copies_aside_into_its_tmp_dir",
             [](const fs::path& dir) {
                 WriteSequence(dir);
                 const std::string make = "gzip -c " + ShellQuoted((dir / "e.dna").string()) + " > " +
                                          ShellQuoted((dir / "e.gz").string());
                 ASSERT_EQ(std::system(make.c_str()), 0);
             },
             R"("$Q" walk e.gz --tmp-dir missing)", 1,
             "quorvel-cli: e.gz: cannot make a temporary file in missing: No such file "
             "or directory\n",
             ""},
        // A line without a line feed is read in pieces cut at boundaries, in bounded memory,
        // and counted as the same text wrapped on many lines.
        Case{"vocab_of_a_long_line", WriteLongLine,
             SameAsWrapped("vocab --threads 2 --format tsv --all"), 0, "", "same\n"},
        Case{"vocab_ngrams_of_a_long_line", WriteLongLine,
             SameAsWrapped("vocab --ngram 3 --threads 2 --format tsv --all"), 0, "", "same\n"},
        Case{"collocates_of_a_long_line", WriteLongLine,
             SameAsWrapped("collocates --node cat --threads 2 --format tsv --all"), 0, "",
             "same\n"},
        Case{"keyness_of_a_long_line",
             [](const fs::path& dir) {
                 WriteLongLine(dir);
                 std::ofstream(dir / "ref.txt") << "The cat sat on the mat.\nA dog ran far.\n";
             },
             SameAsWrapped("keyness --reference ref.txt --threads 2 --format tsv --all"), 0, "",
             "same\n"},
        // Past the file and line columns, which name the input and count its lines; on 30 MB,
        // as the concordance reads on one thread.
        Case{"concord_of_a_long_line", [](const fs::path& dir) { WriteLongLineOf(dir, 30'000'000); },
             SameAsWrapped("concord --node zebra --format tsv", "3-"), 0, "", "same\n"},
        // A word longer than any language has is refused, in a line or across one's end.
        Case{"vocab_of_a_word_of_3_MB_in_a_line_without_end",
             [](const fs::path& dir) {
                 std::ofstream(dir / "a.txt") << "a few words " << std::string(3'000'000, 'a');
             },
             R"("$Q" vocab a.txt)", 1, "quorvel-cli: a.txt: a word of more than 1 MiB\n", ""},
        Case{"ngrams_of_a_word_of_2_MB_in_a_line",
             [](const fs::path& dir) {
                 std::ofstream(dir / "a.txt") << "Words. " << std::string(2'000'000, 'x') << "\n";
             },
             R"("$Q" vocab --ngram 2 a.txt)", 1, "quorvel-cli: a.txt: a word of more than 1 MiB\n",
             ""},
        Case{"concord_of_a_word_of_3_MB_in_a_line_without_end",
             [](const fs::path& dir) {
                 std::ofstream(dir / "a.txt") << "a few words " << std::string(3'000'000, 'a');
             },
             R"("$Q" concord --node word a.txt)", 1,
             "quorvel-cli: a.txt: a word of more than 1 MiB\n", ""},
        Case{"usage_error_with_controls", WriteSequence, "\"$Q\" table e.dna --format $'\\e[2J'", 2,
             "quorvel-cli table: unknown format '\\e[2J'\nTry 'quorvel-cli table --help'.\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal never ends by itself: by path it is refused at once like every device.
TEST(HostileInputTerminal, IsRefusedAtOnce) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        GTEST_SKIP() << "no terminal to be had";
    const std::string terminal = ::ptsname(master);
    const std::string command = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli words " +
                                ShellQuoted(terminal) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1);
    ::close(master);
    EXPECT_EQ(out, "quorvel-cli: " + terminal + ": is a device, not a regular file\n");
}

// Runs `script` with bash, $Q the program, in `dir`; returns the exit code and standard output.
std::pair<int, std::string> RunScript(const fs::path& dir, const std::string& script) {
    const std::string program = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli";
    const std::string command = "cd " + ShellQuoted(dir.string()) +
                                " && Q=" + ShellQuoted(program) + " timeout 30 bash -c " +
                                ShellQuoted(script) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, ""};
    std::string out;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    return {WEXITSTATUS(::pclose(pipe)), out};
}

// Under a limit of processes that leaves room for only a few threads, every command that
// counts on threads goes on with the threads it gets and gives the one-thread result: no
// hang, no abort. Root is not held to the limit, so a root run drops to nobody for it.
TEST(HostileInputThreads, CommandsGoOnWithTheThreadsTheyGet) {
    std::string pattern = (fs::path(testing::TempDir()) / "quorvel-threads-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    {
        std::ofstream text(dir / "t.txt");
        std::ofstream sequence(dir / "s.fa");
        sequence << ">r\n";
        std::uint32_t state = 7;
        const char* const words[] = {"alpha", "beta", "gamma", "the", "of", "time"};
        for (int i = 0; i < 600000; ++i) {
            state = state * 1103515245u + 12345u;
            text << words[(state >> 16) % 6] << (i % 12 == 11 ? "\n" : " ");
            sequence << "acgt"[(state >> 20) % 4] << (i % 60 == 59 ? "\n" : "");
        }
    }
    const std::string limited = ::geteuid() == 0
                                    ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                                      "prlimit --nproc=3 "
                                    : "prlimit --nproc=3 ";
    // The limit binds root only as another user, who must be able to reach the program: a
    // checkout in a folder that only its owner may enter cannot be tested this way.
    if (RunScript(dir, limited + "\"$Q\" --version").first != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "no process limit to be had here (prlimit, setpriv), or the program "
                        "cannot be run by the user the limit runs as";
    }
    for (const std::string command :
         {"vocab t.txt --top 3", "words t.txt", "dfa s.fa", "kmers -k 5 s.fa --top 3",
          "table s.fa --length 6", "walk s.fa"}) {
        const auto one = RunScript(dir, "\"$Q\" " + command + " --threads 1");
        const auto started = std::chrono::steady_clock::now();
        const auto many = RunScript(dir, limited + "\"$Q\" " + command + " --threads 8");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << command;
        EXPECT_EQ(one.first, 0) << command;
        EXPECT_EQ(many.first, 0) << command;
        EXPECT_EQ(many.second, one.second) << command;
    }
    fs::remove_all(dir);
}

// Runs `script` with bash in `dir`, $Q the program, standard output to `out`; returns the exit
// code and the peak resident memory in bytes of the largest process it ran.
std::pair<int, std::uint64_t> RunMeasured(const fs::path& dir, const std::string& script,
                                          const fs::path& out) {
    const std::string program = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("Q", program.c_str(), 1);
        ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            static_cast<std::uint64_t>(usage.ru_maxrss) * 1024};
}

// A sequence of 64 Mbp: in one line without a line feed ("long/"), and the same letters in
// lines of 60 ("lines/"), as bare sequence and as FASTA, plain and compressed; as GenBank and
// EMBL, one sequence line and a header line of 2 MiB against the usual layout.
class LongLine : public testing::TestWithParam<std::pair<const char*, const char*>> {
  protected:
    static constexpr std::size_t kLetters = std::size_t{64} << 20;

    static void SetUpTestSuite() {
        std::string pattern = (fs::path(testing::TempDir()) / "quorvel-long-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = new fs::path(pattern);
        std::string letters(kLetters, 'a');
        std::uint32_t state = 11;
        for (char& c : letters) {
            state = state * 1103515245u + 12345u;
            c = "acgtACGTn"[(state >> 16) % 9];
        }
        std::string lines, genbank, embl;
        for (std::size_t at = 0; at < letters.size(); at += 60) {
            lines += letters.substr(at, 60) + "\n";
            const std::string number = std::to_string(at + 1);
            genbank += std::string(9 - number.size(), ' ') + number;
            embl += "    ";
            for (std::size_t group = at; group < at + 60 && group < letters.size(); group += 10) {
                genbank += " " + letters.substr(group, 10);
                embl += " " + letters.substr(group, 10);
            }
            genbank += "\n";
            embl += "   " + std::to_string(std::min(letters.size(), at + 60)) + "\n";
        }
        const std::string description(std::size_t{2} << 20, 'd');
        for (const auto& [folder, bytes] : {std::pair{"long", &letters}, {"lines", &lines}}) {
            fs::create_directory(*dir_ / folder);
            std::ofstream(*dir_ / folder / "s.dna", std::ios::binary) << *bytes;
            std::ofstream(*dir_ / folder / "s.fa", std::ios::binary) << ">r one\n" << *bytes;
            const bool one_line = bytes == &letters;
            std::ofstream(*dir_ / folder / "s.gb", std::ios::binary)
                << "LOCUS       r 67108864 bp\nDEFINITION  " << (one_line ? description : "d")
                << "\nORIGIN\n" << (one_line ? "        1 " + letters + "\n" : genbank) << "//\n";
            std::ofstream(*dir_ / folder / "s.embl", std::ios::binary)
                << "ID   r; SV 1; linear\nDE   " << (one_line ? description : "d")
                << "\nSQ   Sequence\n" << (one_line ? "     " + letters + " 67108864\n" : embl)
                << "//\n";
            const std::string zip = "cd " + ShellQuoted((*dir_ / folder).string()) +
                                    " && gzip -1 -c s.dna > s.dna.gz && gzip -1 -c s.fa > s.fa.gz";
            ASSERT_EQ(std::system(zip.c_str()), 0);
        }
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }
    static fs::path* dir_;
};

fs::path* LongLine::dir_ = nullptr;

// kmers, skew and dfa read a line of any length in pieces, from a file on many threads, a
// pipe or a decompressor: the memory they take does not grow with the line, and they count
// what they count on the same letters in lines. table and walk index a FASTA file's long
// line once, never once for each chunk of it.
TEST_P(LongLine, TakesBoundedMemoryAndGivesTheResultOfLines) {
    const auto& [command, input] = GetParam();
    const std::string script = std::string("\"$Q\" ") + command + " " + input;
    const fs::path out_long = *dir_ / "long.out", out_lines = *dir_ / "lines.out";
    const auto started = std::chrono::steady_clock::now();
    const auto [code, peak] = RunMeasured(*dir_ / "long", script, out_long);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(code, 0) << script;
    EXPECT_LT(peak, std::uint64_t{300} << 20) << script;
    EXPECT_LT(took, std::chrono::seconds(30)) << script;
    ASSERT_EQ(RunMeasured(*dir_ / "lines", script, out_lines).first, 0) << script;
    const std::string long_text = Contents(out_long), lines_text = Contents(out_lines);
    EXPECT_FALSE(long_text.empty());
    EXPECT_TRUE(long_text == lines_text) << script << ": the outputs differ";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LongLine,
    testing::Values(std::pair{"kmers -k 6 --top 5", "s.dna"}, std::pair{"skew", "s.dna"},
                    std::pair{"dfa", "s.dna"}, std::pair{"kmers -k 6 --top 5", "s.fa"},
                    std::pair{"skew --window 1000000", "s.fa"}, std::pair{"dfa", "s.fa"},
                    std::pair{"kmers -k 6 --top 5", "- < s.fa"}, std::pair{"skew", "- < s.dna"},
                    std::pair{"dfa", "s.fa.gz"}, std::pair{"kmers -k 6 --top 5", "s.dna.gz"},
                    std::pair{"skew", "s.fa.gz"}, std::pair{"kmers -k 6 --top 5", "s.gb"},
                    std::pair{"skew", "s.gb"}, std::pair{"dfa", "s.embl"},
                    std::pair{"kmers -k 6 --top 5", "s.embl"}, std::pair{"skew", "- < s.gb"},
                    std::pair{"dfa", "- < s.embl"}, std::pair{"table", "s.fa"},
                    std::pair{"walk", "s.fa"}),
    [](const auto& info) {
        std::string name = std::string(info.param.first) + "_" + info.param.second;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
