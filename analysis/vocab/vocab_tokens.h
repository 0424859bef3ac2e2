// The words of a piece of text in the order of the text, each with the place it starts at
// (a byte of UTF-8 text, a UTF-16 unit of decoded text), the stop words among them marked as
// left out: what phrases, spans and lines around a word are made of. No Qt; one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

struct VocabToken {
    std::uint32_t offset;  // Where the spelling starts in VocabTokens::spellings.
    std::uint32_t length;  // 0 for a stop word.
    std::uint64_t at;      // Where the word starts in its piece.
    bool stopped;          // A stop word, left out.
};

struct VocabTokens {
    std::string spellings;  // Every kept word's spelling, one after the other.
    std::vector<VocabToken> tokens;

    void Add(std::string_view spelling, std::uint64_t at) {
        tokens.push_back({static_cast<std::uint32_t>(spellings.size()),
                          static_cast<std::uint32_t>(spelling.size()), at, false});
        spellings.append(spelling);
    }
    void AddStopped(std::uint64_t at) {
        tokens.push_back({static_cast<std::uint32_t>(spellings.size()), 0, at, true});
    }
    std::string_view Spelling(const VocabToken& token) const {
        return {spellings.data() + token.offset, token.length};
    }
    void Clear() {
        spellings.clear();
        tokens.clear();
    }
};

// The words of a piece of text as ids in a dictionary (their places in a VocabWordTable's
// entries), in the order of the text, each with the place it starts at; a stop word left out
// is kStopped.
struct VocabWordIds {
    static constexpr std::uint32_t kStopped = UINT32_MAX;
    std::vector<std::uint32_t> ids;
    std::vector<std::uint64_t> at;

    void Clear() {
        ids.clear();
        at.clear();
    }
};

}  // namespace analysis
