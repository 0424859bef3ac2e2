#include "drawing/picture_module.h"

#include "drawing/picture_file.h"

// The module is linked with hidden symbols throughout; this is the one it exports.
extern "C" __attribute__((visibility("default"))) PictureFileWriter QuorvelPictureFileWriter() {
    return &WritePictureFile;
}
