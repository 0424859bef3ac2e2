#include "app/quorvel.h"

#include "app/about_dlg.h"
#include "app/dnaframe.h"
#include "app/mainfrm.h"
#include "app/txtframe.h"
#include "platform/command_map.h"
#include "platform/doc_template.h"
#include "platform/resource_ids.h"
#include "sequence/dnadoc.h"
#include "sequence_view/dnaview.h"
#include "text/txtdoc.h"
#include "text_view/txtview.h"

namespace {

const CommandEntry<CQuorvelApp> kCommands[] = {
    Command(ID_APP_ABOUT, &CQuorvelApp::OnAppAbout),
    Command(ID_FILE_NEW, &CWinApp::OnFileNew),
    Command(ID_FILE_OPEN, &CWinApp::OnFileOpen),
    Command(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup),
};

}  // namespace

bool CQuorvelApp::InitInstance() {
    SetDialogBkColor();
    LoadStdProfileSettings();
    AddDocTemplate(std::make_unique<CMultiDocTemplate>(
        IDR_DNATYPE, CreateObject<CDnaDoc>, CreateObject<CDnaFrame>, CreateObject<CDnaView>));
    AddDocTemplate(std::make_unique<CMultiDocTemplate>(
        IDR_TXTTYPE, CreateObject<CTxtDoc>, CreateObject<CTxtFrame>, CreateObject<CTxtView>));

    auto* main_frame = new CMainFrame;
    if (!main_frame->LoadFrame(IDR_MAINFRAME)) {
        delete main_frame;
        return false;
    }
    main_frame->ShowWindow(m_nCmdShow);
    main_frame->UpdateWindow();
    m_pMainWnd = main_frame;

    OnFileNew();
    return true;
}

bool CQuorvelApp::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
    return DispatchCommand(this, kCommands, id, action, ui) || CWinApp::OnCmdMsg(id, action, ui);
}

void CQuorvelApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
