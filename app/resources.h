// The application's resource set: string table, menus 2, 3 and 4, accelerator table 2, the
// toolbar bitmap and icons 2, 3 and 4 (all pictures drawn here, our own).
#pragma once

#include "platform/resources.h"

constexpr unsigned IDD_ABOUTBOX = 100;

// Built on first use; needs a QGuiApplication for the pictures.
const ResourceSet& QuorvelResources();
