#include "drawing/line_pixels.h"

#include <algorithm>
#include <cstdlib>

std::vector<CPoint> LinePixels(int x0, int y0, int x1, int y1) {
    const long dx = std::labs(long{x1} - x0);
    const long dy = std::labs(long{y1} - y0);
    const int sx = x1 > x0 ? 1 : -1;
    const int sy = y1 > y0 ? 1 : -1;
    std::vector<CPoint> pixels;
    pixels.reserve(static_cast<std::size_t>(std::max(dx, dy)));
    long error = dx - dy;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        pixels.push_back({x, y});
        const long twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
    return pixels;
}

std::vector<PixelRun> LineRuns(int x0, int y0, int x1, int y1) {
    const bool horizontal = std::labs(long{x1} - x0) >= std::labs(long{y1} - y0);
    std::vector<PixelRun> runs;
    for (const CPoint& p : LinePixels(x0, y0, x1, y1)) {
        if (!runs.empty()) {
            PixelRun& run = runs.back();
            // A run grows at either end, as the line may run left or up.
            if (horizontal && p.y == run.y && (p.x == run.x + run.length || p.x == run.x - 1)) {
                run.x = std::min(run.x, p.x);
                ++run.length;
                continue;
            }
            if (!horizontal && p.x == run.x && (p.y == run.y + run.length || p.y == run.y - 1)) {
                run.y = std::min(run.y, p.y);
                ++run.length;
                continue;
            }
        }
        runs.push_back({p.x, p.y, 1, horizontal});
    }
    return runs;
}
