#include "input/bgzf_source.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "input/decoder.h"

namespace input {
namespace {

// BGZF members decompress to at most 64 KiB, and are at most 64 KiB long.
constexpr std::size_t kMostBlockBytes = std::size_t{1} << 16;
// Compressed bytes that one job decodes, at most: some hundred members, a few MiB of output.
constexpr std::size_t kJobInput = std::size_t{512} << 10;
// The compressed input read at a time once the members are no longer BGZF.
constexpr std::size_t kTailInput = std::size_t{256} << 10;

uint32_t Little32(const unsigned char* p) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The length of the BGZF member at `p`, of which `available` bytes are held: its header says
// it in the extra subfield "BC". Nothing when the bytes held do not open a BGZF member (or
// not all of its header is held).
std::optional<std::size_t> BgzfBlockSize(const char* data, std::size_t available) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    if (available < 12 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8 || (p[3] & 4) == 0)
        return std::nullopt;
    const std::size_t extra = p[10] | (std::size_t{p[11]} << 8);
    if (available < 12 + extra) return std::nullopt;
    for (std::size_t at = 12; at + 4 <= 12 + extra;) {
        const std::size_t length = p[at + 2] | (std::size_t{p[at + 3]} << 8);
        if (p[at] == 'B' && p[at + 1] == 'C' && length == 2 && at + 6 <= 12 + extra)
            return (p[at + 4] | (std::size_t{p[at + 5]} << 8)) + 1;
        at += 4 + length;
    }
    return std::nullopt;
}

FileIdentity WithoutSize(FileIdentity identity) {
    identity.size = -1;  // The decompressed size is known only at the end.
    return identity;
}

class Bgzf final : public Source {
  public:
    Bgzf(std::unique_ptr<Source> raw, int threads) : Source(raw->Name()), raw_(std::move(raw)) {
        const unsigned wanted = threads > 0 ? static_cast<unsigned>(threads)
                                            : std::max(1u, std::thread::hardware_concurrency());
        window_ = wanted + 2;
        slots_.resize(window_);
        try {
            for (unsigned i = 0; i < wanted; ++i) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads only take longer; with none, Read decodes the jobs itself.
        }
    }

    ~Bgzf() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    std::ptrdiff_t Read(char* buffer, std::size_t n) override {
        while (current_.taken == current_.bytes.size) {
            if (!current_.error.empty()) {
                SetError(current_.error);
                return -1;
            }
            if (current_.tail) return ReadTail(buffer, n);
            if (current_.last) return 0;
            Job next = TakeNext();
            Recycle(std::move(current_.bytes));
            current_ = std::move(next);
        }
        const std::size_t count = std::min(n, current_.bytes.size - current_.taken);
        std::memcpy(buffer, current_.bytes.data.get() + current_.taken, count);
        current_.taken += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    FileIdentity Identity() const override { return WithoutSize(raw_->Identity()); }
    FileIdentity CurrentIdentity() const override { return WithoutSize(raw_->CurrentIdentity()); }

  private:
    // Bytes that are not cleared when they are made or used again.
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
        void Reserve(std::size_t n) {
            if (capacity < n) {
                data.reset(new char[n]);
                capacity = n;
            }
            size = n;
        }
    };

    // A run of whole BGZF members, decoded; or where the members stop being BGZF.
    struct Job {
        Buffer bytes;  // Decoded, up to a fault when `error` is set.
        std::size_t taken = 0;
        std::string error;
        bool last = false;        // The input ends after it.
        bool tail = false;        // From `tail_offset` on, the input is decoded in order.
        int64_t tail_offset = 0;  // Of the compressed input.
    };

    // A job's compressed members, cut out of the input in order.
    struct Cut {
        Buffer input;
        std::size_t members_end = 0;  // The members wholly held end here in `input`.
        std::size_t output = 0;       // Their decoded size, as their trailers say.
        Job job;
    };

