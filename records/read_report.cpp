#include "records/read_report.h"

#include <utility>

namespace records {

void KeepRecord(ReadReport& report, const ReadOptions& options, RecordReport&& record) {
    ++report.record_count;
    if (options.each_record)
        options.each_record(std::move(record));
    else
        report.records.push_back(std::move(record));
}

}  // namespace records
