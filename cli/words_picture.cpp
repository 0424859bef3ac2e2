#include "cli/words_picture.h"

#include "cli/options.h"
#include "drawing/picture_file.h"
#include "drawing/recording_dc.h"
#include "text/rank_graph_renderer.h"
#include "text/txt_table_renderer.h"
#include "text/txtdoc.h"

namespace cli {

std::optional<TxtPicture> ParseTxtPicture(const std::string& text) {
    if (text == "table") return TxtPicture::kTable;
    if (text == "graph") return TxtPicture::kGraph;
    return std::nullopt;
}

int WriteTxtPicture(const std::string& path, CTxtDoc& doc, TxtPicture picture, std::ostream& err) {
    const auto render = picture == TxtPicture::kGraph ? DrawRankGraph : DrawTxtTable;
    // The renderer sets the picture's extent as it draws; a drawing that goes nowhere finds
    // it before the page is made.
    RecordingDC probe;
    render(probe, doc);
    std::string error;
    if (!WritePictureFile(
            path, doc.m_sizeDoc, [&](CDC& dc) { render(dc, doc); }, &error)) {
        err << "quorvel-cli: " << error << "\n";
        return kExitUnreadable;
    }
    return kExitOk;
}

}  // namespace cli
