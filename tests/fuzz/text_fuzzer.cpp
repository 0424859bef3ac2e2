// Feeds arbitrary bytes to the text document as a text file, from memory, and checks the ranked
// list against the plain chain model; then reads the same file again with an allocation failing
// (chosen by the first byte), which counts on one thread, and once more on one thread after the
// failure was reported, which must give the first result again (only the first reading may start
// a counting thread). When the input needs fewer allocations than that, the second reading is a
// whole one on one thread and is checked against the model itself. One document serves every input,
// as one window reads file after file, so nothing of an earlier input may survive into the next.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "input/memory_source.h"
#include "tests/text/chain_model.h"
#include "text/txtdoc.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameAsModel(const CTxtDoc& doc, const std::vector<chain_model::Row>& model) {
    for (int j = 0; j < CTxtDoc::kRankedRows; ++j) {
        const names& row = doc.array_names[j];
        if (j < static_cast<int>(model.size())) {
            if (row.app != model[j].app || row.word != model[j].word) return false;
        } else if (row.app != 0 || !row.word.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<chain_model::Row> model = chain_model::Rank(text);

    // One document for every input, as a window reads file after file.
    static CTxtDoc doc;
    // Two threads and chunks of a few dozen bytes put chunk ends, and the joining of the
    // chunks' counts, inside the input when the second byte leaves 1 modulo 4 (the byte
    // chooses the chunk size too), in at most about eight chunks. Otherwise the whole input is
    // one chunk, counted by the same code on the calling thread alone: a second thread, its
    // start and each time one thread waits for the other, costs more than all the counting of
    // a short input, so only the inputs that ask for it pay. (The kept "sample" text is one
    // chunk; "sample_chunked", its beginning, is nine.)
    doc.threads = 2;
    const std::uint8_t chunking = size > 1 ? data[1] : 0;
    doc.chunk_bytes =
        chunking % 4 == 1 ? std::max<std::size_t>(16 + chunking / 4, size / 8) : size + 1;
    doc.m_FileName = "fuzz.txt";
    doc.open_input = input::MemoryOpener(std::string(text));
    doc.ReadFile();
    Check(doc.m_ready == 1 && !doc.m_OpenFailed && doc.Flag_Memory == 1);
    Check(SameAsModel(doc, model));

    const int fail_at = size > 0 ? data[0] % 16 + 1 : 1;
    int calls = 0;
    doc.before_allocation = [&calls, fail_at] {
        if (++calls == fail_at) throw std::bad_alloc();
    };
    doc.ReadFile();
    const bool failed = calls >= fail_at;
    Check(doc.m_ready == (failed ? 0 : 1));
    Check(doc.Flag_Memory == (failed ? 0 : 1));
    Check(doc.word_counts.size() == 0);
    doc.before_allocation = nullptr;
    // No allocation failed: that was a whole reading on one thread, exactly the one below.
    if (!failed) {
        Check(SameAsModel(doc, model));
        return 0;
    }

    doc.Flag_Memory = 1;
    doc.threads = 1;
    doc.ReadFile();
    Check(doc.m_ready == 1 && SameAsModel(doc, model));
    return 0;
}
