// Life cycle of the sequence document and its word table.
#include "sequence/dnadoc.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/trace.h"
#include "sequence/char_class.h"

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
    ThisFileTableDone = ThisFileGraphDone = 0;
    m_OpenFailed = false;
    m_InputChanged = false;
}

void CDnaDoc::free_sort_arr() {
    for (sort& row : sort_arr) {
        row.app = 0;
        row.dna.clear();
    }
}

void CDnaDoc::initialise_array() {
    for (dna_comb& cell : dna_array) cell.app = 0;
}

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

namespace {

// Counts the words of L bases that tile the base-group characters handed to it.
class TiledWordCounter {
  public:
    TiledWordCounter(unsigned length, const SectionReader& reader)
        : word_bits_(2 * length), reader_(reader), trace_(AfxTraceEnabled()) {}

    bool OnLine(int32_t) { return true; }
    bool OnGroup() {
        any_group = true;
        return true;
    }
    const char* OnRun(const char* p, const char* end) {
        unsigned code = code_;
        unsigned bits = bits_;
        unsigned lane = lane_;
        int64_t skipped = 0;
        for (; p < end; ++p) {
            const uint8_t cls = char_class::ClassOf(*p);
            if (cls > char_class::kT) {
                if (cls >= char_class::kBlank) break;
                ++skipped;  // A non-base character fills no position of the word.
                continue;
            }
            code |= unsigned{cls} << bits;
            bits += 2;
            if (bits == word_bits_) {
                ++counts_[code * kLanes + lane];
                lane = (lane + 1) % kLanes;
                code = 0;
                bits = 0;
            }
        }
        code_ = code;
        bits_ = bits;
        lane_ = lane;
        // Traced here, not in the loop, so that the loop keeps its values in registers.
        if (trace_)
            for (; skipped > 0; --skipped) AfxTrace("problem  in line %d!!!\n", reader_.number());
        return p;
    }

    // The count of word code `code`.
    int64_t Count(int code) const {
        int64_t total = 0;
        for (unsigned lane = 0; lane < kLanes; ++lane) total += counts_[code * kLanes + lane];
        return total;
    }

    static constexpr bool stopped = false;
    bool any_group = false;  // Some base group was read.

  private:
    // Consecutive words go to different counters, so that a run of equal words does not
    // wait on one counter's previous increment.
    static constexpr unsigned kLanes = 4;
    std::array<int64_t, CDnaDoc::kCodes * kLanes> counts_{};
    const unsigned word_bits_;
    const SectionReader& reader_;
    const bool trace_;
    unsigned code_ = 0;  // The word so far, first base lowest.
    unsigned bits_ = 0;  // Two bits per base taken.
    unsigned lane_ = 0;
};

}  // namespace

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
        auto counter = std::make_unique<TiledWordCounter>(m_Length, reader_);
        if (SkipToSequenceSection()) {
            reader_.Reset(&fp, false, SectionReader::State{});
            reader_.Scan(*counter);
            num = reader_.number();
            if (!counter->any_group) m_NoSequence = kEmptySection;
        } else {
            m_NoSequence = kNoOrigin;
        }
        for (int i = 0; i < kCodes; ++i) {
            dna_array[i].app = static_cast<int32_t>(
                std::min<int64_t>(counter->Count(i), std::numeric_limits<int32_t>::max()));
        }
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
