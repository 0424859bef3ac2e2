#include "sequence/chunk_feed.h"

#include <algorithm>

#include "sequence/char_class.h"

namespace {

// What a chunk's read takes beyond its nominal end at first, so that the cut after it, the
// end of a sequence line, is usually found without a second read.
constexpr std::size_t kEndSlack = 256;
// What a search for a cut reads at a time once it has to read further.
constexpr std::size_t kFurther = std::size_t{1} << 16;

char* Data(ChunkFeed::Bytes& bytes) { return reinterpret_cast<char*>(bytes.data()); }

}  // namespace

ChunkFeed::ChunkFeed(ByteStream& stream, Cut cut, std::size_t chunk_bytes, int64_t last_start)
    : stream_(stream),
      cut_(cut),
      chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      begin_(stream.Tell()),
      last_start_(last_start),
      seekable_(stream.Seekable()),
      order_offset_(stream.Tell()) {}

bool ChunkFeed::IsCut(char c) const {
    return cut_ == Cut::kAfterBlank ? char_class::IsBlank(c) : c == '\n';
}

bool ChunkFeed::Next(Buffer& buffer, Chunk& chunk) {
    if (stopped_.load(std::memory_order_relaxed)) return false;
    return seekable_ ? NextAt(buffer, chunk) : NextInOrder(buffer, chunk);
}

std::size_t ChunkFeed::MostChunks() const {
    if (last_start_ <= begin_) return 1;
    const uint64_t span = static_cast<uint64_t>(last_start_) - static_cast<uint64_t>(begin_);
    return static_cast<std::size_t>(std::min<uint64_t>(span / chunk_bytes_ + 1, SIZE_MAX));
}

void ChunkFeed::Finish() {
    if (Failed()) stream_.MarkReadFailed();
}

bool ChunkFeed::Append(Bytes& bytes, int64_t offset, std::size_t n) {
    const std::size_t old_size = bytes.size();
    // Room at first for what an input of known size still holds and one byte to see it end
    // there, so that a small input does not take a chunk's worth of memory; an input longer
    // than it was said to be gets the whole room.
    std::size_t room = n;
    const int64_t known_size = stream_.Identity().size;
    if (known_size >= 0)
        room = std::min<std::size_t>(
            n, static_cast<std::size_t>(std::max<int64_t>(known_size - offset, 0)) + 1);
    bytes.resize(old_size + room);
    std::size_t held = 0;
    bool more = true;
    while (held < n) {
        if (held == room) {
            room = n;
            bytes.resize(old_size + room);
        }
        const std::ptrdiff_t got = stream_.ReadAt(Data(bytes) + old_size + held, room - held,
                                                  offset + static_cast<int64_t>(held));
        if (got < 0) {
            // No chunk after this one is read: the run ends as soon as those taken are done.
            failed_.store(true, std::memory_order_relaxed);
            Stop();
        }
        if (got <= 0) {
            more = false;
            break;
        }
        held += static_cast<std::size_t>(got);
    }
    bytes.resize(old_size + held);
    return more;
}

std::size_t ChunkFeed::FindCut(Bytes& bytes, int64_t first, std::size_t from, bool& at_end) {
    for (std::size_t i = from;; ++i) {
        while (i >= bytes.size()) {
            if (at_end) return bytes.size();
            at_end = !Append(bytes, first + static_cast<int64_t>(bytes.size()), kFurther);
        }
        if (IsCut(Data(bytes)[i])) return i + 1;
    }
}

bool ChunkFeed::NextAt(Buffer& buffer, Chunk& chunk) {
    const std::size_t index = next_index_.fetch_add(1, std::memory_order_relaxed);
    const int64_t nominal = begin_ + static_cast<int64_t>(index * chunk_bytes_);
    if (nominal > last_start_) return false;
    // The byte before the nominal start tells whether a chunk begins right there.
    const int64_t first = index == 0 ? nominal : nominal - 1;
    const std::size_t before = static_cast<std::size_t>(nominal - first);
    Bytes& bytes = buffer.bytes_;
    bytes.clear();
    // A short input takes a short read, and holds no more memory than it needs.
    const std::size_t wanted = before + chunk_bytes_ + kEndSlack;
    bool at_end = !Append(bytes, first, std::min(wanted, kFurther));
    if (!at_end && wanted > kFurther)
        at_end = !Append(bytes, first + static_cast<int64_t>(kFurther), wanted - kFurther);
    chunk = Chunk{};
    chunk.index = index;
    if (Failed()) {
        chunk.offset = nominal;
        return true;
    }
    if (bytes.size() <= before) return false;  // The input ends before this chunk.

    const std::size_t start = index == 0 ? 0 : FindCut(bytes, first, 0, at_end);
    // The next chunk begins after the first cut at or after the byte before its nominal start.
    const std::size_t end = start >= before + chunk_bytes_
                                ? start
                                : FindCut(bytes, first, before + chunk_bytes_ - 1, at_end);
    chunk.offset = first + static_cast<int64_t>(start);
    if (Failed()) return true;
    chunk.bytes = Data(bytes) + start;
    chunk.size = end - start;
    chunk.reaches_end = at_end && end == bytes.size();
    return true;
}

bool ChunkFeed::NextInOrder(Buffer& buffer, Chunk& chunk) {
    std::lock_guard lock(order_mutex_);
    if (order_ended_) return false;
    Bytes& bytes = buffer.bytes_;
    bytes.resize(carry_.size());
    std::copy(carry_.begin(), carry_.end(), Data(bytes));
    carry_.clear();
    std::size_t wanted = chunk_bytes_;
    for (;;) {
        while (bytes.size() < wanted && stream_.Fill()) {
            const std::size_t take = std::min<std::size_t>(
                wanted - bytes.size(),
                static_cast<std::size_t>(stream_.BlockEnd() - stream_.Current()));
            const std::size_t held = bytes.size();
            bytes.resize(held + take);
            std::copy(stream_.Current(), stream_.Current() + take, Data(bytes) + held);
            stream_.Advance(stream_.Current() + take);
        }
        const bool at_end = bytes.size() < wanted;
        std::size_t cut = bytes.size();
        if (!at_end)
            while (cut > 0 && !IsCut(Data(bytes)[cut - 1])) --cut;
        if (at_end || cut > 0) {
            carry_.assign(Data(bytes) + cut, Data(bytes) + bytes.size());
            order_ended_ = at_end;
            if (cut == 0) return false;
            chunk = Chunk{};
            chunk.index = next_index_.fetch_add(1, std::memory_order_relaxed);
            chunk.offset = order_offset_;
            chunk.bytes = Data(bytes);
            chunk.size = cut;
            chunk.reaches_end = at_end;
            order_offset_ += static_cast<int64_t>(cut);
            return true;
        }
        // A token longer than a chunk: this chunk grows until it ends.
        wanted *= 2;
    }
}
