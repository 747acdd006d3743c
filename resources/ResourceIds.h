#pragma once

// Control, command and resource identifiers of the program, one place for all subsystems.
// Widgets that carry one of these expose it as the object name "id_<number>" and as the
// dynamic property "otdrId" (see otdrTagWidget in uikit/OtdrIds.h), so that tests find
// "button 1004 of the waveform view" by the number the design documents use.
//
// Keep the groups by subsystem; identifiers may repeat across groups because each dialog
// has its own numbering (as 1004 does below).

namespace otdr::ids {

// ---- Application shell: menus, toolbar, frame -------------------------------------------
// Menu resources of the three interface languages.
inline constexpr int kMenuChinese = 129;
inline constexpr int kMenuEnglish = 195;
inline constexpr int kMenuPortuguese = 224;
// Toolbar resource and its image strips.
inline constexpr int kToolbar = 128;
inline constexpr int kToolbarBitmapNormal = 155;
inline constexpr int kToolbarBitmapDisabled = 154;
// About box.
inline constexpr int kAboutDialog = 100;
// Resource text shown when the object runtime cannot start.
inline constexpr int kTextOleInitFailed = 100;
// Remote-connection dialog template.
inline constexpr int kRemoteConnDialog = 173;

// Commands (menu items and toolbar buttons share them).
inline constexpr int kCmdOpenFile = 32778;
inline constexpr int kCmdSaveFile = 32779;
inline constexpr int kCmdPrint = 32781;
inline constexpr int kCmdPrintPreview = 32782;
inline constexpr int kCmdPrintSetting = 32837;
inline constexpr int kCmdExit = 57665;
inline constexpr int kCmdRemoteConnect = 32776;
inline constexpr int kCmdRemoteSetting = 32777;
inline constexpr int kCmdLanguageChinese = 32787;
inline constexpr int kCmdLanguageEnglish = 32788;
inline constexpr int kCmdLanguagePortuguese = 32805;
inline constexpr int kCmdWaveWindow = 32773;
inline constexpr int kCmdThumbnailWindow = 32793;
inline constexpr int kCmdEventWindow = 32783;
inline constexpr int kCmdWaveScreenSetting = 32784;
inline constexpr int kCmdOriginalSetting = 32794;
inline constexpr int kCmdAutoSearch = 32790;
inline constexpr int kCmdAnalyseCondition = 32791;
inline constexpr int kCmdReportWizard = 32785;
inline constexpr int kCmdHelpContent = 32792;
inline constexpr int kCmdAbout = 57664;

// ---- Waveform view (trace view buttons) --------------------------------------------------
inline constexpr int kWaveAddEvent = 1004;
inline constexpr int kWaveDeleteEvent = 1005;

// ---- Screen settings sheet ----------------------------------------------------------------
// Property-sheet buttons.
inline constexpr int kSheetOk = 1;
inline constexpr int kSheetCancel = 2;
inline constexpr int kSheetHelp = 9;
inline constexpr int kSheetApply = 12321;
// Page templates.
inline constexpr int kColourPage = 160;
inline constexpr int kUnitPage = 161;
inline constexpr int kGridPage = 165;
// Colours page: swatches 1447, 1449 .. 1469 (odd numbers), change buttons 1000 .. 1011.
inline constexpr int kColourSwatchFirst = 1447;
inline constexpr int kColourButtonFirst = 1000;
inline constexpr int kColourPreview = 1471;
inline constexpr int kColourGroupWave = 1562;
inline constexpr int kColourGroupBackAndGrid = 1473;
inline constexpr int kColourGroupOther = 1472;
inline constexpr int kColourGroupPreview = 1438;
// Units page.
inline constexpr int kUnitDb3 = 1442;
inline constexpr int kUnitDb2 = 1443;
inline constexpr int kUnitDb1 = 1444;
inline constexpr int kUnitDist5 = 1450;
inline constexpr int kUnitDist4 = 1451;
inline constexpr int kUnitDist3 = 1460;
inline constexpr int kUnitKm = 1462;
inline constexpr int kUnitMiles = 1463;
inline constexpr int kUnitKfeet = 1464;
// Grid page.
inline constexpr int kGridShow = 1435;
inline constexpr int kGridHide = 1436;
inline constexpr int kGridGroup = 1437;
inline constexpr int kGridGroupPreview = 1438;
inline constexpr int kGridPreview = 1440;

// ---- Trace views: plot, waveform view, trace list panel, thumbnail -------------------------
// Waveform view (dialog 105); 1004 and 1005 are kWaveAddEvent and kWaveDeleteEvent above.
inline constexpr int kWaveView = 105;
inline constexpr int kWaveZoomHIn = 1000;
inline constexpr int kWaveZoomHOut = 1001;
inline constexpr int kWaveShowAll = 1002;
inline constexpr int kWaveZoomVIn = 1009;
inline constexpr int kWaveZoomVOut = 1010;
inline constexpr int kWaveNextEvent = 1011;
inline constexpr int kWavePrevEvent = 1012;
inline constexpr int kWaveCursorButton = 1013;
inline constexpr int kWaveMarkersCheck = 1734;
inline constexpr int kWaveMarkersIndependent = 1664;
inline constexpr int kWaveMarkersLinked = 1665;
inline constexpr int kWaveOffsetEdit = 1644;
inline constexpr int kWaveOffsetSpin = 1661;
inline constexpr int kWaveFirstDistance = 1388;
inline constexpr int kWaveLastDistance = 1389;
inline constexpr int kWaveDistancePerDiv = 1386;
inline constexpr int kWaveLevelPerDiv = 1387;
inline constexpr int kWaveLevelHidden = 1390;
inline constexpr int kWavePlot = 1391;
// Trace plot context menu (menu 231) and its commands.
inline constexpr int kPlotMenu = 231;
inline constexpr int kCmdPlotMarkers = 32842;
inline constexpr int kCmdPlotScaleText = 32843;
inline constexpr int kCmdPlotEventMarks = 32845;
// Trace list panel (dialog 156).
inline constexpr int kWaveLeftPanel = 156;
inline constexpr int kLeftMultiTrace = 1005;
inline constexpr int kLeftTraceList = 1392;
inline constexpr int kLeftConditionsGroup = 1553;
inline constexpr int kLeftWavelengthLabel = 1397;
inline constexpr int kLeftWavelength = 1394;
inline constexpr int kLeftPulseLabel = 1396;
inline constexpr int kLeftPulse = 1395;
inline constexpr int kLeftRangeLabel = 1398;
inline constexpr int kLeftRange = 1399;
inline constexpr int kLeftIndexLabel = 1400;
inline constexpr int kLeftIndex = 1401;
inline constexpr int kLeftSamplesLabel = 1406;
inline constexpr int kLeftSamples = 1407;
inline constexpr int kCmdCloseTrace = 32798;
inline constexpr int kLeftMenuChinese = 194;
inline constexpr int kLeftMenuEnglish = 208;
inline constexpr int kLeftMenuPortuguese = 225;
// Thumbnail view (dialog 158).
inline constexpr int kThumbnailView = 158;

// ---- Event table and analysis conditions -------------------------------------------------
// Event table view (dialog 106) and its list control; row icons (image 0 and image 1).
inline constexpr int kEventTableView = 106;
inline constexpr int kEventTableList = 1563;
inline constexpr int kIconEventReflective = 205;
inline constexpr int kIconEventNonReflective = 206;
// Analysis-conditions sheet: search-conditions page (dialog 174), analysis-conditions page (176).
inline constexpr int kSearchConPage = 174;
inline constexpr int kAnalConPage = 176;
// Search-conditions page: group boxes; the rows' labels, "自动" boxes, edits and arrows are
// listed with their fields in analysis/AnalysisConditions.cpp.
inline constexpr int kSearchConThresholdGroup = 1546;
inline constexpr int kSearchConBackscatterGroup = 1556;
inline constexpr int kSearchConBendAuto = 1005;
inline constexpr int kSearchConReflectAuto = 1006;
inline constexpr int kSearchConEndAuto = 1007;
// Analysis-conditions page: group boxes of the refractive indices and of the analysis method (its
// radio buttons are listed in analysis/AnalysisConditions.cpp).
inline constexpr int kAnalConRefractionGroup = 1400;
inline constexpr int kAnalConMethodGroup = 1401;

// ---- Printing: print settings sheet --------------------------------------------------------
// Pages: content (dialog 227), configuration (228), job (230).
inline constexpr int kPrintContentPage = 227;
inline constexpr int kPrintConfigPage = 228;
inline constexpr int kPrintJobPage = 230;
// Content page: group box and the six check boxes (logo, job, configuration, comment, trace,
// events).
inline constexpr int kPrintContentGroup = 1695;
inline constexpr int kPrintContentChecks[6] = {1005, 1006, 1007, 1008, 1009, 1010};
// Configuration page: link edits (origin location, cable, fibre, colour, end location, cable,
// fibre, colour), measurement edits (wavelength, pulse, range, loss, reflection and end
// thresholds, backscatter, index, averages) and their labels.
inline constexpr int kPrintLinkEdits[8] = {1644, 1645, 1649, 1651, 1648, 1646, 1650, 1647};
inline constexpr int kPrintMeasurementEdits[9] = {1668, 1670, 1671, 1674, 1675, 1676, 1673, 1669, 1732};
inline constexpr int kPrintMeasurementLabels[9] = {1687, 1688, 1689, 1690, 1691, 1692, 1693, 1694, 1733};
inline constexpr int kPrintLinkColumnLabels[4] = {1681, 1682, 1683, 1684};
inline constexpr int kPrintOriginLabel = 1679;
inline constexpr int kPrintEndLabel = 1680;
inline constexpr int kPrintLinkGroup = 1678;
inline constexpr int kPrintMeasurementGroup = 1686;
inline constexpr int kPrintSelfDefine = 1026;
inline constexpr int kPrintConfigClear = 1677;
// Job page: job id, contractor, customer, operator edits; file, test time, comment; labels.
inline constexpr int kPrintJobEdits[4] = {1644, 1645, 1646, 1647};
inline constexpr int kPrintJobFile = 1670;
inline constexpr int kPrintJobTime = 1649;
inline constexpr int kPrintJobComment = 1671;
inline constexpr int kPrintJobLabels[7] = {1697, 1698, 1699, 1700, 1701, 1702, 1703};
inline constexpr int kPrintJobGroup = 1696;
inline constexpr int kPrintJobClear = 1672;

// ---- Report wizard ----------------------------------------------------------------------------
// Report window (dialog 166) with the wizard pane (167), the preview (168) and the step bar (169).
inline constexpr int kReportView = 166;
inline constexpr int kReportWizard = 167;
inline constexpr int kReportPreview = 168;
inline constexpr int kReportHead = 169;
// Step bar: previous, Step1 .. Step6, next, and the arrows before Step2 .. Step6.
inline constexpr int kHeadPrevious = 1006;
inline constexpr int kHeadSteps[6] = {1002, 1003, 1000, 1004, 1001, 1560};
inline constexpr int kHeadNext = 1561;
inline constexpr int kHeadArrows[5] = {1616, 1617, 1618, 1619, 1620};
// The wizard sheet's own QUIT, PREV and NEXT.
inline constexpr int kSheetQuit = 1655;
inline constexpr int kSheetPrev = 1656;
inline constexpr int kSheetNext = 1657;
// Page 1 (dialog 107): report kind, traces per page (1, 2, 4, 6, 8), summary formats A-1 .. B-1.
inline constexpr int kStep1Page = 107;
inline constexpr int kStep1Wave = 1000;
inline constexpr int kStep1Summary = 1001;
inline constexpr int kStep1TracesPerPage[5] = {1002, 1003, 1007, 1009, 1011};
inline constexpr int kStep1Formats[4] = {1006, 1008, 1010, 1012};
// File page (dialog 170) and its panel (192).
inline constexpr int kStep4Page = 170;
inline constexpr int kStep4MethodGroup = 1501;
inline constexpr int kStep4FileType = 1006;
inline constexpr int kStep4Tab = 1507;
inline constexpr int kStep4Panel = 192;
inline constexpr int kStep4ForwardGroup = 1592;
inline constexpr int kStep4FolderLabel = 1594;
inline constexpr int kStep4Folder = 1596;
inline constexpr int kStep4List = 1511;
inline constexpr int kStep4Choose = 1575;
// File-selection dialog (193).
inline constexpr int kFileSelectDialog = 193;
inline constexpr int kFileSelectFolderLabel = 1576;
inline constexpr int kFileSelectFolder = 1510;
inline constexpr int kFileSelectBrowse = 1577;
inline constexpr int kFileSelectTypeLabel = 1578;
inline constexpr int kFileSelectType = 1511;
inline constexpr int kFileSelectFolderList = 1392;
inline constexpr int kFileSelectFolderCountLabel = 1584;
inline constexpr int kFileSelectFolderCount = 1512;
inline constexpr int kFileSelectChoiceLabel = 1448;
inline constexpr int kFileSelectChoiceList = 1579;
inline constexpr int kFileSelectChoiceCountLabel = 1585;
inline constexpr int kFileSelectChoiceCount = 1513;
inline constexpr int kFileSelectBatch = 1580;
inline constexpr int kFileSelectOne = 1566;
inline constexpr int kFileSelectClearAll = 1567;
inline constexpr int kFileSelectClear = 1568;
// Content page (dialog 233): groups, the six disabled block boxes, the value labels, Modify.
inline constexpr int kStep5Page = 233;
inline constexpr int kStep5ContentGroup = 1709;
inline constexpr int kStep5Blocks[6] = {1005, 1006, 1007, 1008, 1009, 1010};
inline constexpr int kStep5JobGroup = 1706;
inline constexpr int kStep5Job[6] = {1727, 1728, 1729, 1730, 1543, 1661};
inline constexpr int kStep5ConfigGroup = 1707;
inline constexpr int kStep5Wavelength = 1562;
inline constexpr int kStep5Pulse = 1710;
inline constexpr int kStep5Origin = 1711;
inline constexpr int kStep5OriginLink[4] = {1712, 1713, 1714, 1715};
inline constexpr int kStep5Range = 1398;
inline constexpr int kStep5Average = 1716;
inline constexpr int kStep5End = 1721;
inline constexpr int kStep5EndLink[4] = {1717, 1718, 1719, 1720};
inline constexpr int kStep5Thresholds[5] = {1722, 1723, 1724, 1725, 1726};  // backscatter .. index
inline constexpr int kStep5CommentGroup = 1708;
inline constexpr int kStep5Comment = 1731;
inline constexpr int kStep5Modify = 1705;
// Output page (dialog 172).
inline constexpr int kStep6Page = 172;
// Master-setting panel (dialog 194) and its page (171).
inline constexpr int kMainSettingView = 194;
inline constexpr int kMainSettingSteps[3] = {1000, 1004, 1001};
inline constexpr int kMainSettingTab = 1601;
inline constexpr int kMainSettingPrev = 1599;
inline constexpr int kMainSettingNext = 1561;
inline constexpr int kMainSettingCancel = 1006;
inline constexpr int kMainSettingPage = 171;
inline constexpr int kMainSettingFileGroup = 1516;
inline constexpr int kMainSettingDirection = 1517;
inline constexpr int kMainSettingForward = 1002;
inline constexpr int kMainSettingBackward = 1003;
inline constexpr int kMainSettingListLabel = 1518;
inline constexpr int kMainSettingList = 1519;

// ---- Window messages of the remote link (queued notifications) ---------------------------
inline constexpr int kMsgSocketData = 2026;
inline constexpr int kMsgSocketClosed = 2027;
inline constexpr int kMsgRemoteReply = 2028;

} // namespace otdr::ids
