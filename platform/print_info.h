// CPrintInfo: what the framework tells a view about one print or print-preview job. A job
// has one page unless the view's OnPreparePage sets more; each page shows one horizontal band
// of the picture, drawn by OnDraw on the printer's surface with the band's top at the top of
// the page's printable area.
#pragma once

class QPrinter;

struct CPrintInfo {
    bool m_bPreview = false;         // True for print preview, false for printing.
    unsigned m_nCurPage = 1;         // The page being drawn, from 1.
    unsigned m_nMaxPage = 1;         // The job's number of pages.
    QPrinter* m_pPrinter = nullptr;  // The printer the job goes to; set by the framework.
    // Height of a page's printable area in logical units; set by the framework.
    int m_nPageHeight = 0;
    // The band of the picture, in logical units, that the current page shows: from
    // m_nBandTop to just above m_nBandBottom. The framework proposes the page-high band from
    // the top of the picture; nothing outside the band is printed on the page.
    int m_nBandTop = 0;
    int m_nBandBottom = 0;
};
