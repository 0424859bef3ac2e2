// The sequence document: one sequence file (GenBank flat-file layout, *.dna), or one record
// of any sequence file laid out so (open_input), the user's parameters, and the results of
// its two computations, the ranked word table and the walk profile. It never holds the file: each
// computation opens it, streams it once or twice through a fixed buffer and closes it, so memory
// does not depend on the file's size.
//
// The views and dialogs drive it by writing its public members and calling ReadFileTable or
// ReadFileGraph; each computation leaves its results in members, sets its ready flag and
// updates all views. No Qt; one thread; usable headless (command line, tests, benchmarks).
//
// Positions are exact for any line width and group layout: a sequence line's number is the
// position of the first character of its base groups, and each further group character
// (non-base ones included) takes the next position, up to the next sequence line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/size.h"
#include "input/byte_stream.h"
#include "input/file_source.h"
#include "platform/document.h"
#include "sequence/parallel_table.h"
#include "sequence/section_reader.h"

class CDnaDoc : public CDocument {
  public:
    // One counter cell of the word counts.
    struct dna_comb {
        int32_t app = 0;  // Words counted for one word code; never wraps.
    };
    // One row of the ranked word table.
    struct sort {
        int32_t app = 0;  // The word's count.
        std::string dna;  // The word's text, m_Length lower-case letters; empty in an empty row.
    };

    static constexpr int kCodes = 4096;   // Word codes of the longest words (L = 6).
    static constexpr int kRows = 200;     // Most rows of the ranked table.
    static constexpr int kEntries = 601;  // Profile entries.

    CDnaDoc();
    ~CDnaDoc() override;

    // Scroll extent of the sequence view in logical units; the view's paint sets it.
    CSize m_sizeDoc{800, 3000};
    // Base directions: for each base exactly one of its two flags is 1. The walk reads only
    // the _up flags (1 steps up, anything else down); the status pane reads the _dn flags.
    int16_t m_A_dn = 1, m_A_up = 0;
    int16_t m_C_dn = 0, m_C_up = 1;
    int16_t m_G_dn = 1, m_G_up = 0;
    int16_t m_T_dn = 0, m_T_up = 1;
    int16_t m_Ready_Graph = 0;      // 1: the walk profile may be drawn.
    int16_t m_Ready_Table = 0;      // 1: sort_arr may be drawn.
    int16_t m_Ready = 0;            // 1: a file was chosen (set by the view's open command).
    int16_t flag_eq_file = 0;       // Next walk: 0 a fresh walk over the whole range, 1 a zoom.
    int16_t ThisFileTableDone = 0;  // 1: the table was computed from the chosen file.
    int16_t ThisFileGraphDone = 0;  // 1: the profile was computed from the chosen file.
    // True when the last computation could not open (or read) its file; a walk also needs a
    // file it can go back in, not a pipe. Its results are then the empty ones, not the
    // file's, and its ThisFile...Done flag stays 0 so the next command tries again.
    bool m_OpenFailed = false;
    // True when the file changed while the last computation read it: its results are then
    // those of no state of the file, and the next zoom scans the file again.
    bool m_InputChanged = false;
    // Why the last computation found no sequence in its file, empty when it found one: "no
    // sequence found (no ORIGIN line)", "the sequence section is empty", or for a walk "the
    // sequence is not numbered from 1 (the first number found is '61')". Its results are then
    // the empty ones, which the window does not show as the file's.
    std::string m_NoSequence;
    static constexpr const char* kNoOrigin = "no sequence found (no ORIGIN line)";
    static constexpr const char* kEmptySection = "the sequence section is empty";

    // Threads the word table is counted on: 0 means one per processor core. The result is
    // the same for any number.
    int threads = 0;
    // Bytes a counting thread takes at a time; tests set a few bytes to put chunk ends
    // everywhere.
    std::size_t chunk_bytes = parallel_table::kDefaultChunkBytes;
    // Line starts of the sequence section whose state an earlier reading of the same file
    // found (the command line's record index): the word table's threads then count from
    // them without tallying the chunks first. Left empty by the windows.
    std::vector<parallel_table::KnownStart> known_starts;
    // Chunks of the sequence section that another reading of the same file hands over as it
    // reads them (the command line's record index): the word table's threads then count
    // them without reading the file a second time. Used by one computation, then dropped.
    std::shared_ptr<parallel_table::KnownChunks> known_chunks;

    ByteStream fp;  // The sequence file while a computation runs.
    // Opens OldFileName for each computation: the file itself in the windows; the command
    // line may hand over standard input or one record of a file instead.
    input::Opener open_input = input::OpenFile;
    std::string OldFileName;  // Path of the file chosen by the user.
    // The record of OldFileName that open_input reads, when the file holds several: its
    // name; empty when the file is read whole.
    std::string RecordName;
    std::string NewFileName;  // Path of the file the last computation read.
    std::string string;       // The word text made by the last ConvertNumStr.

