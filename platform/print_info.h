// CPrintInfo: what the framework tells a view about one print or print-preview job. The
// views set no page count, so a job has one page, drawn by OnDraw on the printer's surface.
#pragma once

class QPrinter;

struct CPrintInfo {
    bool m_bPreview = false;         // True for print preview, false for printing.
    unsigned m_nCurPage = 1;         // The page being drawn.
    QPrinter* m_pPrinter = nullptr;  // The printer the job goes to; set by the framework.
};
