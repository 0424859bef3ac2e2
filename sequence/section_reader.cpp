#include "sequence/section_reader.h"

#include "sequence/char_class.h"

using char_class::IsBlank;

void SectionReader::Reset(ByteStream* stream, bool lines, State state) {
    stream_ = stream;
    lines_ = lines;
    state_ = state;
    in_number_ = false;
    number_is_line_ = false;
    group_begins_ = state.in_group;
    token_offset = stream->Tell();
    chars = {};
}

SectionReader::Event SectionReader::Next() {
    for (;;) {
        if (!stream_->Fill()) {
            // The file ended inside a number: that token is complete now.
            if (in_number_) {
                in_number_ = false;
                number = parser_.Value();
                state_.expect_group = true;
                if (number_is_line_) return Event::kLine;
            }
            state_.in_group = false;
            return Event::kEnd;
        }
        const char* p = stream_->Current();
        const char* const end = stream_->BlockEnd();

        if (state_.in_group) {
            const char* const first = p;
            while (p < end && !IsBlank(*p)) ++p;
            if (p < end) state_.in_group = false;
            stream_->Advance(p);
            if (p == first) continue;
            chars = std::string_view(first, static_cast<size_t>(p - first));
            chars_offset = stream_->Tell() - static_cast<int64_t>(chars.size());
            token_start = group_begins_;
            group_begins_ = false;
            return Event::kGroup;
        }

        if (in_number_) {
            while (p < end && !IsBlank(*p)) parser_.Feed(static_cast<unsigned char>(*p++));
            stream_->Advance(p);
            if (p == end) continue;  // The number may go on in the next block.
            in_number_ = false;
            number = parser_.Value();
            state_.expect_group = true;
            if (number_is_line_) return Event::kLine;
            continue;
        }

        while (p < end && IsBlank(*p)) {
            if (*p == '\n') state_.at_line_start = true;
            ++p;
        }
        stream_->Advance(p);
        if (p == end) continue;

        const char first = *p;
        const bool opens_line = lines_ && state_.at_line_start && first >= '0' && first <= '9';
        state_.at_line_start = false;
        if (!opens_line && (state_.expect_group || char_class::StartsGroup(first))) {
            state_.expect_group = false;
            state_.in_group = true;
            group_begins_ = true;
            token_offset = stream_->Tell();
            continue;
        }
        state_.expect_group = false;
        in_number_ = true;
        number_is_line_ = opens_line;
        parser_.Reset();
    }
}
