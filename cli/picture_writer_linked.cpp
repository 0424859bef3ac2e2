#include "cli/picture_writer.h"
#include "drawing/picture_file.h"

namespace cli {

PictureFileWriter PictureWriter(std::string& /*reason*/) { return &WritePictureFile; }

}  // namespace cli
