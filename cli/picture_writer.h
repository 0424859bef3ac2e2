// Where the commands get the writer of picture files from. The commands are linked with one
// of two sources of it: quorvel-cli loads the Qt backend as a module on the first picture
// (cli/picture_writer_loaded.cpp), so that the program starts without Qt; the tests and
// benchmarks that run the commands in their own process link the backend directly
// (cli/picture_writer_linked.cpp).
#pragma once

#include <string>

#include "drawing/picture_module.h"

namespace cli {

// The picture file writer, or nullptr with why none can be had in `reason`.
PictureFileWriter PictureWriter(std::string& reason);

}  // namespace cli