    // Cuts the next job from the input; called in job order, under mutex_.
    Cut CutNext() {
        Cut cut;
        cut.input = Spare();
        cut.job.bytes = Spare();
        const int64_t begin = next_offset_;
        const std::size_t wanted = kJobInput + kMostBlockBytes;
        cut.input.Reserve(wanted);
        char* const input = cut.input.data.get();
        std::size_t held = 0;
        while (held < wanted) {
            const std::ptrdiff_t got =
                raw_->ReadAt(input + held, wanted - held, begin + static_cast<int64_t>(held));
            if (got < 0) {
                cut.job.error = raw_->Error();
                cutting_done_ = true;
                return cut;
            }
            if (got == 0) break;
            held += static_cast<std::size_t>(got);
        }
        std::size_t at = 0;
        while (at < kJobInput && at < held) {
            const std::optional<std::size_t> size = BgzfBlockSize(input + at, held - at);
            if (!size || *size < 18 || *size > held - at) break;
            const std::size_t decoded =
                Little32(reinterpret_cast<const unsigned char*>(input) + at + *size - 4);
            if (decoded > kMostBlockBytes) break;
            at += *size;
            cut.output += decoded;
        }
        cut.members_end = at;
        next_offset_ = begin + static_cast<int64_t>(at);
        if (at == held && held < wanted) {
            cut.job.last = true;  // Every byte of the input is in whole members.
            cutting_done_ = true;
        } else if (at == 0) {
            // Not a BGZF member here (another gzip member, bytes after the last, or a cut
            // member): the one-stream decoder goes on from here, with its own words.
            cut.job.tail = true;
            cut.job.tail_offset = begin;
            cutting_done_ = true;
        }
        return cut;
    }

    // Decodes the members of `cut` into its job.
    Job Decode(Cut cut, Decoder& decoder) {
        Job job = std::move(cut.job);
        job.bytes.Reserve(cut.output);
        std::span<const char> in(cut.input.data.get(), cut.members_end);
        std::span<char> out(job.bytes.data.get(), job.bytes.size);
        while (job.error.empty() && !in.empty()) {
            const std::size_t before = in.size() + out.size();
            const Decoder::Status status = decoder.Decode(in, out, true);
            if (status == Decoder::Status::kError) {
                job.error = std::string(decoder.Format()) + ": " + decoder.Error();
                break;
            }
            if (status == Decoder::Status::kEnd) break;
            if (in.size() + out.size() == before) {
                job.error = std::string(decoder.Format()) + ": compressed data is corrupt";
                break;
            }
        }
        job.bytes.size -= out.size();
        if (job.error.empty() && !in.empty())
            job.error = std::string(decoder.Format()) + ": compressed data is corrupt";
        Recycle(std::move(cut.input));
        return job;
    }

    // A buffer used before, while there is one: its pages are mapped already.
    Buffer Spare() {
        std::lock_guard lock(spare_mutex_);
        if (spare_.empty()) return {};
        Buffer buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
    }
    void Recycle(Buffer buffer) {
        if (buffer.data == nullptr) return;
        std::lock_guard lock(spare_mutex_);
        spare_.push_back(std::move(buffer));
    }

