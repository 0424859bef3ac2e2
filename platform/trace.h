// Diagnostic trace of the program: printf-style lines about problems found inside input
// files. Silent unless enabled (environment variable QUORVEL_TRACE set to anything but "0",
// or a sink installed); it never changes a result. No Qt.
#pragma once

#include <functional>
#include <string_view>

// Receives each formatted trace message.
using TraceSink = std::function<void(std::string_view message)>;

// Writes one formatted message to the trace when the trace is enabled.
void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when a message would go anywhere; lets hot loops skip formatting.
bool AfxTraceEnabled();

// Installs a sink that receives every message (tests, the desktop application); an empty
// sink restores the default, which writes to stderr when QUORVEL_TRACE is set.
void SetTraceSink(TraceSink sink);
