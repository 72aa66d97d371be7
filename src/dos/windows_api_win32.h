// SPDX-License-Identifier: GPL-2.0-or-later
// The Win32 API for this program's Windows files: windows.h without the parts it does not use,
// and without the macros through which windows.h names its calls, which would rename this
// program's own (DosMachine::CreateFile, Host::RemoveDirectory, ...).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef CreateFile
#undef DeleteFile
#undef RemoveDirectory
#undef ReplaceFile
