// Fuzz target for the k-mer spectrum and the reading back of count tables: arbitrary bytes
// as a sequence file, read through the record readers into the counter, each spectrum
// checked against a plain count of the characters the records held; and the same bytes as
// a count table for merge, which must either refuse them or sum to what it says it summed.
// The first two bytes choose k, the step, canonical counting, the threads and the round size;
// the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "analysis/kmers/kmer_code.h"
#include "analysis/kmers/kmer_merge.h"
#include "analysis/kmers/kmer_table_reader.h"
#include "analysis/kmers/kmers.h"
#include "input/memory_source.h"
#include "records/read_records.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Hands every record to the counter and keeps its characters for the plain count.
class Tee : public records::SequenceSink {
  public:
    explicit Tee(records::SequenceSink& sink) : sink_(sink) {}
    void BeginRecord(const records::RecordInfo& info) override {
        sink_.BeginRecord(info);
        sequences.emplace_back();
    }
    void Characters(const char* p, std::size_t n) override {
        sink_.Characters(p, n);
        sequences.back().append(p, n);
    }
    void EndRecord() override { sink_.EndRecord(); }
    std::vector<std::string> sequences;

  private:
    records::SequenceSink& sink_;
};

// Every start, every word cut out and looked at letter by letter.
std::map<std::string, std::uint64_t> PlainCount(const std::string& record,
                                                const analysis::KmerSettings& s,
                                                std::uint64_t& skipped) {
    std::map<std::string, std::uint64_t> counts;
    const std::size_t k = static_cast<std::size_t>(s.k);
    for (std::size_t start = 0; start + k <= record.size();
         start += static_cast<std::size_t>(s.step)) {
        std::string word = record.substr(start, k);
        for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (word.find_first_not_of("acgt") != std::string::npos) {
            ++skipped;
            continue;
        }
        if (s.canonical) {
            std::string reverse(word.rbegin(), word.rend());
            for (char& c : reverse) c = c == 'a' ? 't' : c == 'c' ? 'g' : c == 'g' ? 'c' : 'a';
            word = std::min(word, reverse);
        }
        ++counts[word];
    }
    return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    analysis::KmerSettings settings;
    settings.k = 1 + data[0] % analysis::kMaxKmerLength;
    settings.step = 1 + (data[0] >> 5);
    settings.canonical = data[1] & 1;
    settings.per_record = true;
    settings.threads = 1 + (data[1] >> 1 & 3);
    settings.round_chars = static_cast<std::size_t>(settings.k) + (data[1] >> 3);
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::vector<analysis::KmerSpectrum> spectra;
    analysis::KmerCounter counter(
        settings, [&](analysis::KmerSpectrum&& s) { spectra.push_back(std::move(s)); });
    Tee tee(counter);
    const auto source = input::MemorySource("fuzz", file);
    const records::ReadReport report = records::ReadRecords(*source, tee);
    counter.Finish();
    if (report.error.empty()) {
        Check(spectra.size() == tee.sequences.size());
        for (std::size_t r = 0; r < spectra.size(); ++r) {
            std::uint64_t skipped = 0;
            const auto expected = PlainCount(tee.sequences[r], settings, skipped);
            std::map<std::string, std::uint64_t> seen;
            spectra[r].counts.ForEach([&](std::uint64_t code, std::uint64_t count) {
                seen[analysis::KmerText(code, settings.k)] = count;
            });
            Check(seen == expected);
            Check(spectra[r].skipped == skipped);
        }
    }

    // The tables read back sum to their words, in bounded memory with runs put aside.
    analysis::KmerSortLimits limits;
    limits.buffer_rows = 64;
    limits.fan_in = 3;
    analysis::KmerMerge merge(limits);
    if (!analysis::ReadKmerTables(input::MemorySource("fuzz", file), "fuzz", merge)) {
        std::uint64_t words = 0;
        std::uint64_t previous = 0;
        bool ascending = true;
        const bool merged = merge.Merge([&](const analysis::KmerRow& row) {
            ascending = ascending && (words == 0 || row.code > previous);
            previous = row.code;
            words += row.count;
        });
        Check(!merged || (ascending && words == merge.Words()));
    }
    return 0;
}
