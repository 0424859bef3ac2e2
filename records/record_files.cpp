#include "records/record_files.h"

#include <algorithm>
#include <cstring>

#include "records/genbank_layout.h"

namespace records {
namespace {

namespace layout = genbank_layout;

// Letters between two entries of a FASTA record's sparse index.
constexpr int64_t kStride = int64_t{1} << 16;
// Letters laid out at a time: whole lines, so that a block of the layout is whole lines too.
constexpr int64_t kLettersPerBlock = layout::kLettersPerLine * 4096;

// The identity of a record of `input`: the input's, named after the record, with the size
// of what the record's source holds.
input::FileIdentity RecordIdentity(const input::Source& input, int index, int64_t size) {
    input::FileIdentity identity = input.Identity();
    identity.path += "#" + std::to_string(index);
    identity.size = size;
    return identity;
}

// A record of a seekable input as a source of its own: named as the input, with the record's
// identity, which moves whenever the input's does. A failed read of the input is kept in
// `read_error` too, for the record loop to report.
class RecordSource : public input::SeekableSource {
  public:
    input::FileIdentity Identity() const override { return identity_; }
    input::FileIdentity CurrentIdentity() const override {
        const input::FileIdentity now = input_.CurrentIdentity();
        return now == input_.Identity() ? identity_ : now;
    }

  protected:
    RecordSource(input::Source& input, int index, int64_t size,
                 std::shared_ptr<std::string> read_error)
        : SeekableSource(input.Name()),
          input_(input),
          read_error_(std::move(read_error)),
          identity_(RecordIdentity(input, index, size)) {}

    input::Source& input_;
    const std::shared_ptr<std::string> read_error_;

  private:
    const input::FileIdentity identity_;
};

// The bytes [begin, end) of a seekable input: a GenBank record's own lines.
class Window final : public RecordSource {
  public:
    Window(input::Source& input, int index, int64_t begin, int64_t end,
           std::shared_ptr<std::string> read_error)
        : RecordSource(input, index, end - begin, std::move(read_error)),
          begin_(begin),
          size_(end - begin) {}

    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        if (offset < 0 || offset >= size_) return 0;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - offset));
        const std::ptrdiff_t got = input_.ReadAt(buffer, wanted, begin_ + offset);
        if (got < 0) {
            SetError(input_.Error());
            *read_error_ = Error();
        }
        return got;
    }

  private:
    const int64_t begin_;
    const int64_t size_;
};