    void Work() {
        const std::unique_ptr<Decoder> decoder = GzipDecoder();
        for (;;) {
            std::size_t index;
            Cut cut;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    return stopping_ || cutting_done_ || claimed_ < taken_ + window_;
                });
                if (stopping_ || cutting_done_) return;
                index = claimed_++;
                cut = CutNext();
            }
            Job job = Decode(std::move(cut), *decoder);
            {
                std::lock_guard lock(mutex_);
                slots_[index % window_] = std::move(job);
            }
            ready_.notify_all();
        }
    }

    // The next job in order, waited for; decoded here when no thread could start.
    Job TakeNext() {
        std::unique_lock lock(mutex_);
        if (workers_.empty()) {
            Cut cut = CutNext();
            lock.unlock();
            if (!inline_decoder_) inline_decoder_ = GzipDecoder();
            return Decode(std::move(cut), *inline_decoder_);
        }
        std::optional<Job>& slot = slots_[taken_ % window_];
        ready_.wait(lock, [&] { return slot.has_value(); });
        Job job = std::move(*slot);
        slot.reset();
        ++taken_;
        lock.unlock();
        room_.notify_all();
        return job;
    }

    // Decodes the input from current_.tail_offset on in order, as the one-stream decoder
    // goes on after the members before it: the bytes decoded before a fault, then the fault.
    std::ptrdiff_t ReadTail(char* buffer, std::size_t n) {
        const std::string format = "gzip";
        if (!tail_failure_.empty()) return Fail(tail_failure_);
        if (tail_done_) return 0;
        if (!tail_decoder_) {
            tail_decoder_ = GzipDecoder();
            tail_offset_ = current_.tail_offset;
            char first = 0;
            const std::ptrdiff_t got = raw_->ReadAt(&first, 1, tail_offset_);
            if (got < 0) return Fail(raw_->Error());
            if (got == 0 && tail_offset_ > 0) return 0;  // The members ended with the input.
            if (got == 1 && first != '\x1f' && tail_offset_ > 0)
                return Fail(format + ": unexpected bytes after the compressed data");
            tail_input_.resize(kTailInput);
        }
        std::span<char> out(buffer, n);
        while (!out.empty()) {
            if (tail_in_.empty() && !tail_ended_) {
                const std::ptrdiff_t got =
                    raw_->ReadAt(tail_input_.data(), tail_input_.size(), tail_offset_);
                if (got < 0) {
                    tail_failure_ = raw_->Error();
                    break;
                }
                tail_offset_ += got;
                tail_ended_ = got == 0;
                tail_in_ = std::span<const char>(tail_input_.data(), static_cast<std::size_t>(got));
            }
            const std::size_t before = tail_in_.size() + out.size();
            const Decoder::Status status = tail_decoder_->Decode(tail_in_, out, tail_ended_);
            if (status == Decoder::Status::kError) {
                tail_failure_ = format + ": " + tail_decoder_->Error();
                break;
            }
            if (status == Decoder::Status::kEnd) {
                tail_done_ = true;
                break;
            }
            if (tail_in_.size() + out.size() == before) {
                // No step was possible with input and room to spare.
                if (tail_ended_) {
                    tail_failure_ = format + ": unexpected end of file";
                    break;
                }
                if (!tail_in_.empty()) {
                    tail_failure_ = format + ": compressed data is corrupt";
                    break;
                }
            }
        }
        const std::size_t written = n - out.size();
        if (written > 0) return static_cast<std::ptrdiff_t>(written);
        if (!tail_failure_.empty()) return Fail(tail_failure_);
        return 0;
    }

    std::ptrdiff_t Fail(const std::string& reason) {
        SetError(reason);
        current_.error = reason;
        current_.tail = false;
        return -1;
    }

    const std::unique_ptr<Source> raw_;
    std::size_t window_ = 2;  // Jobs held at once, decoded or being decoded.

    // Shared by the threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable ready_;  // A job was decoded.
    std::condition_variable room_;   // A job was taken, or the reader went away.
    std::vector<std::optional<Job>> slots_;
    int64_t next_offset_ = 0;    // Of the compressed input, where the next job begins.
    bool cutting_done_ = false;  // No job after the one that ends the members.
    std::size_t claimed_ = 0;    // Jobs cut.
    std::size_t taken_ = 0;      // Jobs taken in order.
    bool stopping_ = false;
    std::mutex spare_mutex_;
    std::vector<Buffer> spare_;  // Buffers of jobs done with, to be used again.

    // The reader's own.
    Job current_;
    std::unique_ptr<Decoder> inline_decoder_;
    std::unique_ptr<Decoder> tail_decoder_;
    std::string tail_input_;
    std::span<const char> tail_in_;
    int64_t tail_offset_ = 0;
    bool tail_ended_ = false;   // The compressed input has no more bytes.
    bool tail_done_ = false;    // The last member has ended.
    std::string tail_failure_;  // Why the decoding stopped, once the bytes before are out.

    std::vector<std::thread> workers_;  // Last: they start once everything is in place.
};

