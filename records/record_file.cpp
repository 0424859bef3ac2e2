#include "records/record_file.h"

#include "input/decompressor.h"
#include "input/file_source.h"
#include "input/spool.h"
#include "records/record_files.h"

namespace records {
namespace {

// Reads `inner` from its first byte whatever its own position, so that each reading of the
// kept file starts afresh.
class FromStart final : public input::SeekableSource {
  public:
    explicit FromStart(input::Source& inner) : SeekableSource(inner.Name()), inner_(inner) {}
    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        const std::ptrdiff_t got = inner_.ReadAt(buffer, n, offset);
        if (got < 0) SetError(inner_.Error());
        return got;
    }
    input::FileIdentity Identity() const override { return inner_.Identity(); }
    input::FileIdentity CurrentIdentity() const override { return inner_.CurrentIdentity(); }

  private:
    input::Source& inner_;
};

// Moves `files` to record `index`, indexed; false when there is no such record or a read
// failed.
bool MoveToRecord(RecordFiles& files, int index) {
    if (!files.Start()) return false;
    while (files.Next()) {
        const bool on_threads = files.info().index == 1 && files.IndexOnThreads(0);
        if (files.Failed()) return false;
        if (files.info().index != index) continue;
        return on_threads || files.Index();
    }
    return false;
}

}  // namespace

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {}

RecordFile::~RecordFile() = default;

std::shared_ptr<RecordFile> RecordFile::Read(const std::string& path) {
    std::shared_ptr<RecordFile> file(new RecordFile(path));
    if (file->OpenFile()) file->List();
    return file;
}

bool RecordFile::OpenFile() {
    chosen_files_.reset();
    chosen_view_.reset();
    chosen_ = 0;
    seekable_.reset();
    input::Opened opened = input::OpenFile(path_);
    if (!opened) {
        error_ = opened.error;
        return false;
    }
    identity_ = opened.source->Identity();
    const input::Source* const raw = opened.source.get();
    std::unique_ptr<input::Source> source = input::Decompressing(std::move(opened.source));
    compressed_ = source.get() != raw;
    if (!source->Seekable()) {
        input::Opened spooled = input::Spooled(std::move(source));
        if (!spooled) {
            error_ = spooled.error;
            return false;
        }
        source = std::move(spooled.source);
    }
    seekable_ = std::move(source);
    error_.clear();
    return true;
}

void RecordFile::List() {
    FromStart view(*seekable_);
    RecordFiles files(view);
    if (!files.Start()) {
        error_ = files.Error();
        return;
    }
    format_ = files.format();
    while (files.Next()) {
        const bool on_threads = files.info().index == 1 && files.IndexOnThreads(0);
        if (files.Failed() || (!on_threads && !files.Index())) break;
        ++record_count_;
        if (records_.size() < kMostListed)
            records_.push_back({files.info(), files.Report().characters});
    }
    if (files.Failed()) error_ = files.Error();
}

input::Opened RecordFile::OpenRecord(int index) {
    // A file rewritten since it was read is read again, as a window reads its file anew for
    // each computation.
    if (!seekable_ || !(input::IdentityOf(path_) == identity_)) {
        if (!OpenFile()) return input::Opened{nullptr, error_};
    }
    if (chosen_ != index || !chosen_files_) {
        chosen_files_.reset();
        chosen_view_ = std::make_unique<FromStart>(*seekable_);
        auto files = std::make_unique<RecordFiles>(*chosen_view_);
        if (!MoveToRecord(*files, index)) {
            const std::string reason =
                files->Failed() ? files->Error() : "no record " + std::to_string(index);
            return input::Opened{nullptr, reason};
        }
        chosen_files_ = std::move(files);
        chosen_ = index;
    }
    return input::Opened{chosen_files_->Open(), {}};
}

input::Opener RecordFile::Opener(int index) {
    return
        [file = shared_from_this(), index](const std::string&) { return file->OpenRecord(index); };
}

}  // namespace records
