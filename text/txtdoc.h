// The text document: reads one text file, counts how often each word occurs in it and keeps
// the 500 most frequent words with their counts as a ranked list, which the text view shows
// as a table or as a rank-frequency graph. No Qt; the input file is only read. Its members
// belong to one thread; a read may count on several threads of its own.
//
// A token is a run of bytes between white space (blank, tab, line feed, vertical tab, form
// feed, carriage return); a Ctrl-Z byte (26) ends the input. check_letters makes a token a
// word: one leading run of the edge marks . , " ' and one trailing mark are removed, upper
// case is folded to lower case, and what is left must be 1 to 20 letters a to z, out of a raw
// token of at most 20 bytes. Any other token is dropped without a message.
//
// Ranking: larger count first; among equal counts the lower bucket number (hash_func) first,
// and within a bucket the word that occurred first in the text. At most 500 rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/size.h"
#include "input/file_source.h"
#include "platform/document.h"
#include "text/parallel_word_count.h"
#include "text/token.h"
#include "text/word_counter.h"

// A row of the ranked list.
struct names {
    std::int32_t app = 0;  // Occurrences of the word; 0 marks a row that holds no result.
    std::string word;      // The word; empty when the row holds none.
};

class CTxtDoc : public CDocument {
  public:
    static constexpr int kRankedRows = 500;
    static constexpr std::uint16_t kBuckets = 500;

    CTxtDoc();

    // Reads the file named by m_FileName and rebuilds the ranked list. Afterwards m_ready is
    // 1 when the list holds the result of this read. When the file cannot be opened or read,
    // nothing is counted, the list is empty and m_OpenFailed is set. When memory runs out,
    // Flag_Memory is 0 (see below). Every view of the document is notified in every case.
    void ReadFile();

    // Cleans the token in `point` in place into a word; if it is one, counts it through
    // ins_array, otherwise drops it.
    void check_letters();

    // Sets `index` to the bucket number (0 to 499) of the word in `point`: index = 13 * index
    // + (c - 'a') for each letter, in 16-bit unsigned arithmetic, then modulo 500.
    void hash_func();

    // Counts the word in `point`. A word stored for the first time gets its bucket number,
    // hash_func's arithmetic, then: a word's bucket never changes, so it is worked out once
    // per distinct word instead of once per occurrence. Counts stop at INT32_MAX. On a
    // failed allocation Flag_Memory becomes 0.
    void ins_array();

    // Fills array_names from the counted words in rank order.
    void sort_word();

    // Forgets every counted word and gives the counter's memory back.
    void free_strc();

    // Clears every row of the ranked list.
    void free_array();

    CSize GetDocSize() const { return m_sizeDoc; }

    CSize m_sizeDoc{800, 3000};         // Scroll extent of the views; set by the renderers.
    std::unique_ptr<input::Source> fp;  // The text file while ReadFile runs.
    std::string m_FileName;             // Path of the file that ReadFile reads.
    // Opens m_FileName for ReadFile: the file itself in the windows; the command line may
    // hand over standard input instead.
    input::Opener open_input = input::OpenFile;
    std::uint16_t index = 0;  // Bucket number of the word in `point`, set by hash_func.
    // The current token, cleaned in place into the current word. Holds at most the first 21
    // bytes of a token: anything longer is rejected whole, so a token of any length is read
    // without keeping it.
    Token point;
    std::int16_t m_ready = 0;   // 1 while array_names holds the result of a complete read.
    std::int16_t m_grtype = 0;  // Display mode of the views: 0 table, 1 graph; survives reads.
    // 1 normally; 0 from an allocation failure during a read until a view has reported it and
    // set it back to 1. A read that starts while it is 0 stops after its first token and
    // fails the same way.
    std::int16_t Flag_Memory = 1;
    bool m_OpenFailed = false;       // The last ReadFile could not open (or read) m_FileName.
    // The file's size or modification time moved while the last ReadFile read it: the list is
    // then that of no state of the file.
    bool m_InputChanged = false;
    names array_names[kRankedRows];  // The ranked list; rows past the result have count 0.
    WordCounter word_counts;         // The words counted so far; empty between reads.

    // Threads that count the words: 0 means one per processor core. The result is the same
    // for any number.
    int threads = 0;
    // Bytes a counting thread takes at a time; tests set a few bytes to put chunk ends
    // everywhere.
    std::size_t chunk_bytes = parallel_word_count::kDefaultChunkBytes;

    // Allocation seam. When set, it is called before each allocation that ins_array makes
    // (one per new distinct word) and that sort_word makes (one per ranked row's word). A
    // hook that throws std::bad_alloc stands for the system running out of memory right
    // there, with exactly the consequences of a real failure. Tests make the n-th
    // allocation fail with
    //     doc.before_allocation = [n]() mutable { if (--n == 0) throw std::bad_alloc(); };
    std::function<void()> before_allocation;

  private:
    // The steps of ReadFile between opening and releasing the counter.
    void count_and_rank();
    void close_file();
    // Streams fp token by token into check_letters. Returns false on a read error.
    bool read_tokens();
    // Takes one complete token from `point`; returns false when reading has to stop.
    bool take_token();
    // Takes in the words ins_array has queued; on a failed allocation Flag_Memory becomes 0.
    void finish_counting();
    void run_allocation_hook();
    // Fills array_names from ranked rows; on a failed allocation Flag_Memory becomes 0.
    void fill_rows(const std::vector<WordCounter::Entry>& ranked);
    // The threads that `threads` asks for.
    int ThreadsToUse() const;

    // Big reads: the file is streamed, never held whole. Past the bytes read it holds a Ctrl-Z
    // that stops the scan and room for whole-word loads beyond it.
    std::vector<char> read_buffer_;
};
