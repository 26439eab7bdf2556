// Class ids, member ids and command ids that the command framework routes by
// number. The numbers are part of the file formats and of every command path.
#pragma once

#include <cstdint>

// Class ids of the path objects and of the key bindings.
constexpr int32_t kClassPathStep = 118;
constexpr int32_t kClassObjectPath = 120;
constexpr int32_t kClassAcceleratorEntry = 190;

// Member ids of a path step, of a path and of a key binding.
constexpr int32_t kMemberStepKind = 143;
constexpr int32_t kMemberStepId = 144;
constexpr int32_t kMemberStepIndex = 145;
constexpr int32_t kMemberPathMatchFirst = 119;
constexpr int32_t kMemberPathStartRule = 208;
constexpr int32_t kMemberPathRoot = 242;
constexpr int32_t kMemberKeyName = 195;
constexpr int32_t kMemberKeyModifier = 196;
constexpr int32_t kMemberKeyCode = 197;

// Roots of the standard start paths.
constexpr int32_t kIdApplication = 121;
constexpr int32_t kIdAppInfo = 122;
constexpr int32_t kIdGuiState = 236;
constexpr int32_t kIdProject = 1024;

// Commands of the base handler.
constexpr int32_t kCmdReturnFalse = 2;
constexpr int32_t kCmdReturnTrue = 3;
constexpr int32_t kCmdMoveUp = 147;
constexpr int32_t kCmdMoveDown = 148;
constexpr int32_t kCmdDelete = 149;
constexpr int32_t kCmdForwardToAppInfo = 186;
constexpr int32_t kIdAppInfoHandlers = 188;
constexpr int32_t kCmdHasArray = 193;
constexpr int32_t kCmdCut = 247;
constexpr int32_t kCmdCopy = 248;
constexpr int32_t kCmdSelect = 249;

// Commands of the focus manager's default handler.
constexpr int32_t kCmdWindowOp1 = 150;
constexpr int32_t kCmdWindowOp2 = 151;
constexpr int32_t kCmdOpenView1 = 166;  // 166..169 open views 1..4
constexpr int32_t kCmdOpenView4 = 169;

// Commands of the GUI state.
constexpr int32_t kCmdSelectAgain = 175;
constexpr int32_t kCmdFrameCommand = 194;
constexpr int32_t kCmdResetBarLayout = 212;

// Member mask of declared commands.
constexpr int32_t kMaskCommand = 46043;

// Message shown when a value is not accepted.
constexpr int32_t kMsgValueRefused = 14;
