// Life cycle of the sequence document and its word table.
#include "sequence/dnadoc.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

#include "platform/trace.h"
#include "sequence/char_class.h"
#include "sequence/parallel_table.h"

namespace {

// The first `codes` totals into the table's cells, each held to the cell's range. Out of
// line, so that the fuzz build can leave this fixed loop out of its coverage.
[[gnu::noinline]] void CopyCounts(const int64_t* totals, int codes, CDnaDoc::dna_comb* cells) {
    for (int code = 0; code < codes; ++code)
        cells[code].app = static_cast<int32_t>(
            std::min<int64_t>(totals[code], std::numeric_limits<int32_t>::max()));
}

// Known starts further apart than this are not counted from: the chunk would take too much
// room.
constexpr std::size_t kMostKnownChunkBytes = std::size_t{8} << 20;

}  // namespace

CDnaDoc::CDnaDoc() { InitDocument(); }

CDnaDoc::~CDnaDoc() { free_sort_arr(); }

bool CDnaDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    InitDocument();
    return true;
}

void CDnaDoc::InitDocument() {
    m_Length = 3;
    m_A_dn = 1, m_A_up = 0;
    m_C_dn = 0, m_C_up = 1;
    m_G_dn = 1, m_G_up = 0;
    m_T_dn = 0, m_T_up = 1;
    limit_array = kRows;
    m_Ready_Graph = m_Ready_Table = m_Ready = 0;
    NewFileName.clear();
    OldFileName.clear();
    RecordName.clear();
    ThisFileTableDone = ThisFileGraphDone = 0;
    m_OpenFailed = false;
    m_InputChanged = false;
}

int CDnaDoc::ThreadsToUse() const {
    if (threads > 0) return threads;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void CDnaDoc::free_sort_arr() {
    for (sort& row : sort_arr) {
        row.app = 0;
        row.dna.clear();
    }
}

void CDnaDoc::initialise_array() { dna_array = {}; }

bool CDnaDoc::SkipToSequenceSection() {
    static constexpr std::string_view kOrigin = "ORIGIN";
    for (;;) {
        int c = fp.Get();
        while (c != -1 && c != '\n' && char_class::IsBlank(static_cast<char>(c))) c = fp.Get();
        if (c == -1) return false;
        if (c == '\n') continue;  // A blank line has no first token.
        // Compare the line's first token; one byte past "ORIGIN" is enough to refuse it.
        char token[kOrigin.size() + 1];
        size_t length = 0;
        while (c != -1 && !char_class::IsBlank(static_cast<char>(c))) {
            if (length < sizeof token) token[length++] = static_cast<char>(c);
            c = fp.Get();
        }
        if (c != '\n' && c != -1) fp.SkipLine();
        if (std::string_view(token, length) == kOrigin) return true;
    }
}

void CDnaDoc::ReadFileTable() {
    BeginWaitCursor();
    initialise_array();
    free_sort_arr();
    // The length dialog and the command line keep L in 3..6; never index past the counters.
    m_Length = std::clamp<uint16_t>(m_Length, 3, 6);
    NewFileName = OldFileName;
    m_OpenFailed = !fp.Open(open_input(NewFileName).source);
    m_InputChanged = false;
    m_NoSequence.clear();
    if (!m_OpenFailed) {
        // Words tile the bases of all groups in order, across group and line ends; a
        // non-base character is skipped, and a partial word at the end is dropped.
        auto counts = std::make_unique<parallel_table::Counts>();
        if (SkipToSequenceSection()) {
            // The trace names lines in file order, which the chunks keep on one thread.
            const int threads = AfxTraceEnabled() ? 1 : ThreadsToUse();
            const std::shared_ptr<parallel_table::KnownChunks> handed = std::move(known_chunks);
            const bool counted =
                threads > 1 &&
                ((handed && parallel_table::CountFromKnownChunks(fp, m_Length, threads, *handed,
                                                                 kMostKnownChunkBytes, *counts)) ||
                 parallel_table::CountFromStarts(fp, m_Length, threads, known_starts,
                                                 kMostKnownChunkBytes, *counts));
            if (!counted) parallel_table::Count(fp, m_Length, threads, chunk_bytes, *counts);
            if (counts->number_read) num = counts->last_number;
            if (!counts->any_group) m_NoSequence = kEmptySection;
        } else {
            m_NoSequence = kNoOrigin;
        }
        // Codes past 4^L are never counted; they keep the zeros initialise_array left.
        CopyCounts(counts->words.data(), 1 << (2 * m_Length), dna_array.data());
        m_OpenFailed = fp.ReadFailed();
        m_InputChanged = fp.SourceChanged();
        fp.Close();
        if (m_OpenFailed) initialise_array();
    }
    m_Max_array = static_cast<int16_t>(1 << (2 * m_Length));
    sort_array();
    m_Ready_Table = 1;
    ThisFileTableDone = m_OpenFailed ? 0 : 1;
    EndWaitCursor();
    UpdateAllViews(nullptr, 0);
}

void CDnaDoc::sort_array() {
    limit_array = std::min<int16_t>(m_Max_array, kRows);
    // The codes with a positive count, largest count first; a stable sort keeps equal counts
    // in ascending code order.
    std::array<int16_t, kCodes> order;
    int counted = 0;
    for (int code = 0; code < m_Max_array; ++code)
        if (dna_array[code].app > 0) order[counted++] = static_cast<int16_t>(code);
    std::stable_sort(order.begin(), order.begin() + counted,
                     [this](int16_t a, int16_t b) { return dna_array[a].app > dna_array[b].app; });
    // A word never stands twice: after the counted words the rows take the codes not yet
    // listed, in ascending order, with count 0.
    std::array<bool, kCodes> listed{};
    int next_unlisted = 0;
    for (int i = 0; i < limit_array; ++i) {
        int code;
        if (i < counted) {
            code = order[i];
            max_app = dna_array[code].app;
            dna_array[code].app = 0;  // Taken, as the ranking has always left it.
        } else {
            while (listed[next_unlisted]) ++next_unlisted;
            code = next_unlisted;
            max_app = 0;
        }
        listed[code] = true;
        ConvertNumStr(static_cast<int16_t>(code));
        sort_arr[i].app = max_app;
        sort_arr[i].dna = std::move(string);
    }
}

void CDnaDoc::ConvertNumStr(int16_t code) {
    static constexpr char kLetters[] = {'a', 'g', 'c', 't'};
    // The first base is the lowest base-4 digit.
    string.assign(m_Length, 'a');
    unsigned rest = static_cast<uint16_t>(code);
    for (unsigned p = 0; p < m_Length; ++p) {
        string[p] = kLetters[rest & 3u];
        rest >>= 2;
    }
}