// The GenBank layout of the letters in [sequence_begin, sequence_end) of a seekable input,
// made on demand for any offset: a sparse index gives the offset of every kStride-th letter,
// from which the letters wanted are found by reading on.
class Layout final : public RecordSource {
  public:
    Layout(input::Source& input, int index, int64_t sequence_begin, int64_t sequence_end,
           int64_t letters, std::shared_ptr<const std::vector<int64_t>> checkpoints,
           std::shared_ptr<std::string> read_error)
        : RecordSource(input, index, layout::Size(letters), std::move(read_error)),
          sequence_end_(sequence_end),
          letters_(letters),
          size_(layout::Size(letters)),
          checkpoints_(std::move(checkpoints)),
          raw_(new char[kRawBlock]),
          next_raw_(sequence_begin) {}

    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        if (offset < 0 || offset >= size_) return 0;
        if (offset < block_begin_ || offset >= block_begin_ + static_cast<int64_t>(block_.size()))
            if (!MakeBlock(offset)) return -1;
        const std::size_t at = static_cast<std::size_t>(offset - block_begin_);
        const std::size_t count = std::min(n, block_.size() - at);
        std::memcpy(buffer, block_.data() + at, count);
        return static_cast<std::ptrdiff_t>(count);
    }

  private:
    static constexpr std::size_t kRawBlock = std::size_t{1} << 16;

    // Makes the block of the layout that holds `offset`: the header, whole sequence lines,
    // or the trailer.
    bool MakeBlock(int64_t offset) {
        block_.clear();
        const int64_t lines = layout::LineCount(letters_);
        const int64_t trailer = layout::LineStart(lines, letters_);
        if (offset < static_cast<int64_t>(layout::kHeader.size())) {
            block_begin_ = 0;
            block_ = layout::kHeader;
        } else if (offset >= trailer) {
            block_begin_ = trailer;
            block_ = layout::kTrailer;
        } else {
            const int64_t line = layout::LineOf(offset, letters_);
            const int64_t first = line * layout::kLettersPerLine;
            const int64_t count = std::min(kLettersPerBlock, letters_ - first);
            letters_block_.resize(static_cast<std::size_t>(count) + 1);  // The copy's spare byte.
            if (!FetchLetters(first, letters_block_.data(), count)) return false;
            layout::AppendLines(letters_block_.data(), count, first, block_);
            block_begin_ = layout::LineStart(line, letters_);
        }
        return true;
    }

    // Copies `count` letters from letter `first` on to `out`, in lower case.
    bool FetchLetters(int64_t first, char* out, int64_t count) {
        if (first != next_letter_) {
            // Start again from the index entry at or before `first`.
            const std::size_t entry = static_cast<std::size_t>(first / kStride);
            next_raw_ = (*checkpoints_)[entry];
            next_letter_ = static_cast<int64_t>(entry) * kStride;
            raw_begin_ = raw_end_ = 0;
        }
        while (count > 0) {
            if (raw_begin_ == raw_end_) {
                const std::size_t wanted = static_cast<std::size_t>(
                    std::min<int64_t>(kRawBlock, sequence_end_ - next_raw_));
                const std::ptrdiff_t got =
                    wanted == 0 ? 0 : input_.ReadAt(raw_.get(), wanted, next_raw_);
                if (got <= 0) {
                    // The letters counted are gone: the input changed, or cannot be read.
                    SetError(got < 0 ? input_.Error() : "the file ended early");
                    *read_error_ = Error();
                    return false;
                }
                raw_begin_ = 0;
                raw_end_ = static_cast<std::size_t>(got);
                next_raw_ += got;
            }
            // Pass over the letters before `first`, then copy.
            for (; raw_begin_ < raw_end_ && next_letter_ < first; ++raw_begin_)
                next_letter_ += IsLetter(raw_[raw_begin_]);
            std::size_t copied = 0;
            raw_begin_ += CopyLettersLower(raw_.get() + raw_begin_, raw_.get() + raw_end_, out,
                                           static_cast<std::size_t>(count), copied);
            out += copied;
            count -= static_cast<int64_t>(copied);
            next_letter_ += static_cast<int64_t>(copied);
        }
        return true;
    }

    const int64_t sequence_end_;
    const int64_t letters_;
    const int64_t size_;
    const std::shared_ptr<const std::vector<int64_t>> checkpoints_;
    std::string block_;  // Bytes of the layout from block_begin_ on.
    int64_t block_begin_ = 0;
    std::string letters_block_;
    std::unique_ptr<char[]> raw_;  // Input bytes from the sequence lines, being read.
    std::size_t raw_begin_ = 0, raw_end_ = 0;
    int64_t next_raw_;         // Input offset after raw_'s bytes.
    int64_t next_letter_ = 0;  // Index of the letter at raw_begin_.
};

}  // namespace

// The current record read as the scanner reaches it: a GenBank record's bytes as they are,
// any other record's letters laid out a block of lines at a time.
class RecordFiles::Streamed final : public input::Source {
  public:
    explicit Streamed(RecordFiles& files)
        : Source(files.input_.Name()),
          files_(files),
          identity_(RecordIdentity(files.input_, files.info().index, -1)) {}

    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        if (files_.format() == Format::kGenBank) return ReadGenBank(buffer, n);
        while (block_at_ == block_.size()) {
            if (done_) return 0;
            if (!MakeBlock()) {
                SetError(files_.Error());
                return -1;
            }
        }
        const std::size_t count = std::min(n, block_.size() - block_at_);
        std::memcpy(buffer, block_.data() + block_at_, count);
        block_at_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    input::FileIdentity Identity() const override { return identity_; }
    input::FileIdentity CurrentIdentity() const override {
        const input::FileIdentity now = files_.input_.CurrentIdentity();
        return now == files_.input_.Identity() ? identity_ : now;
    }

