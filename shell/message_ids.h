// The messages of the string table by name. Each constant is the resource id
// of its text in resources/strings.txt (2001 to 2199), the number a box, a
// log line or a result is known by; msg(id) gives the text in the current
// ANSI code page. Code names every message this way; msg(n) with the table
// index n = id - 2000 is only the table's primitive. MessageId converts to
// no integer by itself, so an id cannot reach msg(n) as an index by mistake.
#pragma once
#include "shell/run_services.h"

enum class MessageId : int {};

constexpr int kMessageBase = 2000;
// The id as a plain number (2001 to 2199), for results handed out as int.
constexpr int MessageNumber(MessageId id) { return static_cast<int>(id); }
// The text of message `id`: msg(id - 2000).
inline const char* msg(MessageId id) { return msg(MessageNumber(id) - kMessageBase); }

constexpr MessageId kMsgNone{0};  // no message: msg gives the empty text
constexpr MessageId kMsgHintBackup{2001};
constexpr MessageId kMsgHintRestore{2002};
constexpr MessageId kMsgHintView{2003};
constexpr MessageId kMsgHintTest{2004};
constexpr MessageId kMsgHintChoose{2005};
constexpr MessageId kMsgVolumeNotOpened{2006};     // a following volume file not had: the run stops
constexpr MessageId kMsgNoFileName{2007};
constexpr MessageId kMsgNoSaveSetName{2008};
constexpr MessageId kMsgNoSourcePath{2009};
constexpr MessageId kMsgNoFileMask{2010};
constexpr MessageId kMsgEndBlockMissing{2011};     // no volume after %s and no end block
constexpr MessageId kMsgIndexEntryDiffers{2012};   // an index entry its save set no longer holds
constexpr MessageId kMsgInsertMedia{2013};
constexpr MessageId kMsgTitleNoCompressPaths{2014};
constexpr MessageId kMsgTitleNoSavePaths{2015};
constexpr MessageId kMsgTitleNoCompressExtensions{2016};
constexpr MessageId kMsgTitleNoSaveExtensions{2017};
constexpr MessageId kMsgLabelExtensionToSet{2018};
constexpr MessageId kMsgLabelExtensionsSet{2019};
constexpr MessageId kMsgWorkingSetLow{2020};
constexpr MessageId kMsgNoData{2021};
constexpr MessageId kMsgDataExists{2022};
constexpr MessageId kMsgNothingToBackUp{2023};
constexpr MessageId kMsgSettingsSaved{2024};
constexpr MessageId kMsgExiting{2025};
constexpr MessageId kMsgSettingsSaveFailed{2026};
constexpr MessageId kMsgRunInterrupted{2027};
constexpr MessageId kMsgMediaFull{2028};
constexpr MessageId kMsgSaveSetOpenFailed{2029};
constexpr MessageId kMsgSaveSetNotFound{2030};
constexpr MessageId kMsgWrongDrive{2031};
constexpr MessageId kMsgHeaderWriteFailed{2032};
constexpr MessageId kMsgDataWriteFailed{2033};
constexpr MessageId kMsgSourceOpenFailed{2034};
constexpr MessageId kMsgStopBackup{2035};
constexpr MessageId kMsgRunStopped{2036};
constexpr MessageId kMsgFileOpenFailed{2037};
constexpr MessageId kMsgRunDone{2038};
constexpr MessageId kMsgTitleView{2039};
constexpr MessageId kMsgTitleTest{2040};
constexpr MessageId kMsgBadHeader{2041};
constexpr MessageId kMsgBadBlockId{2042};
constexpr MessageId kMsgViewStarts{2043};
constexpr MessageId kMsgBackupStarts{2044};
constexpr MessageId kMsgCheckCodeMismatch{2045};
constexpr MessageId kMsgCheckCodeOk{2046};
constexpr MessageId kMsgTestStarts{2047};
constexpr MessageId kMsgTitleRestore{2048};
constexpr MessageId kMsgStopTest{2049};
constexpr MessageId kMsgStopView{2050};
constexpr MessageId kMsgAskSystemFile{2051};
constexpr MessageId kMsgAskHiddenFile{2052};
constexpr MessageId kMsgAskReadOnlyFile{2053};
constexpr MessageId kMsgAskExistingFile{2054};
constexpr MessageId kMsgRestoreCreateFailed{2055};
constexpr MessageId kMsgRestorePathTooLong{2056};
constexpr MessageId kMsgAppendNoEndBlock{2057};    // append refused: %s has no end block
constexpr MessageId kMsgSettingsDamaged{2058};
constexpr MessageId kMsgSettingsOutOfMemory{2059};
constexpr MessageId kMsgSettingsCannotOpen{2060};
constexpr MessageId kMsgArchiveBitLocked{2061};
constexpr MessageId kMsgCopying{2062};
constexpr MessageId kMsgCompressing{2063};
constexpr MessageId kMsgSeekingEnd{2064};
constexpr MessageId kMsgTitleIndexCreate{2065};
constexpr MessageId kMsgIndexOutOfMemory{2066};
constexpr MessageId kMsgAskReplaceIndex{2067};
constexpr MessageId kMsgIndexCreated{2068};
constexpr MessageId kMsgNoIndexList{2069};
constexpr MessageId kMsgTitleIndexSave{2070};
constexpr MessageId kMsgTitleIndexLoad{2071};
constexpr MessageId kMsgTitleIndexExport{2072};
constexpr MessageId kMsgIndexExportHead{2073};
constexpr MessageId kMsgIndexExportTail{2074};
constexpr MessageId kMsgTitleEditLink{2075};
constexpr MessageId kMsgWritingCache{2076};
constexpr MessageId kMsgNothingSelected{2077};
constexpr MessageId kMsgAskSaveIndex{2078};
constexpr MessageId kMsgAskExit{2079};
constexpr MessageId kMsgIndexInterrupted{2080};
constexpr MessageId kMsgTitleSettings{2081};
constexpr MessageId kMsgTitleEditRecipe{2082};
constexpr MessageId kMsgAskDeleteAllRecipes{2083};
constexpr MessageId kMsgNoRecipeTitle{2084};
constexpr MessageId kMsgAskDeleteRecipe{2085};
constexpr MessageId kMsgNoProcedure{2086};
constexpr MessageId kMsgTitleProcedureSave{2087};
constexpr MessageId kMsgTitleProcedureLoad{2088};
constexpr MessageId kMsgProcedureLoadFailed{2089};
constexpr MessageId kMsgSelectingFiles{2090};
constexpr MessageId kMsgFilesSelected{2091};
constexpr MessageId kMsgRecipeStarts{2092};
constexpr MessageId kMsgRecipeDone{2093};
constexpr MessageId kMsgIndexRestoreStarts{2094};
constexpr MessageId kMsgRestoreStarts{2095};
constexpr MessageId kMsgIndexIncomplete{2096};
constexpr MessageId kMsgDropNotRepresentable{2097};
constexpr MessageId kMsgDropNoDrive{2098};
constexpr MessageId kMsgRestoreNameInvalid{2100};  // stored name not valid in the code page
constexpr MessageId kMsgRestoreOwnVolume{2101};    // destination is a volume of the set being read
constexpr MessageId kMsgVolumeNotRegular{2102};     // a volume name to write: link or no file
constexpr MessageId kMsgOwnVolume{2103};            // a volume of the set being written
constexpr MessageId kMsgFileLink{2104};             // link to a file, not read
constexpr MessageId kMsgSaveSetInUse{2105};         // another run holds the save set
constexpr MessageId kMsgScanningTree{2106};
constexpr MessageId kMsgDotDirectory{2107};         // subdirectory with a leading "."
constexpr MessageId kMsgDirectoryUnlistable{2108};  // stored without its contents
constexpr MessageId kMsgSourceGrew{2109};           // stored at its listed size
constexpr MessageId kMsgLogNotOpened{2110};         // the log file could not be opened
constexpr MessageId kMsgStopRestore{2111};
constexpr MessageId kMsgWrongExtension{2112};
constexpr MessageId kMsgAskRunProcedure{2113};
constexpr MessageId kMsgNoBackupPrivilege{2114};
constexpr MessageId kMsgNoRestorePrivilege{2115};
constexpr MessageId kMsgRestoreSkipped{2116};
constexpr MessageId kMsgTesting{2117};
constexpr MessageId kMsgTitleInfoScrolling{2118};
constexpr MessageId kMsgTitleInfo{2119};
constexpr MessageId kMsgAskMissingFile{2120};
constexpr MessageId kMsgRestoreDirectoryTooLong{2121};
constexpr MessageId kMsgInfoWindowNotOpen{2122};
constexpr MessageId kMsgBacklogSaveFailed{2123};
constexpr MessageId kMsgTitleBacklogSave{2124};
constexpr MessageId kMsgOutputIsVolume{2125};  // an output file would replace a volume
constexpr MessageId kMsgWritingRegistry{2126};
constexpr MessageId kMsgNoFileMatched{2127};
constexpr MessageId kMsgCreatingIndex{2129};
constexpr MessageId kMsgWaitingForMedia{2130};
constexpr MessageId kMsgMediaNotReady{2131};
constexpr MessageId kMsgNameTooLong{2132};
constexpr MessageId kMsgNameNotRepresentable{2133};
constexpr MessageId kMsgNotRegularFile{2134};
constexpr MessageId kMsgFileTooLarge{2135};
constexpr MessageId kMsgSourceShrank{2136};
// A source whose read failed: stored padded with zeros (%s: its name, %s: the error).
constexpr MessageId kMsgSourceReadFailed{2128};
// A directory below the deepest level a backup walks: not backed up.
constexpr MessageId kMsgDirectoryTooDeep{2155};
// Memory ran out: the run ends (line 2036 follows).
constexpr MessageId kMsgOutOfMemory{2156};
constexpr MessageId kMsgRestoreDotDot{2137};
constexpr MessageId kMsgRestoreOutside{2138};
constexpr MessageId kMsgDirectoryLink{2139};
constexpr MessageId kMsgCodePageMissing{2140};
constexpr MessageId kMsgRefPathTooLong{2141};
constexpr MessageId kMsgRestoreExpandFailed{2142};  // compressed data could not be expanded
constexpr MessageId kMsgNotMounted{2143};
constexpr MessageId kMsgDriveFolderMissing{2144};
constexpr MessageId kMsgDriveNotInTable{2145};
constexpr MessageId kMsgNotIndexList{2146};
constexpr MessageId kMsgTextNotRepresentable{2147};
constexpr MessageId kMsgDriveLineRefused{2148};
constexpr MessageId kMsgSourceMissing{2149};
// The desktop notification at the end of an unattended procedure run.
constexpr MessageId kMsgNotifyRunFailed{2150};
constexpr MessageId kMsgNotifyRunStopped{2151};
constexpr MessageId kMsgNotifyRunIncomplete{2152};
constexpr MessageId kMsgNotifyRunDone{2153};
constexpr MessageId kMsgNotifyRecipe{2154};
// Said at start-up by the desktop application.
constexpr MessageId kMsgSettingsNotSaved{2157};
// Help that cannot be shown.
constexpr MessageId kMsgManualMissing{2158};
constexpr MessageId kMsgNoManualViewer{2159};
