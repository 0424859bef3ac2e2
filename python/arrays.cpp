#include "python/arrays.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

namespace pyquorvel {
namespace {

// From this size on, an array's rows are held in memory that the module allocates itself.
constexpr std::size_t kOwnMemoryBytes = std::size_t{64} << 20;

}  // namespace

Records NewRecords(const std::vector<Field>& fields, std::size_t n) {
    pybind11::list layout;
    for (const Field& field : fields) layout.append(pybind11::make_tuple(field.name, field.type));
    const pybind11::dtype dtype = pybind11::dtype::from_args(layout);
    Records records;
    records.row_bytes = static_cast<std::size_t>(dtype.itemsize());
    const pybind11::dict described = dtype.attr("fields");
    for (const Field& field : fields) {
        const pybind11::tuple entry = described[pybind11::str(field.name)];
        records.offsets.push_back(entry[1].cast<std::size_t>());
    }
    const std::size_t bytes = n * records.row_bytes;
    if (bytes < kOwnMemoryBytes) {
        records.array = pybind11::array(dtype, {n}, {});
        return records;
    }
    // numpy asks for huge pages for its large arrays, and where the kernel then compacts
    // memory to find them, the first write to each costs more than filling the rows. The
    // rows of a large array go to memory of our own in ordinary pages instead, faulted in
    // by the threads that fill them.
    void* memory = std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    const pybind11::capsule owner(memory, [](void* p) { std::free(p); });
    records.array = pybind11::array(dtype, {n}, {records.row_bytes}, memory, owner);
    return records;
}

void ForSlices(std::size_t n, int threads, const std::function<void(std::size_t, std::size_t)>& fill) {
    // Slices below a million rows cost more to hand out than they save.
    const std::size_t slices =
        std::clamp<std::size_t>(n >> 20, 1, static_cast<std::size_t>(std::max(threads, 1)));
    std::vector<std::thread> workers;
    std::size_t begun = 1;
    for (; begun < slices; ++begun) {
        try {
            workers.emplace_back(fill, begun * n / slices, (begun + 1) * n / slices);
        } catch (const std::system_error&) {
            break;
        }
    }
    // What no thread took is filled here.
    fill(0, n / slices);
    for (std::size_t rest = begun; rest < slices; ++rest) fill(rest * n / slices, (rest + 1) * n / slices);
    for (std::thread& worker : workers) worker.join();
}

}  // namespace pyquorvel
