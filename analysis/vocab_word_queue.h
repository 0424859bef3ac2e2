// Words on their way into a VocabWordTable, added in the order they came, a batch at a time:
// the slot each word's probe starts at is fetched into the cache when the word comes, so the
// cache misses of a batch overlap rather than follow one another. No Qt; one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/vocab_word_table.h"

namespace analysis {

class VocabWordQueue {
  public:
    // Words for `table`, numbered on from `next` (the ordinal of the next word): each is
    // added with its ordinal as its first occurrence, kept when the word is new. Flush
    // before the table is read.
    VocabWordQueue(VocabWordTable& table, std::uint64_t& next) : table_(table), next_(next) {}
    VocabWordQueue(const VocabWordQueue&) = delete;
    VocabWordQueue& operator=(const VocabWordQueue&) = delete;

    // Queues a word of `length` <= VocabWordTable::kShortWord bytes, given by its head.
    void PushShort(const VocabWordTable::Head& head, std::size_t length) {
        const std::uint64_t hash = VocabWordTable::HashOfHead(head, length);
        table_.Prefetch(hash);
        words_[size_] = {hash, head, 0, static_cast<std::uint32_t>(length)};
        if (++size_ == kBatch) Flush();
    }

    // Queues any word; `hash` is VocabWordTable::Hash(word).
    void Push(std::string_view word, std::uint64_t hash) {
        if (word.size() <= VocabWordTable::kShortWord) {
            PushShort(VocabWordTable::HeadOf(word), word.size());
            return;
        }
        table_.Prefetch(hash);
        words_[size_] = {hash,
                         {0, 0},
                         static_cast<std::uint32_t>(bytes_.size()),
                         static_cast<std::uint32_t>(word.size())};
        bytes_ += word;
        if (++size_ == kBatch) Flush();
    }

    // Adds every queued word to the table.
    void Flush() {
        for (std::size_t i = 0; i < size_; ++i) {
            const Word& word = words_[i];
            if (word.length <= VocabWordTable::kShortWord) {
                table_.AddShort(word.head, word.length, word.hash, 1, next_);
            } else {
                table_.Add({bytes_.data() + word.offset, word.length}, word.hash, 1, next_);
            }
            ++next_;
        }
        size_ = 0;
        bytes_.clear();
    }

  private:
    static constexpr std::size_t kBatch = 16;

    struct Word {
        std::uint64_t hash;
        VocabWordTable::Head head;  // A short word's bytes.
        std::uint32_t offset;       // A long word's bytes in bytes_.
        std::uint32_t length;
    };

    VocabWordTable& table_;
    std::uint64_t& next_;
    std::array<Word, kBatch> words_;
    std::size_t size_ = 0;
    std::string bytes_;
};

}  // namespace analysis
