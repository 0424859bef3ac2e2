// A sequence file as the windows read it: opened as a regular file only (never a FIFO or a
// device), decompressed into an unlinked temporary copy when it is compressed, its records
// listed with their lengths, and one chosen record handed out as a file of its own
// (RecordFiles) to every computation that asks for it. The copy and the chosen record's index
// are kept while the file stays as it was; a file that changed on disk is opened and read
// again. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/file_identity.h"
#include "input/source.h"
#include "records/format.h"
#include "records/sequence_sink.h"

namespace records {

class RecordFiles;

// One record of the list: its name, its 1-based index and its sequence characters.
struct ListedRecord {
    RecordInfo info;
    int64_t characters = 0;
};

class RecordFile : public std::enable_shared_from_this<RecordFile> {
  public:
    // Records listed at most; a read set may hold millions, and a list to choose from does
    // not need them all. The others are still counted.
    static constexpr std::size_t kMostListed = 100000;

    // Opens the file at `path` and lists its records.
    static std::shared_ptr<RecordFile> Read(const std::string& path);
    ~RecordFile();

    // Why the file cannot be read as sequence records, empty when it can: the system's
    // reason, a decoder's ("gzip: unexpected end of file"), or kNotSequenceFile.
    const std::string& error() const { return error_; }
    bool compressed() const { return compressed_; }
    Format format() const { return format_; }
    // The first kMostListed records, in file order, and how many there are in all.
    const std::vector<ListedRecord>& records() const { return records_; }
    int64_t record_count() const { return record_count_; }

    // Opens record `index` (1-based) of this file, anew for each call: a seekable source of
    // the record alone, as RecordFiles lays it out. The path passed is ignored; the file is
    // the one read. Fails with the reason when the file can no longer be opened or read, or
    // no longer holds that record.
    input::Opener Opener(int index);

  private:
    explicit RecordFile(std::string path);
    // Opens path_ into seekable_; false (error_ set) when it cannot be had.
    bool OpenFile();
    // Lists the records of seekable_.
    void List();
    // The source of record `index`, from the kept copy while the file is unchanged.
    input::Opened OpenRecord(int index);

    const std::string path_;
    input::FileIdentity identity_;             // The file as it was opened.
    std::unique_ptr<input::Source> seekable_;  // The file, or its decompressed copy.
    std::string error_;
    bool compressed_ = false;
    Format format_ = Format::kBare;
    std::vector<ListedRecord> records_;
    int64_t record_count_ = 0;
    // The record handed out last, indexed, over its own view of seekable_.
    int chosen_ = 0;
    std::unique_ptr<input::Source> chosen_view_;
    std::unique_ptr<RecordFiles> chosen_files_;
};

}  // namespace records
