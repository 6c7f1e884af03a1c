#pragma once
#include "IndexDatReading.h"

// The Cookies, History and Temporary Internet Files folders of the current user, and its Roaming, Local and
// LocalLow application data folders (Windows only);
// a folder the system cannot name is left empty.
TSpecialFolders LookUpSpecialFolders();
