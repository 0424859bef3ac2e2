#include "cli/words_picture.h"

#include "cli/picture_option.h"
#include "text_view/rank_graph_renderer.h"
#include "text_view/txt_table_renderer.h"
#include "text/txtdoc.h"

namespace cli {

std::optional<TxtPicture> ParseTxtPicture(const std::string& text) {
    if (text == "table") return TxtPicture::kTable;
    if (text == "graph") return TxtPicture::kGraph;
    return std::nullopt;
}

int WriteTxtPicture(const std::string& path, CTxtDoc& doc, TxtPicture picture, std::ostream& err) {
    const auto render = picture == TxtPicture::kGraph ? DrawRankGraph : DrawTxtTable;
    return WriteRenderedPicture(
        path, [&](CDC& dc) { render(dc, doc); }, doc.m_sizeDoc, err);
}

}  // namespace cli
