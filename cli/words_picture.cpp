#include "cli/words_picture.h"

#include "cli/picture_option.h"
#include "text/txtdoc.h"
#include "text_view/rank_graph_renderer.h"
#include "text_view/txt_table_renderer.h"

namespace cli {

std::optional<TxtPicture> ParseTxtPicture(const std::string& text) {
    if (text == "table") return TxtPicture::kTable;
    if (text == "graph") return TxtPicture::kGraph;
    return std::nullopt;
}

int WriteTxtPicture(const std::string& path, const CTxtDoc& doc, TxtPicture picture,
                    std::ostream& err) {
    const bool graph = picture == TxtPicture::kGraph;
    const auto render = graph ? DrawRankGraph : DrawTxtTable;
    return WriteRenderedPicture(
        path, [&](CDC& dc) { render(dc, doc); }, graph ? RankGraphExtent() : TxtTableExtent(), err);
}

}  // namespace cli
