// The one entry point of the picture module, quorvel-cli-pictures.so: the Qt backend that
// writes picture files, kept out of quorvel-cli so that the command line starts without
// loading Qt, and loaded with dlopen only when a command is asked for a picture.
#pragma once

#include <functional>
#include <string>

#include "drawing/dc.h"
#include "geometry/size.h"

// Writes a picture file as WritePictureFile (drawing/picture_file.h) does, with its promises.
using PictureFileWriter = bool (*)(const std::string& path, CSize size,
                                   const std::function<void(CDC&)>& draw, std::string* error);

// The name under which the module exports its entry point.
inline constexpr char kPictureModuleEntry[] = "QuorvelPictureFileWriter";

// The module's entry point: its picture file writer.
extern "C" PictureFileWriter QuorvelPictureFileWriter();
