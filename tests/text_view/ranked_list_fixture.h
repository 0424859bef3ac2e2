// Fills a text document's ranked list directly, as a complete read would leave it, so that
// the renderers can be checked on exactly the rows a test needs.
#pragma once

#include <string>
#include <vector>

#include "text/txtdoc.h"

struct RankedRow {
    std::string word;
    int count;
};

inline void SetRankedList(CTxtDoc& doc, const std::vector<RankedRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        doc.array_names[i].word = rows[i].word;
        doc.array_names[i].app = rows[i].count;
    }
    doc.m_ready = 1;
}

// `n` rows of distinct words ("w0", "w1", ...) with counts n + base - 1 down to base.
inline std::vector<RankedRow> DescendingRows(int n, int base) {
    std::vector<RankedRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back({"w" + std::to_string(i), n - 1 - i + base});
    return rows;
}