  private:
    // Copies bytes of the record's lines to a buffer, counting its base groups on the way.
    struct Copier {
        GroupFilter& groups;
        char* out;
        char* const out_end;
        std::size_t Take(LineKind kind, const char* p, const char* end, int64_t) {
            const std::size_t count = std::min(static_cast<std::size_t>(end - p),
                                               static_cast<std::size_t>(out_end - out));
            std::memcpy(out, p, count);
            out += count;
            if (kind == LineKind::kSequence) groups.Count(p, p + count);
            return count;
        }
    };

    // Takes letters of sequence lines in lower case into a buffer, while it has room.
    struct LetterTaker {
        LetterFilter& filter;
        char* out;
        char* const out_end;
        std::size_t Take(LineKind kind, const char* p, const char* end, int64_t) {
            if (kind != LineKind::kSequence) return static_cast<std::size_t>(end - p);
            return static_cast<std::size_t>(filter.CopyLower(p, end, out, out_end) - p);
        }
    };

    std::ptrdiff_t ReadGenBank(char* buffer, std::size_t n) {
        Copier copier{files_.groups_, buffer, buffer + n};
        files_.scanner_.Feed(copier);
        if (files_.Failed()) {
            SetError(files_.Error());
            return -1;
        }
        return copier.out - buffer;
    }

    // The next block of the layout: the header, then whole lines of letters, then the last
    // line and the trailer once the record has ended.
    bool MakeBlock() {
        block_.clear();
        block_at_ = 0;
        if (!header_done_) {
            header_done_ = true;
            block_ = layout::kHeader;
            letters_.resize(static_cast<std::size_t>(kLettersPerBlock) + 1);  // A spare byte.
            return true;
        }
        char* out = letters_.data() + held_;
        LetterTaker taker{files_.letters_, out, letters_.data() + kLettersPerBlock};
        const bool ended = files_.scanner_.Feed(taker);
        if (files_.Failed()) return false;
        held_ = taker.out - letters_.data();
        // Lay out whole lines; the letters of a line not yet full wait for more.
        const int64_t count =
            ended ? held_ : held_ / layout::kLettersPerLine * layout::kLettersPerLine;
        layout::AppendLines(letters_.data(), count, laid_out_, block_);
        laid_out_ += count;
        std::memmove(letters_.data(), letters_.data() + count,
                     static_cast<std::size_t>(held_ - count));
        held_ -= count;
        if (ended) {
            block_ += layout::kTrailer;
            done_ = true;
        }
        return true;
    }

    RecordFiles& files_;
    const input::FileIdentity identity_;
    std::string block_;  // Layout bytes made and not yet read from block_at_ on.
    std::size_t block_at_ = 0;
    std::string letters_;  // Letters taken and not yet laid out: the first held_.
    int64_t held_ = 0;
    int64_t laid_out_ = 0;  // Letters laid out so far.
    bool header_done_ = false;
    bool done_ = false;
};

RecordFiles::RecordFiles(input::Source& input) : input_(input), scanner_(input), letters_(false) {}

RecordFiles::~RecordFiles() = default;

bool RecordFiles::Start() { return scanner_.Start(); }

bool RecordFiles::Next() {
    if (single_record_ || !scanner_.NextRecord()) return false;
    groups_ = GroupFilter();
    letters_ = LetterFilter(format() == Format::kEmbl);
    place_ = Place{};
    indexed_ = false;
    streamed_ = false;
    return true;
}

std::unique_ptr<input::Source> RecordFiles::Stream() {
    streamed_ = true;
    return std::make_unique<Streamed>(*this);
}

