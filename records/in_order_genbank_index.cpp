/*
 * Cuts a GenBank input that arrives in chunks into lines and takes them through three parts:
 * header, sequence, after the sequence. Feed holds an unfinished line in carry_ between calls and
 * hands whole lines through Lines to Line, which only ever moves part_ forward. Chunks must come
 * in input order, with Finish last, since it takes a final line that has no line feed.
 */
#include "records/in_order_genbank_index.h"

#include <cstring>
#include <string_view>

#include "records/format.h"
#include "records/record_scanner.h"
#include "records/sequence_bytes.h"

namespace records {

void InOrderGenBankIndex::Feed(const char* p, std::size_t n) {
    if (too_long_) return;
    const char* const end = p + n;
    if (!carry_.empty()) {
        const void* const found = std::memchr(p, '\n', n);
        const char* const stop = found ? static_cast<const char*>(found) + 1 : end;
        carry_.append(p, static_cast<std::size_t>(stop - p));
        p = stop;
        if (!found) {
            too_long_ = carry_.size() > kMostLineBytes;
            return;
        }
        Line(carry_.data(), carry_.data() + carry_.size());
        carry_.clear();
    }
    // After "ab\ncd" whole_end points at 'c': "ab\n" is taken now and "cd" waits in carry_.
    const char* whole_end = end;
    while (whole_end > p && whole_end[-1] != '\n') --whole_end;
    Lines(p, whole_end);
    carry_.assign(whole_end, end);
    too_long_ = carry_.size() > kMostLineBytes;
}

void InOrderGenBankIndex::Lines(const char* p, const char* const end) {
    while (p < end) {
        // Lines of the usual layout, the common case, are neither LOCUS nor "//".
        if (part_ == Part::kSequence && (p = groups_.CountUsualLines(p, end)) == end) break;
        // The search cannot fail, because Feed ends this range just past a line feed; a null
        // result would otherwise be advanced by one.
        const char* const stop =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))) + 1;
        Line(p, stop);
        p = stop;
    }
}

void InOrderGenBankIndex::Line(const char* const p, const char* const stop) {
    const std::string_view start = LineStart(p, stop);
    switch (part_) {
        case Part::kHeader:
            locus_lines_ += IsLocusLine(start);
            if (IsOriginLine(start)) part_ = Part::kSequence;
            return;
        case Part::kSequence:
            locus_lines_ += *p == 'L' && IsLocusLine(start);
            // The sequence lines end at the first line whose first token is "//".
            if (FirstToken(start) == "//")
                part_ = Part::kAfterSequence;
            else
                groups_.Count(p, stop);
            return;
        case Part::kAfterSequence:
            locus_lines_ += *p == 'L' && IsLocusLine(start);
            return;
    }
}

std::optional<SingleGenBankRecord> InOrderGenBankIndex::Finish() {
    if (!carry_.empty() && !too_long_) {
        Line(carry_.data(), carry_.data() + carry_.size());
        carry_.clear();
    }
    if (too_long_ || locus_lines_ > 1) return std::nullopt;
    SingleGenBankRecord record;
    // Only an ORIGIN line leaves the header, so this holds even when no sequence line or "//"
    // followed it.
    record.has_section = part_ != Part::kHeader;
    record.groups = groups_;
    return record;
}

}  // namespace records