    // Positions and levels are 64-bit, so that a record longer than 2^31 bases is walked
    // and zoomed into exactly.
    int64_t min_num = 1;       // First position of the zoom range.
    int64_t init_min_num = 0;  // 1 after a whole-range scan; 0: none found yet.
    int64_t prev_min_num = 0;  // First position requested for the previous walk.
    int64_t base = 0;          // The walk's level just before min_num (the graph's middle label).
    std::array<int64_t, kEntries> step{};  // Entry k: level after k blocks, relative to base.
    int64_t max_step = 0;                  // Largest absolute level among the entries written.
    int16_t limit_array = kRows;           // Rows of the ranked table: min(200, 4^L).
    int16_t m_Max_array = 64;              // Word codes of the last table's length: 4^L.
    int32_t max_app = 0;                   // The ranking's working count.
    int64_t scale = 1;                     // Bases per profile entry.
    // Before the summation the most blocks to begin; after it the entries to draw (0 to
    // max_array - 1); -1 when not even one block was begun.
    int64_t max_array = 0;
    int64_t init_start = 0;  // Offset just after the first sequence line's number "1".
    int64_t start = 0;       // Offset of the first character the walk reads.
    int64_t init_end = 0;    // The end of the file as the whole-range scan found it.
    int64_t end = 0;         // Offset of the character at the walk's end bound.
    int64_t max_num = 0;     // Last position of the zoom range; then the last one read.
    // Last position of the whole sequence as far as known: the number of the last numbered
    // line after a whole-range scan, raised by a walk that reads further.
    int64_t init_max_num = 0;
    int64_t prev_max_num = 0;  // Last position requested for the previous walk.
    int64_t num = 0;           // The position number last read (shown by the trace).
    uint16_t m_Length = 3;     // Word length of the table, 3 to 6.
    std::array<dna_comb, kCodes> dna_array{};  // Word counts by word code.
    std::array<sort, kRows> sort_arr{};        // The ranked table, most frequent word first.

    CSize GetDocSize() const { return m_sizeDoc; }

    // Counts the words of m_Length bases that tile the sequence of OldFileName and ranks
    // them into sort_arr: limit_array rows, counts non-increasing, ties and the rows of count
    // 0 in ascending word code, no word twice. Sets m_Ready_Table; updates all views.
    void ReadFileTable();
    // Computes the walk profile of OldFileName: with flag_eq_file 0 over the whole range
    // (found anew), with 1 over min_num..max_num. Sets m_Ready_Graph; updates all views.
    void ReadFileGraph();

    // Ranks dna_array into sort_arr (counts taken are set to 0 in dna_array).
    void sort_array();
    // The text of word code `code` for m_Length into `string`.
    void ConvertNumStr(int16_t code);
    void free_sort_arr();     // Empties all 200 rows.
    void initialise_array();  // Sets all 4096 counts to 0.
    // Sums the walk from `start` into step, with scale and max_array set.
    void enter_step_data();
    // From just after the number "1": the last numbered line into init_max_num, init_end.
    void read_max_line();
    // The whole-range scan of the open file: on success the whole range and its bounds, and
    // min_num..max_num set to it; false when there is no ORIGIN line, no token after it, or
    // its first position number is not 1.
    bool Find_max_min();
    // Locates the start bound of position `number` into `start`, and the walk's level before
    // it into `base`. Nothing is read from a start beyond the data.
    void find_start(int64_t number);
    // Locates the end bound of position `number` into `end`: the walk ends with the group
    // that holds it, or reads to the end when it lies beyond the data.
    void find_end(int64_t number);

    // Level change of each character class under the current directions: bases +1 or -1,
    // other characters 0.
    std::array<int8_t, 8> StepTable() const;

    bool OnNewDocument() override;

    // A sequence line met by a scan from the first sequence line: where a later scan can
    // resume, just after the line's number, and what the walk had counted before the line.
    struct LineMark {
        int64_t number = 0;        // The line's number.
        int64_t offset = 0;        // File offset just after the number.
        int64_t chars_before = 0;  // Group characters before the line.
        int64_t level_before = 0;  // The walk's level over them.
    };
    // One sequence line in this many is marked; tests mark more to test with small files.
    int32_t marked_lines = 1024;
    // The marks that a zoom's range bounds start from; they last while the file is the one
    // scanned and the directions are those they were counted with.
    const std::vector<LineMark>& LineMarks() const { return line_marks_; }

    // Whether the sequence lines' numbers never decrease, once a scan has seen them all: a
    // locate then stops at the first line numbered above the position sought.
    enum class LineOrder { kUnknown, kAscending, kNotAscending };

    // The threads that `threads` asks for.
    int ThreadsToUse() const;

  protected:
    // Sets the parameters and flags to their defaults.
    void InitDocument();

  private:
    // Where a position number lies in the character stream of the base groups.
    struct Location {
        bool any_line = false;     // Some sequence line has a number at most the one sought.
        bool found = false;        // The data reaches the position.
        int64_t offset = 0;        // File offset of its character.
        int64_t level_before = 0;  // The walk's level over the characters before it.
    };
    Location Locate(int64_t number);
    // Moves past the line whose first token is "ORIGIN"; false when there is none.
    bool SkipToSequenceSection();
    // The consistent empty profile of a walk that found no whole range.
    void SetEmptyProfile();

    // The marks to fill during a scan from the first sequence line: null when those kept
    // hold for the current directions already.
    std::vector<LineMark>* MarksToRecord();
    // The last mark in file order numbered at most `number`, or the first line's.
    const LineMark& MarkFor(int64_t number) const;

    SectionReader reader_;
    SectionReader::State init_state_;   // The reader's state at init_start.
    SectionReader::State start_state_;  // The reader's state at start.
    FileIdentity scanned_;              // The file as the last whole-range scan found it.
    LineOrder lines_order_ = LineOrder::kUnknown;  // Found by a scan that saw every line.
    std::vector<LineMark> line_marks_;     // In file order; the first is the first sequence line.
    std::array<int8_t, 8> marks_steps_{};  // The directions the marks' levels were summed with.
};
