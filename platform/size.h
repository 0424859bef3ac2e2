// A width and a height in logical units, as documents keep their views' scroll extents.
#pragma once

struct CSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const CSize&, const CSize&) = default;
};
