#pragma once

#include <string>

// Where the error report says a failure happened, "Quillon2021/08/31.Form1.
// PushButton1_Click at line 104": the report's own words, which people quote
// when they write in, so they stay as they are. The code that runs under each
// is named for what it does.
namespace quillon {
namespace where {
inline constexpr const char* kWindow = "Form1";
inline constexpr const char* kLoad = "Form1.Form_Load";
inline constexpr const char* kStartConversion = "Form1.PushButton1_Click";
inline constexpr const char* kClearList = "Form1.PushButton2_Click";
inline constexpr const char* kAddFiles = "Form1.PushButton3_Click";
inline constexpr const char* kAddFolderTree = "Form1.PushButton4_Click";
inline constexpr const char* kLoadSamples = "Form1.PushButton5_Click";
inline constexpr const char* kAddVoices = "Form1.PushButton6_Click";
inline constexpr const char* kBrowseOutputFolder = "Form1.PushButton7_Click";
inline constexpr const char* kRefreshVoices = "Form1.PushButton8_Click";
inline constexpr const char* kMultitaskAdvice = "Form1.PushButton9_Click";
inline constexpr const char* kAddLanguages = "Form1.PushButton10_Click";
inline constexpr const char* kTestSpeech = "Form1.PushButton14_Click";
inline constexpr const char* kVolumeChanged = "Form1.Slider1_Change";
inline constexpr const char* kRateChanged = "Form1.Slider2_Change";
inline constexpr const char* kVoiceChosen = "Form1.Combo1_Click";
inline constexpr const char* kIntoFolderChosen = "Form1.Option1_Click";
inline constexpr const char* kBesideChosen = "Form1.Option2_Click";
inline constexpr const char* kOutputFolderEdited = "Form1.Text1_Change";
inline constexpr const char* kAudioFormatChosen = "Form1.Combo2_Click";
inline constexpr const char* kSubtitlesChosen = "Form1.Combo3_Click";
inline constexpr const char* kListKey = "Form1.ListView1_KeyDown";
inline constexpr const char* kListDoubleClick = "Form1.ListView1_DblClick";
inline constexpr const char* kListDrop = "Form1.ListView1_OLEDragDrop";
inline constexpr const char* kListMouseDown = "Form1.ListView1_MouseDown";
inline constexpr const char* kListMouseMove = "Form1.ListView1_MouseMove";
inline constexpr const char* kListMouseUp = "Form1.ListView1_MouseUp";
inline constexpr const char* kSpeak = "Speak.SaveToWAV";
inline constexpr const char* kExtractText = "Word1.ReturnDocumentString";
inline constexpr const char* kCutIntoChunks = "Speak.CutTextFileFSO";
// Under the folder walk's own project word.
inline constexpr const char* kFolderWalk = "AddFolder.GetSubDirectories2016";
}  // namespace where

// The report's location for a procedure: the project word, then `where`.
std::string ReportLocation(const std::string& procedure);
// The same under the folder walk's project word.
std::string WalkReportLocation(const std::string& procedure);

}  // namespace quillon
