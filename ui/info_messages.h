// Numbers of the message table that the program shows. Every number here has
// a text in the info file (tools/info/messages_de.txt); the ui tests check it.
#pragma once

#include <cstdint>

// Texts of bool values in property lists and their parsing.
constexpr int32_t kMsgNo = 0;
constexpr int32_t kMsgYes = 1;
constexpr int32_t kMsgFalse = 2;
constexpr int32_t kMsgTrue = 3;

// Documents and files.
constexpr int32_t kMsgSaveFailed = 12;
constexpr int32_t kMsgOpenFailed = 13;
constexpr int32_t kMsgArgumentRefused = 14;
constexpr int32_t kMsgUntitled = 18;
constexpr int32_t kMsgCannotOpenFile = 19;

// Browser view button.
constexpr int32_t kMsgGoButton = 515;

// Captions of the framework's popups.
constexpr int32_t kMsgPopupFile = 517;
constexpr int32_t kMsgPopupEdit = 518;
constexpr int32_t kMsgPopupView = 519;
constexpr int32_t kMsgPopupToolBars = 520;
constexpr int32_t kMsgPopupWindows = 521;
constexpr int32_t kMsgPopupHelp = 522;

// Application.
constexpr int32_t kMsgOpenWithVerb = 1000;
constexpr int32_t kMsgPopupResearch = 1002;
constexpr int32_t kMsgPopupExtras = 1003;
constexpr int32_t kMsgChooseProjectsFolder = 1004;
constexpr int32_t kMsgFolderMissing = 1005;
constexpr int32_t kMsgDelayNegative = 1006;
constexpr int32_t kMsgPortRange = 1007;

// ZIP export and import.
constexpr int32_t kMsgZipProjectPage = 1013;
constexpr int32_t kMsgZipResearchPage = 1014;
constexpr int32_t kMsgZipFilter = 1015;
constexpr int32_t kMsgZipImportTitle = 1016;
constexpr int32_t kMsgZipCannotOpen = 1017;
constexpr int32_t kMsgZipTargetFolder = 1018;
constexpr int32_t kMsgZipCannotCreate = 1019;
constexpr int32_t kMsgZipExportTitle = 1020;
constexpr int32_t kMsgZipSummaryCount = 1084;
constexpr int32_t kMsgZipSummaryProject = 1085;
constexpr int32_t kMsgZipSummaryNoProject = 1086;

// Text search.
constexpr int32_t kMsgSearchStopped = 1021;
constexpr int32_t kMsgSearchDone = 1043;
constexpr int32_t kMsgSearchColumnPage = 1044;
constexpr int32_t kMsgSearchColumn2 = 1045;
constexpr int32_t kMsgSearchColumn3 = 1046;
constexpr int32_t kMsgSearchColumn4 = 1047;

// Local copy, project pages, downloads.
constexpr int32_t kMsgLocalCopyMissing = 1026;
constexpr int32_t kMsgResearchPageMissing = 1027;
constexpr int32_t kMsgNoDownloadRunning = 1029;
constexpr int32_t kMsgProjectPageUnreadable = 1039;
constexpr int32_t kMsgNoResearch = 1040;
constexpr int32_t kMsgCloseWhileDownloading = 1041;

// Download list and status line.
constexpr int32_t kMsgDownloadRequested = 1049;
constexpr int32_t kMsgDownloadLengthUnknown = 1050;
constexpr int32_t kMsgDownloadRedirected = 1051;
constexpr int32_t kMsgDownloadConnecting = 1052;
constexpr int32_t kMsgDownloadFinished = 1053;
constexpr int32_t kMsgDownloadQueued = 1054;
constexpr int32_t kMsgDownloadColumnAddress = 1055;
constexpr int32_t kMsgDownloadColumnStatus = 1056;
constexpr int32_t kMsgDownloadColumnSize = 1057;
constexpr int32_t kMsgDownloadColumnTime = 1058;
constexpr int32_t kMsgDownloadStatusLine = 1066;

// Map pages.
constexpr int32_t kMsgCreditText = 1063;
constexpr int32_t kMsgOverviewSummary = 1076;
constexpr int32_t kMsgPagesWord = 1077;
constexpr int32_t kMsgNavUp = 1079;
constexpr int32_t kMsgNavPrevious = 1080;
constexpr int32_t kMsgNavNext = 1081;
constexpr int32_t kMsgNavInfo = 1082;

// Captions of the menu items that show a node's web address or local copy
// (1300 + the show mode).
constexpr int32_t kMsgShowWebAddress = 1300;
constexpr int32_t kMsgShowLocalCopy = 1302;
