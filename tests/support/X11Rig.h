// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 rig's virtual servers, for the tests of X11 alone.
#pragma once

#include "tests/support/XvfbServer.h"

// One Xvfb per screen depth for the whole test program; $DISPLAY names it.
const TXvfbServer& SharedServer(int Depth);
// Points $DISPLAY at Server for the form's own connection.
void UseServer(const TXvfbServer& Server);