// A BGZF input whose every member is BGZF, read at any offset of its decompressed bytes: an
// index of where each member lies, in the input and once decompressed, finds the members that
// hold a stretch, and only those are decoded. Keeps no state between reads but each thread's
// decoder and the member it decoded last, so any number of threads may read it at once, and
// small reads one after another decode each member once.
class IndexedBgzf final : public SeekableSource {
  public:
    struct Member {
        int64_t offset = 0;   // Of its first decompressed byte.
        int64_t at = 0;       // Of its first byte in the input.
        uint32_t length = 0;  // In the input.
    };

    IndexedBgzf(std::unique_ptr<Source> raw, std::vector<Member> members, int64_t size)
        : SeekableSource(raw->Name()),
          raw_(std::move(raw)),
          members_(std::move(members)),
          size_(size),
          serial_(++sources_) {}

    std::ptrdiff_t ReadAt(char* buffer, std::size_t n, std::int64_t offset) override {
        if (offset < 0 || offset >= size_ || n == 0) return 0;
        // The member that holds `offset`, then the members after it while the read wants them,
        // at most kReadMembers of them at a time.
        auto member = std::upper_bound(members_.begin(), members_.end(), offset,
                                       [](int64_t at, const Member& m) { return at < m.offset; }) -
                      1;
        const int64_t want_end = std::min<int64_t>(size_, offset + static_cast<int64_t>(n));
        auto last = member;
        while (last + 1 != members_.end() && (last + 1)->offset < want_end &&
               last + 1 - member < kReadMembers)
            ++last;
        thread_local std::string input, decoded;
        thread_local std::unique_ptr<Decoder> decoder;
        // `decoded` holds member `decoded_member` of the source numbered `decoded_source`.
        thread_local std::uint64_t decoded_source = 0;
        thread_local std::ptrdiff_t decoded_member = -1;
        const std::ptrdiff_t member_number = member - members_.begin();
        if (member == last && decoded_source == serial_ && decoded_member == member_number) {
            const std::size_t count = static_cast<std::size_t>(want_end - offset);
            std::memcpy(buffer, decoded.data() + (offset - member->offset), count);
            return static_cast<std::ptrdiff_t>(count);
        }
        decoded_source = 0;  // `decoded` is about to change.
        const int64_t input_begin = member->at;
        const std::size_t input_size =
            static_cast<std::size_t>(last->at + last->length - input_begin);
        input.resize(input_size);
        for (std::size_t held = 0; held < input_size;) {
            const std::ptrdiff_t got =
                raw_->ReadAt(input.data() + held, input_size - held, input_begin + held);
            if (got < 0) return Failed(raw_->Error());
            if (got == 0) return Failed("gzip: unexpected end of file");  // The input shrank.
            held += static_cast<std::size_t>(got);
        }
        std::size_t done = 0;
        for (auto m = member; m <= last; ++m) {
            const int64_t m_end = m + 1 == members_.end() ? size_ : (m + 1)->offset;
            decoded.resize(static_cast<std::size_t>(m_end - m->offset));
            if (!decoder) decoder = GzipDecoder();
            std::span<const char> in(input.data() + (m->at - input_begin), m->length);
            std::span<char> out(decoded.data(), decoded.size());
            const Decoder::Status status = decoder->Decode(in, out, true);
            if (status != Decoder::Status::kEnd || !out.empty() || !in.empty()) {
                const std::string reason = status == Decoder::Status::kError
                                               ? "gzip: " + decoder->Error()
                                               : "gzip: compressed data is corrupt";
                decoder.reset();  // Its state is of no use after a fault.
                return Failed(reason);
            }
            const int64_t from = std::max(offset, m->offset);
            const int64_t to = std::min(want_end, m_end);
            std::memcpy(buffer + done, decoded.data() + (from - m->offset),
                        static_cast<std::size_t>(to - from));
            done += static_cast<std::size_t>(to - from);
        }
        decoded_source = serial_;
        decoded_member = last - members_.begin();
        return static_cast<std::ptrdiff_t>(done);
    }

