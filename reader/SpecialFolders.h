#pragma once
#include "IndexDatReading.h"

// The Cookies, History and Temporary Internet Files folders of the current user (Windows only);
// a folder the system cannot name is left empty.
TSpecialFolders LookUpSpecialFolders();
