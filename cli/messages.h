// How names and arguments appear in quorvel-cli's messages: the helpers of input/messages.h,
// under the names the commands use.
#pragma once

#include "input/messages.h"

namespace cli {

using input::Escaped;
using input::FileMessage;
using input::Quoted;

}  // namespace cli