    FileIdentity Identity() const override { return Sized(raw_->Identity()); }
    FileIdentity CurrentIdentity() const override {
        const FileIdentity now = raw_->CurrentIdentity();
        return now == raw_->Identity() ? Identity() : now;
    }

  private:
    // Members decoded for one read, at most: a few MiB.
    static constexpr std::ptrdiff_t kReadMembers = 64;

    FileIdentity Sized(FileIdentity identity) const {
        identity.size = size_;
        return identity;
    }
    std::ptrdiff_t Failed(const std::string& reason) {
        static std::mutex mutex;  // Any thread that reads may be the one.
        const std::lock_guard lock(mutex);
        SetError(reason);
        return -1;
    }

    const std::unique_ptr<Source> raw_;
    const std::vector<Member> members_;
    const int64_t size_;
    // Numbers the sources, so that a member a thread decoded is never taken for one of
    // another source, even one made later at the same address.
    static inline std::atomic<std::uint64_t> sources_{0};
    const std::uint64_t serial_;
};

}  // namespace

std::unique_ptr<Source> IndexedBgzfSource(std::unique_ptr<Source>& raw) {
    // Read the input in pieces, walking from member to member by their headers. The pieces
    // start at the size of one member and double up to a few MiB, so that a small input is
    // read in one small piece and a large one in few large ones; a piece that reaches the
    // input's end is the last.
    constexpr std::size_t kLargestPiece = std::size_t{4} << 20;
    std::size_t piece_size = kMostBlockBytes;
    bool piece_ends_input = false;
    std::vector<IndexedBgzf::Member> members;
    std::string piece;
    int64_t piece_at = 0;  // Of piece's first byte in the input.
    int64_t at = 0;        // Of the next member.
    int64_t size = 0;      // Decompressed so far.
    for (;;) {
        if (!piece_ends_input && at + static_cast<int64_t>(kMostBlockBytes) >
                                     piece_at + static_cast<int64_t>(piece.size())) {
            piece.resize(piece_size);
            std::size_t held = 0;
            while (held < piece_size) {
                const std::ptrdiff_t got =
                    raw->ReadAt(piece.data() + held, piece_size - held, at + held);
                if (got < 0) return nullptr;  // The streaming reader says why.
                if (got == 0) break;
                held += static_cast<std::size_t>(got);
            }
            piece_ends_input = held < piece_size;
            piece_size = std::min(2 * piece_size, kLargestPiece);
            piece.resize(held);
            piece_at = at;
            if (held == 0) break;  // The input ends after a whole member.
        }
        const std::size_t in_piece = static_cast<std::size_t>(at - piece_at);
        const std::size_t left = piece.size() - in_piece;
        if (left == 0) break;
        const std::optional<std::size_t> length = BgzfBlockSize(piece.data() + in_piece, left);
        if (!length || *length < 18 || *length > left) return nullptr;  // Not BGZF, or cut.
        const uint32_t decoded =
            Little32(reinterpret_cast<const unsigned char*>(piece.data()) + in_piece + *length - 4);
        if (decoded > kMostBlockBytes) return nullptr;
        // Empty members (the end marker) hold no byte to find.
        if (decoded > 0) members.push_back({size, at, static_cast<uint32_t>(*length)});
        size += decoded;
        at += static_cast<int64_t>(*length);
    }
    if (members.empty()) return nullptr;
    return std::make_unique<IndexedBgzf>(std::move(raw), std::move(members), size);
}

bool IsBgzfHead(std::string_view head) {
    return BgzfBlockSize(head.data(), head.size()).has_value();
}

std::unique_ptr<Source> BgzfDecompressing(std::unique_ptr<Source> raw, int threads) {
    return std::make_unique<Bgzf>(std::move(raw), threads);
}

}  // namespace input
