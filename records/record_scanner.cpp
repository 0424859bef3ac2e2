#include "records/record_scanner.h"

#include <algorithm>
#include <memory>

#include "records/sequence_bytes.h"

namespace records {
namespace {

// Bytes of a line start looked at: enough for any header token that decides a line.
constexpr size_t kPeek = kLineStartBytes;
// Bytes whose content decides the format.
constexpr size_t kHead = size_t{1} << 16;

// Takes every byte: what is left of a record that is not wanted.
struct SkipAll {
    size_t Take(LineKind, const char* p, const char* end, int64_t) {
        return static_cast<size_t>(end - p);
    }
};

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

}  // namespace

RecordScanner::RecordScanner(input::Source& source)
    : source_(source), reader_(source), default_name_(BaseName(source.Name())) {}

std::string RecordScanner::Error() const { return error_.empty() ? reader_.Error() : error_; }

bool RecordScanner::Start() {
    reader_.Ensure(kHead);
    if (reader_.Failed()) return false;
    const std::string_view head(reader_.Current(),
                                static_cast<size_t>(reader_.End() - reader_.Current()));
    std::optional<Format> format = FormatOfHead(head, reader_.SourceEnded());
    const std::string_view unknown = UnknownFormatReason(head, reader_.SourceEnded());
    if (!format && !reader_.SourceEnded() && HasGenBankLineFurtherOn()) format = Format::kGenBank;
    if (!format) {
        if (!Failed()) {
            error_ = std::string(unknown);
            malformed_ = true;
        }
        return false;
    }
    format_ = *format;
    started_ = true;
    return true;
}

bool RecordScanner::OnThreads(size_t chunk_bytes) const {
    const size_t held = static_cast<size_t>(reader_.End() - reader_.Current());
    if (held == 0 || reader_.Tell() != 0) return false;
    if (reader_.SourceEnded() && held <= 2 * chunk_bytes) return false;
    if (format_ == Format::kFasta) return *reader_.Current() == '>';
    if (format_ == Format::kFastq) return *reader_.Current() == '@';
    return true;
}

bool RecordScanner::HasGenBankLineFurtherOn() {
    return FindLineFrom(
        0, [](std::string_view line) { return IsLocusLine(line) || IsOriginLine(line); });
}

template <class Matches>
bool RecordScanner::FindLineFrom(int64_t offset, Matches matches) {
    if (!source_.Seekable()) return false;
    // Read the file again from `offset`, looking at the start of every line.
    const std::size_t capacity = BlockReader::CapacityFor(source_, offset);
    const std::unique_ptr<char[]> block(new char[capacity]);
    std::string line_start;  // The first bytes of the line being read.
    bool line_whole = true;  // line_start holds the line so far.
    for (;;) {
        const std::ptrdiff_t got = source_.ReadAt(block.get(), capacity, offset);
        if (got < 0) {
            error_ = source_.Error();
            return false;
        }
        const std::string_view bytes(block.get(), static_cast<size_t>(got));
        for (size_t at = 0; at <= bytes.size();) {
            const size_t line_feed = got == 0 ? bytes.size() : bytes.find('\n', at);
            const size_t end = line_feed == std::string_view::npos ? bytes.size() : line_feed;
            if (line_whole) {
                line_start.append(bytes.substr(at, std::min(end - at, kPeek - line_start.size())));
                line_whole = line_start.size() < kPeek;
            }
            if (line_feed == std::string_view::npos) break;
            if (matches(std::string_view(line_start))) return true;
            line_start.clear();
            line_whole = true;
            at = end + 1;
        }
        if (got == 0) return false;
        offset += got;
    }
}

void RecordScanner::NameFromLaterLocusLine() {
    auto take_name = [this](std::string_view line) {
        if (!IsLocusLine(line)) return false;
        const std::string_view name = SecondToken(line);
        if (!name.empty()) info_.name = std::string(name);
        return true;
    };
    named_ = true;
    if (source_.Seekable()) {
        FindLineFrom(reader_.Tell(), take_name);
        return;
    }
    // A pipe cannot be read again: look as far as the buffer reaches. A LOCUS line beyond
    // it leaves the record with the file's name.
    reader_.Ensure(BlockReader::kCapacity / 2);
    const std::string_view rest(reader_.Current(),
                                static_cast<size_t>(reader_.End() - reader_.Current()));
    for (size_t at = 0; at < rest.size();) {
        const size_t line_feed = rest.find('\n', at);
        const size_t end = line_feed == std::string_view::npos ? rest.size() : line_feed;
        // A line cut by the buffer's end is only looked at when its start is all that counts.
        if (line_feed == std::string_view::npos && !reader_.SourceEnded() && end - at < kPeek)
            return;
        if (take_name(rest.substr(at, std::min(end - at, kPeek)))) return;
        at = end + 1;
    }
}

bool RecordScanner::NextRecord() {
    if (!started_ || Failed()) return false;
    if (in_record_ && !record_ended_) {
        SkipAll skip;
        Feed(skip);
    }
    if (format_ == Format::kEmbl) {
        // Blank lines may stand between one record's "//" and the next ID line.
        while (reader_.Ensure(1) && IsSpace(*reader_.Current()))
            reader_.Advance(reader_.Current() + 1);
    }
    if (format_ == Format::kFastq) SkipBlankLines();
    if (Failed() || !reader_.Ensure(1) || (in_record_ && format_ == Format::kBare)) return false;
    in_record_ = true;
    record_ended_ = false;
    at_line_start_ = true;
    has_opening_ = false;
    has_section_ =
        format_ == Format::kFasta || format_ == Format::kBare || format_ == Format::kFastq;
    after_sequence_ = false;
    ends_after_line_ = false;
    ++info_.index;
    info_.name = default_name_;
    named_ = false;
    begin_ = reader_.Tell();
    StartLine();  // The first line names the record.
    // Only the first GenBank record can have lines before its LOCUS line, its sequence even:
    // the name is found before the first character is handed on, so that every reader of the
    // record sees the name it ends with.
    if (format_ == Format::kGenBank && !has_opening_) NameFromLaterLocusLine();
    return true;
}

std::string_view RecordScanner::PeekLine() {
    reader_.Ensure(kPeek);
    const char* const p = reader_.Current();
    const size_t available = std::min(kPeek, static_cast<size_t>(reader_.End() - p));
    const void* const line_feed = std::memchr(p, '\n', available);
    return std::string_view(p, line_feed ? static_cast<const char*>(line_feed) - p : available);
}

void RecordScanner::StartLine() {
    at_line_start_ = false;
    if (ends_after_line_ || !reader_.Ensure(1)) {
        record_ended_ = true;
        at_line_start_ = true;
        if (format_ == Format::kFastq && !ends_after_line_) FinishFastq();
        return;
    }
    const std::string_view line = PeekLine();
    // A line that opens a record ends the open one when it already has its own.
    auto opens_record = [&](std::string_view name) {
        if (has_opening_) {
            record_ended_ = true;
            at_line_start_ = true;
            return false;
        }
        has_opening_ = true;
        if (!name.empty() && !named_) info_.name = std::string(name);
        return true;
    };
    switch (format_) {
        case Format::kGenBank:
            if (IsLocusLine(line) && !opens_record(SecondToken(line))) return;
            if (!has_section_) {
                kind_ = LineKind::kHeader;
                has_section_ = IsOriginLine(line);
            } else if (after_sequence_ || FirstToken(line) == "//") {
                after_sequence_ = true;
                kind_ = LineKind::kAfterSequence;
            } else {
                kind_ = LineKind::kSequence;
            }
            return;
        case Format::kFasta:
            if (!line.empty() && line[0] == '>') {
                if (!opens_record(FirstToken(line.substr(1)))) return;
                kind_ = LineKind::kHeader;
            } else {
                kind_ = has_opening_ ? LineKind::kSequence : LineKind::kHeader;
            }
            return;
        case Format::kEmbl: {
            const std::string_view code = EmblCode(line);
            if (code == "ID") {
                std::string_view name = SecondToken(line);
                while (!name.empty() && name.back() == ';') name.remove_suffix(1);
                if (!opens_record(name)) return;
                kind_ = LineKind::kHeader;
            } else if (code == "//") {
                kind_ = has_section_ ? LineKind::kAfterSequence : LineKind::kHeader;
                ends_after_line_ = true;
            } else if (has_section_) {
                kind_ = LineKind::kSequence;
            } else {
                kind_ = LineKind::kHeader;
                has_section_ = code == "SQ";
            }
            return;
        }
        case Format::kBare:
            kind_ = LineKind::kSequence;
            return;
        case Format::kFastq:
            fastq_line_bytes_ = 0;
            fastq_last_byte_ = 0;
            switch (fastq_.Begin(line)) {
                case FastqLine::kHeader:
                    opens_record(fastq_.name());
                    kind_ = LineKind::kHeader;
                    break;
                case FastqLine::kSequence:
                    kind_ = LineKind::kSequence;
                    break;
                case FastqLine::kPlus:
                    kind_ = LineKind::kAfterSequence;
                    break;
                case FastqLine::kQuality:
                    kind_ = LineKind::kQuality;
                    break;
                case FastqLine::kBlank:
                    kind_ = LineKind::kHeader;
                    break;
            }
            if (fastq_.fault()) FailFastq();
            return;
    }
}

void RecordScanner::FailFastq() {
    error_ = FastqFaultMessage(*fastq_.fault());
    malformed_ = true;
    record_ended_ = true;
    at_line_start_ = true;
}

void RecordScanner::FinishFastq() {
    if (reader_.Failed()) return;  // The read failure is what to report.
    fastq_.Finish();
    if (fastq_.fault()) FailFastq();
}

void RecordScanner::NoteFastqBytes(const char* p, const char* end, bool line_ends) {
    const char before = fastq_last_byte_;
    const int64_t n = p ? end - p : 0;
    fastq_line_bytes_ += n;
    if (n > 0) fastq_last_byte_ = end[-1];
    if (!line_ends) return;
    // The line's length without its line end, LF or CR LF.
    int64_t length = fastq_line_bytes_;
    char last = fastq_last_byte_;
    if (length > 0 && last == '\n') {
        --length;
        last = n >= 2 ? end[-2] : before;
    }
    if (length > 0 && last == '\r') --length;
    fastq_line_bytes_ = 0;
    fastq_last_byte_ = 0;
    if (fastq_.End(length)) ends_after_line_ = true;
    if (fastq_.fault()) FailFastq();
}

void RecordScanner::SkipBlankLines() {
    while (reader_.Ensure(1)) {
        const std::string_view line = PeekLine();
        for (const char c : line)
            if (!IsSpace(c)) return;
        fastq_.Begin(line);  // Counts the line.
        fastq_.End(0);
        for (;;) {
            const char* const p = reader_.Current();
            const void* const line_feed =
                std::memchr(p, '\n', static_cast<size_t>(reader_.End() - p));
            if (line_feed) {
                reader_.Advance(static_cast<const char*>(line_feed) + 1);
                break;
            }
            reader_.Advance(reader_.End());
            if (!reader_.Ensure(1)) return;
        }
    }
}

}  // namespace records
