// Dialog template 131, the configuration dialog, and the ids of its
// controls.
#pragma once

#include "platform/win.h"

constexpr WORD IDD_CONFIG = 131;

constexpr int IDC_FILM = 1000;         // edit: the film's path (disabled)
constexpr int IDC_CHANGE = 1001;       // push button "Change..."
constexpr int IDC_BOUNCING = 1004;     // auto radio button "Bouncing"
constexpr int IDC_WANDERING = 1005;    // auto radio button "Wandering"
constexpr int IDC_FAST = 1007;         // auto check box "Fast"
constexpr int IDC_AUTOREVERSE = 1008;  // auto check box "Auto Reverse"
constexpr int IDC_LEFT = 1009;         // hidden edit: "Network" "Left"
constexpr int IDC_RIGHT = 1010;        // hidden edit: "Network" "Right"

// The template as data, one of the program's resources (SaverResources).
extern const DialogTemplate kConfigDialogTemplate;
