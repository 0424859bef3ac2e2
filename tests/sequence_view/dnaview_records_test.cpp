// The sequence window on files other than a plain *.dna: a file of several records asks which
// one to show and shows exactly that record, as the command line's --record does; compressed
// files and the other formats are read through the same record readers; names outside the
// known extensions, files that are no sequence file and FIFOs are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "genbank_fixture.h"
#include "platform/resource_ids.h"
#include "sequence_view/agctdlg.h"
#include "sequence_view/dnaview.h"
#include "sequence_view/lendlg.h"
#include "tests/input/compressors.h"
#include "tests/support/app_harness.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Standard output of the command line run with `arguments`.
std::string RunCli(const std::string& arguments) {
    const std::string command = std::string(QUORVEL_BINARY_DIR) + "/cli/quorvel-cli " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// Bases of two records that differ in every count, so that pooling them or showing the
// wrong one cannot pass.
const std::string kFirstBases = MixedBases(700);
const std::string kSecondBases = std::string(130, 't') + MixedBases(1234).substr(0, 900);

class DnaWindowRecords : public ::testing::Test {
  protected:
    CDnaView* view() { return dynamic_cast<CDnaView*>(app.ActiveView()); }
    CDnaDoc* doc() { return view()->GetDocument(); }

    // One record in the GenBank layout, named `name`.
    std::string GenBankRecord(const std::string& name, const std::string& bases) {
        const std::string scratch = app.TempPath("scratch.dna");
        std::string text = Contents(WriteGenBank(scratch, bases).string());
        text.replace(text.find("TEST_SEQ"), 8, name);
        return text;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = app.TempPath(name);
        Write(path, bytes);
        return path;
    }
    // Open with `path` typed into the file dialog, `row` chosen in the list of records when
    // the file asks (-1: no list expected).
    void Open(const std::string& path, int row = -1) {
        app.AnswerFileDialog(path);
        if (row >= 0) {
            app.Answer([this, row](QWidget* widget) {
                auto* list = widget->findChild<QListWidget*>();
                ASSERT_EQ(widget->objectName(), "AfxListChoiceDialog");
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->count(); ++i)
                    listed.push_back(list->item(i)->text().toStdString());
                EXPECT_EQ(list->currentRow(), 0);  // The first is chosen unless one picks.
                list->setCurrentRow(row);
                qobject_cast<QDialog*>(widget)->accept();
            });
        }
        app.Command(ID_FOPEN);
    }
    // The table of words of `length` bases, rows "word\tcount".
    std::vector<std::string> Table(int length = 3) {
        app.Command(ID_DRAW_TABLE);
        CLenDlg* dialog = view()->m_pLenDlg.get();
        if (dialog != nullptr && dialog->isVisible()) {
            qobject_cast<QLineEdit*>(dialog->GetDlgItem(101))->setText(QString::number(length));
            qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDOK))->click();
            app.Idle();
        }
        std::vector<std::string> rows;
        for (int i = 0; i < doc()->limit_array; ++i)
            rows.push_back(doc()->sort_arr[i].dna + "\t" + std::to_string(doc()->sort_arr[i].app));
        return rows;
    }
    // The command line's table of `path`, rows "word\tcount".
    static std::vector<std::string> CliTable(const std::string& arguments) {
        std::istringstream tsv(RunCli("table " + arguments + " --format tsv"));
        std::vector<std::string> rows;
        std::string line;
        std::getline(tsv, line);  // The header.
        while (std::getline(tsv, line)) {
            // file, record, rank, word, count: keep the last two.
            const std::size_t word = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
            rows.push_back(line.substr(word + 1));
        }
        return rows;
    }

    AppHarness app{AppHarness::Start::kDna};
    std::vector<std::string> listed;  // The entries of the last list of records.
};

TEST_F(DnaWindowRecords, TwoRecordFileShowsTheChosenRecordAsTheCommandLineDoes) {
    const std::string path = File(
        "pair.gb", GenBankRecord("FIRST", kFirstBases) + GenBankRecord("SECOND", kSecondBases));
    Open(path, 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"FIRST (index 1, 700 bases)",
                                                "SECOND (index 2, 1030 bases)"}));
    app.Idle();
    EXPECT_EQ(app.ChildTitles(), (std::vector<std::string>{"Dna1 (SECOND)"}));
    for (int length : {3, 6}) {
        const std::vector<std::string> table = Table(length);
        EXPECT_EQ(table, CliTable(path + " --record 2 --length " + std::to_string(length)))
            << length;
        doc()->ThisFileTableDone = 0;  // Ask for the length again.
    }
    EXPECT_TRUE(app.Messages().empty());
    app.Idle();

    // The walk covers that record alone.
    app.Command(ID_DRAW_GRAPH);
    qobject_cast<QAbstractButton*>(view()->m_pAgctDlg->GetDlgItem(IDOK))->click();
    app.Idle();
    EXPECT_EQ(doc()->init_max_num, 1030);

    // The first record, chosen next, gives the title its name; a plain one-record file
    // leaves the title as it was at first, without a question.
    Open(path, 0);
    app.Idle();
    EXPECT_EQ(app.ChildTitles(), (std::vector<std::string>{"Dna1 (FIRST)"}));
    EXPECT_EQ(Table(), CliTable(path + " --record 1"));
    Open(File("one.dna", GenBankRecord("ONLY", kSecondBases)));
    app.Idle();
    EXPECT_EQ(app.ChildTitles(), (std::vector<std::string>{"Dna1"}));
    EXPECT_EQ(app.PendingAnswers(), 0u);
}

