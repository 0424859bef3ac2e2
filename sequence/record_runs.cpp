/*
 * Drives the sequence document without a window: binds it to an opener, sets the parameters and
 * flags that a dialog's OK would set, and calls its read methods, which leave results and failure
 * flags in the document. Each walk is copied out before the next zoom overwrites the range in that
 * same document.
 */
#include "sequence/record_runs.h"

namespace {

// The document as the window's new document is, bound to the record.
void Bind(CDnaDoc& doc, const input::Opener& opener, int threads) {
    doc.OnNewDocument();
    doc.OldFileName = "record";
    doc.open_input = opener;
    doc.m_Ready = 1;
    doc.threads = threads;
}

RecordWalk TakeWalk(const CDnaDoc& doc) {
    // Filled by position: the order must match RecordWalk's fields, whose eight numbers share one
    // type, so a swap would still compile.
    RecordWalk walk{doc.min_num,      doc.max_num,      doc.scale,
                    doc.max_array,    doc.base,         doc.max_step,
                    doc.init_min_num, doc.init_max_num, {}};
    for (int i = 0; i < doc.max_array; ++i) walk.points.push_back(doc.step[i]);
    return walk;
}

}  // namespace

void RunRecordTable(CDnaDoc& doc, const input::Opener& opener, uint16_t length, int threads) {
    Bind(doc, opener, threads);
    doc.m_Length = length;
    doc.m_Ready_Table = 0;
    doc.ReadFileTable();
}

std::vector<RecordWalk> RunRecordWalks(CDnaDoc& doc, const input::Opener& opener,
                                       const bool (&up)[4],
                                       const std::vector<std::pair<int64_t, int64_t>>& zooms,
                                       int threads) {
    Bind(doc, opener, threads);
    doc.m_A_up = up[0], doc.m_A_dn = !up[0];
    doc.m_C_up = up[1], doc.m_C_dn = !up[1];
    doc.m_G_up = up[2], doc.m_G_dn = !up[2];
    doc.m_T_up = up[3], doc.m_T_dn = !up[3];
    doc.m_Ready_Graph = 0;
    // 0 asks for a fresh walk; the zooms below set 1.
    doc.flag_eq_file = 0;
    doc.ReadFileGraph();
    std::vector<RecordWalk> walks;
    if (doc.m_OpenFailed || doc.m_InputChanged || !doc.m_NoSequence.empty()) return walks;
    walks.push_back(TakeWalk(doc));
    for (const auto& [first, last] : zooms) {
        doc.min_num = first;
        doc.max_num = last;
        doc.flag_eq_file = 1;
        doc.ReadFileGraph();
        // Walks already taken are kept: if the second of three zooms fails, two are returned, the
        // whole walk and the first zoom.
        if (doc.m_OpenFailed || doc.m_InputChanged) return walks;
        walks.push_back(TakeWalk(doc));
    }
    return walks;
}
