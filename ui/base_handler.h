// The base handler: what execute() and isEnabled() do for every object that
// does not override them.
//
//   2, 3      return 0 / 1 to the sink
//   147, 148  move the addressed array element up / down and select it
//   149       delete the addressed element and select its neighbour
//   186       invoke application info > 188 > [0] > 186 with the same sink
//   193       set the sink's changed flag when the object holds an array
//             member (exchange mode 11), else beep
//   247       cut: copy, then the same path with 149
//   248       copy the object to the clipboard
//   249       make the path up to the object the current selection
//   others    the focus manager's default handler
#pragma once

#include <cstdint>

#include "storage/dobject.h"

class CommandCall;

// Ends the array walk (exchange mode 11) at the first array member.
struct DFoundArrayException {};

int32_t BaseExecute(DObject& self, CommandCall& call);
int32_t BaseIsEnabled(DObject& self, CommandCall& call);

// Makes BaseExecute and BaseIsEnabled the defaults of DObject::execute and
// DObject::isEnabled. Every CommandCall does this; calling it again is harmless.
void InstallBaseHandler();

// Offers the base handler's command ids to a select walk, so that paths
// ending in them resolve on any object.
void DeclareBaseCommands(DCommandDeclarer& d);

// Writes object as a clipboard record; false when no clipboard is plugged in.
bool CopyToClipboard(DObject& object);
