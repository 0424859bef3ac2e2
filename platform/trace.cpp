/*
 * Formats printf-style messages and passes each to the installed sink, or to stderr when there is
 * none.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool EnvironmentEnablesTrace() {
    const char* value = std::getenv("QUORVEL_TRACE");
    return value != nullptr && std::strcmp(value, "0") != 0;
}

TraceSink& InstalledSink() {
    static TraceSink sink;
    return sink;
}

}  // namespace

bool AfxTraceEnabled() {
    // Read once, at the first call: later changes to the variable go unnoticed, while the sink is
    // looked up each time.
    static const bool from_environment = EnvironmentEnablesTrace();
    return InstalledSink() != nullptr || from_environment;
}

void AfxTrace(const char* format, ...) {
    if (!AfxTraceEnabled()) return;
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so the copy is measured and `args` stays fresh for the
    // formatting pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
    if (InstalledSink()) {
        InstalledSink()(message);
    } else {
        std::fputs(message.c_str(), stderr);
    }
}

void SetTraceSink(TraceSink sink) { InstalledSink() = std::move(sink); }
