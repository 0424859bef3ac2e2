#include "app/about_dlg.h"

#include "platform/resource_ids.h"

namespace {

const DialogTemplate kAboutTemplate = {
    .caption = "About Quorvel",
    .x = 34,
    .y = 22,
    .cx = 217,
    .cy = 55,
    .controls =
        {
            {DialogControlKind::kIcon, -1, "", 11, 17, 18, 20, IDR_MAINFRAME},
            {DialogControlKind::kStatic, -1, "Quorvel Application Version 1.0", 40, 10, 119, 8},
            {DialogControlKind::kStatic, -1, "Word statistics of DNA and text", 40, 25, 119, 8},
            {DialogControlKind::kDefPushButton, IDOK, "OK", 176, 6, 32, 14},
        },
};

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(kAboutTemplate) { setObjectName("AboutDialog"); }
