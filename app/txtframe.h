// CTxtFrame: the child window of a text document; the framework's child frame unchanged.
#pragma once

#include "platform/mdi_child_wnd.h"

class CTxtFrame : public CMDIChildWnd {};
