// The WebView2 header asks for the Windows SDK's EventToken.h; MinGW-w64 has
// the same declarations under a lower-case name.
#pragma once
#include <eventtoken.h>
