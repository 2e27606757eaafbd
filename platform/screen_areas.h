// The connected displays, as GDK reports them, kept until they change.
#pragma once

#include <functional>
#include <vector>

#include "common/note_placement.h"

/// Every connected display with its work area. Asked of the window system
/// once and kept: every note that opens needs it.
const std::vector<DisplayArea>& ConnectedDisplays();

/// Calls `changed` after a display was plugged in or out or changed its size
/// (the kept list is new by then). Replaces an earlier call; empty to stop.
void WhenDisplaysChange(std::function<void()> changed);