namespace {

// Counts a GenBank record's base groups.
struct GroupCounter {
    GroupFilter& groups;
    std::size_t Take(LineKind kind, const char* p, const char* end, int64_t) {
        if (kind == LineKind::kSequence) groups.Count(p, end);
        return static_cast<std::size_t>(end - p);
    }
};

// Counts the letters of a record's sequence lines, noting where its sequence lines lie and
// the offset of every kStride-th letter.
struct LetterIndexer {
    LetterFilter& letters;
    std::vector<int64_t>& checkpoints;
    int64_t sequence_begin = -1;
    int64_t sequence_end = 0;
    std::size_t Take(LineKind kind, const char* p, const char* end, int64_t offset) {
        if (kind != LineKind::kSequence) return static_cast<std::size_t>(end - p);
        if (sequence_begin < 0) sequence_begin = offset;
        sequence_end = offset + (end - p);
        const int64_t before = letters.characters();
        letters.Count(p, end);
        const int64_t after = letters.characters();
        // The next index entry falls in this piece: find its letter.
        if ((before + kStride - 1) / kStride * kStride < after) {
            int64_t seen = before;
            for (const char* q = p; q < end; ++q) {
                if (!IsLetter(*q)) continue;
                if (seen % kStride == 0) checkpoints.push_back(offset + (q - p));
                ++seen;
            }
        }
        return static_cast<std::size_t>(end - p);
    }
};

}  // namespace

bool RecordFiles::Index() {
    place_.begin = scanner_.begin();
    if (format() == Format::kGenBank) {
        GroupCounter counter{groups_};
        scanner_.Feed(counter);
    } else {
        place_.checkpoints = std::make_shared<std::vector<int64_t>>();
        LetterIndexer indexer{letters_, *place_.checkpoints};
        scanner_.Feed(indexer);
        place_.sequence_begin = std::max<int64_t>(indexer.sequence_begin, 0);
        place_.sequence_end = indexer.sequence_end;
        place_.letters = letters_.characters();
    }
    place_.end = scanner_.end();
    indexed_ = !Failed();
    return indexed_;
}

bool RecordFiles::IndexSingleRecord(int threads, std::size_t chunk_bytes) {
    if (format() != Format::kGenBank || info().index != 1 || streamed_ || indexed_ ||
        !input_.Seekable())
        return false;
    const int64_t size = input_.Identity().size;
    const int64_t begin = scanner_.begin();
    if (size < begin) return false;
    std::string error;
    std::optional<SingleGenBankRecord> record =
        ReadSingleGenBankRecord(input_, begin, size, threads, error, chunk_bytes);
    if (!error.empty()) {
        *read_error_ = error;
        return false;
    }
    if (!record) return false;
    groups_ = record->groups;
    single_has_section_ = record->has_section;
    single_record_ = indexed_ = true;
    place_.begin = begin;
    place_.end = size;
    return true;
}

std::unique_ptr<input::Source> RecordFiles::Open() const {
    if (format() == Format::kGenBank)
        return std::make_unique<Window>(input_, info().index, place_.begin, place_.end,
                                        read_error_);
    return std::make_unique<Layout>(input_, info().index, place_.sequence_begin,
                                    place_.sequence_end, place_.letters, place_.checkpoints,
                                    read_error_);
}

RecordReport RecordFiles::Report() const {
    RecordReport report;
    report.info = info();
    const bool genbank = format() == Format::kGenBank;
    report.characters = genbank ? groups_.characters() : letters_.characters();
    report.bases = genbank ? groups_.bases() : letters_.bases();
    report.skipped = genbank ? groups_.skipped() : letters_.skipped();
    const bool has_section = single_record_ ? single_has_section_ : scanner_.has_section();
    report.problem = RecordProblem(format(), has_section, report.characters);
    if (format() == Format::kBare && report.skipped.other_characters > 0)
        report.problem = kNotSequenceFile;
    return report;
}

}  // namespace records
