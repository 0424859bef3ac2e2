// CDnaFrame: the child window of a sequence document; the framework's child frame unchanged.
#pragma once

#include "platform/mdi_child_wnd.h"

class CDnaFrame : public CMDIChildWnd {};