TEST_F(DnaWindowRecords, OpenDialogOffersEverySequenceNameThenDnaFiles) {
    QStringList filters;
    app.Answer([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->reject();
    });
    app.Command(ID_FOPEN);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[1].startsWith("Dna File (*.dna)"));
    for (const char* base :
         {"dna", "gb", "gbk", "genbank", "fa", "fasta", "fna", "ffn", "frn", "embl", "fq", "fastq"})
        for (const char* compressed : {"", ".gz", ".bz2", ".xz", ".zst"}) {
            const QString pattern = QString("*.%1%2").arg(base, compressed);
            EXPECT_TRUE(filters[0].split(QRegularExpression("[ ()]")).contains(pattern))
                << pattern.toStdString();
        }
    EXPECT_FALSE(doc()->m_Ready);
}

TEST_F(DnaWindowRecords, CancelInTheListKeepsTheFileShownBefore) {
    const std::string first = File("first.dna", GenBankRecord("ONE", kFirstBases));
    Open(first);
    const std::vector<std::string> table = Table();
    app.AnswerFileDialog(
        File("pair.gb", GenBankRecord("A", kFirstBases) + GenBankRecord("B", kSecondBases)));
    app.Answer([](QWidget* widget) { qobject_cast<QDialog*>(widget)->reject(); });
    app.Command(ID_FOPEN);
    EXPECT_EQ(doc()->OldFileName, first);
    EXPECT_EQ(Table(), table);
    app.Idle();
    EXPECT_EQ(app.ChildTitles(), (std::vector<std::string>{"Dna1"}));
}

// Every format and compression gives the table of the same bases in a plain *.dna file.
TEST_F(DnaWindowRecords, CompressedFilesAndOtherFormatsGiveThePlainFilesTable) {
    const std::string bases = kSecondBases;
    std::string fasta = ">seq one\n";
    for (std::size_t at = 0; at < bases.size(); at += 70) fasta += bases.substr(at, 70) + "\n";
    std::string fastq = "@read\n" + bases + "\n+\n" + std::string(bases.size(), 'I') + "\n";
    std::string embl = "ID   seq; SV 1; linear; DNA; STD; SYN; " + std::to_string(bases.size()) +
                       " BP.\nSQ   Sequence\n";
    for (std::size_t at = 0; at < bases.size(); at += 60)
        embl += "     " + bases.substr(at, 60) + "\n";
    embl += "//\n";
    const std::string genbank = GenBankRecord("SEQ", bases);
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"gzip.fa.gz", compressors::Gzip(fasta)},
        {"gzip-data.dna", compressors::Gzip(genbank)},
        {"plain.fasta", fasta},
        {"reads.fq.zst", compressors::Zstd(fastq)},
        {"entry.embl.xz", compressors::Xz(embl)},
        {"bare.fna.bz2", compressors::Bzip2(bases)},
        {"UPPER.GB.GZ", compressors::Gzip(genbank)},
    };
    Open(File("plain.dna", genbank));
    const std::vector<std::string> expected = Table(4);
    for (const Case& c : cases) {
        Open(File(c.name, c.bytes));
        EXPECT_EQ(Table(4), expected) << c.name;
        ASSERT_TRUE(app.Messages().empty()) << c.name << ": " << app.Messages().back().text;
        app.Command(ID_DRAW_GRAPH);
        if (view()->m_pAgctDlg && view()->m_pAgctDlg->isVisible())
            qobject_cast<QAbstractButton*>(view()->m_pAgctDlg->GetDlgItem(IDOK))->click();
        app.Idle();
        EXPECT_EQ(doc()->init_max_num, static_cast<int>(bases.size())) << c.name;
    }
}

// The decompressed copy is kept between computations only while the file stays as it was.
TEST_F(DnaWindowRecords, ACompressedFileRewrittenAfterOpenIsReadAgain) {
    Open(File("second.dna", GenBankRecord("B", kSecondBases)));
    const std::vector<std::string> second = Table();
    const std::string path = File("reads.fa.gz", compressors::Gzip(">a\n" + kFirstBases + "\n"));
    Open(path);
    ASSERT_NE(Table(), second);
    Write(path, compressors::Gzip(">a\n" + kSecondBases + "\n"));
    app.Command(ID_COMMAND_LENGTH);  // The same length again: the table is computed anew.
    qobject_cast<QAbstractButton*>(view()->m_pLenDlg->GetDlgItem(IDOK))->click();
    app.Idle();
    EXPECT_EQ(Table(), second);
}

TEST_F(DnaWindowRecords, NamesFifosAndFilesThatAreNoSequenceAreRefused) {
    const std::string chosen = File("chosen.dna", GenBankRecord("KEPT", kFirstBases));
    Open(chosen);
    const std::string fifo = app.TempPath("pipe.fa");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string junk = File("junk.fa", "{\"not\": [1, 2, 3]}\n");
    const std::string broken = File("broken.fa.gz", compressors::Gzip(">r\nacgt\n").substr(0, 12));
    struct Case {
        std::string path, message;
    };
    const Case cases[] = {
        {File("notes.fa.txt", ">r\nacgt\n"), "ONLY DNA FILES ! (*.dna)"},
        {File("archive.fasta.7z", ">r\nacgt\n"), "ONLY DNA FILES ! (*.dna)"},
        {fifo, kInvalidFile},
        {junk,
         junk + ": not a sequence file (GenBank, EMBL, FASTA, FASTQ or bare sequence expected)"},
        {broken, broken + ": gzip: unexpected end of file"},
    };
    for (const Case& c : cases) {
        const std::size_t before = app.Messages().size();
        app.AnswerFileDialog(c.path);
        app.AnswerMessageBox(IDOK);
        app.Command(ID_FOPEN);
        ASSERT_EQ(app.Messages().size(), before + 1) << c.path;
        EXPECT_EQ(app.Messages().back().text, c.message);
        EXPECT_EQ(doc()->OldFileName, chosen);
    }
}

}  // namespace
