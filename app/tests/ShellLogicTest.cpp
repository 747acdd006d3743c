// Widget-free rules of the main frame: command enabling, layout arithmetic, menu resources,
// toolbar tooltips and help files.
#include "ShellLogic.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <set>

using namespace otdr::shell;
namespace ids = otdr::ids;

// Each command is checked in all four states. The first field of the state passed to
// isCommandEnabled is "traces loaded" and the second is "report mode", matching the table's
// columns. In both report-mode columns only print setting, exit, help content and about stay
// enabled, whether or not traces are loaded. Outside report mode, the trace-dependent commands
// (save, print, preview, auto search, analyse condition) need traces.
TEST(ShellLogic, CommandEnablingFollowsTracesAndReportMode)
{
    // One row per command id, giving the expected enabled state in each of the four states.
    const struct {
        int id;
        bool idle, traces, report, reportWithTraces;
    } cases[] = {
        // id                          no traces  traces  report  report+traces
        {ids::kCmdOpenFile,            true,      true,   false,  false},
        {ids::kCmdSaveFile,            false,     true,   false,  false},
        {ids::kCmdPrint,               false,     true,   false,  false},
        {ids::kCmdPrintPreview,        false,     true,   false,  false},
        {ids::kCmdAutoSearch,          false,     true,   false,  false},
        {ids::kCmdAnalyseCondition,    false,     true,   false,  false},
        {ids::kCmdRemoteConnect,       true,      true,   false,  false},
        {ids::kCmdRemoteSetting,       true,      true,   false,  false},
        {ids::kCmdLanguageChinese,     true,      true,   false,  false},
        {ids::kCmdLanguageEnglish,     true,      true,   false,  false},
        {ids::kCmdLanguagePortuguese,  true,      true,   false,  false},
        {ids::kCmdWaveWindow,          true,      true,   false,  false},
        {ids::kCmdEventWindow,         true,      true,   false,  false},
        {ids::kCmdThumbnailWindow,     true,      true,   false,  false},
        {ids::kCmdWaveScreenSetting,   true,      true,   false,  false},
        {ids::kCmdOriginalSetting,     true,      true,   false,  false},
        {ids::kCmdReportWizard,        true,      true,   false,  false},
        {ids::kCmdPrintSetting,        true,      true,   true,   true},
        {ids::kCmdExit,                true,      true,   true,   true},
        {ids::kCmdHelpContent,         true,      true,   true,   true},
        {ids::kCmdAbout,               true,      true,   true,   true},
    };
    // The braces build the state argument in the same order as the columns: {traces, report}.
    for (const auto& c : cases) {
        EXPECT_EQ(isCommandEnabled(c.id, {false, false}), c.idle) << c.id;
        EXPECT_EQ(isCommandEnabled(c.id, {true, false}), c.traces) << c.id;
        EXPECT_EQ(isCommandEnabled(c.id, {false, true}), c.report) << c.id;
        EXPECT_EQ(isCommandEnabled(c.id, {true, true}), c.reportWithTraces) << c.id;
    }
}

TEST(ShellLogic, ResizeSplitsTwoThirdsAndLeavesRoomForTheBars)
{
    // Worked numbers for an 800×300 client. The wave view gets 2/3 of the height, 200. The event
    // table gets 3/4 of the width, 600, and the thumbnail takes the rest. The bottom edge of the
    // lower frames is 300 − 62 = 238, and the settings panel is 250 wide at full height.
    const FrameLayout l = resizeLayout({0, 0, 800, 300});
    EXPECT_EQ(l.wave, (Rect{0, 0, 800, 200}));
    EXPECT_EQ(l.event, (Rect{0, 200, 600, 238}));
    EXPECT_EQ(l.thumbnail, (Rect{600, 200, 800, 238}));
    EXPECT_EQ(l.mainSetting, (Rect{0, 0, 250, 238}));

    // Integer arithmetic: 3/4 and 2/3 round down; a client that does not start at 0.
    const FrameLayout odd = resizeLayout({10, 5, 1011, 1006});
    // The client is 1001 wide and 1001 tall. 2/3 of 1001 is 667.33, truncated to 667. The wave
    // rect still starts at 0,0, not at the client's corner.
    EXPECT_EQ(odd.wave, (Rect{0, 0, 1001, 667}));
    // 3/4 of 1001 is 750.75, truncated to 750. The bottom is 1006 − 62 = 944.
    EXPECT_EQ(odd.event, (Rect{0, 667, 750, 944}));
    EXPECT_EQ(odd.thumbnail, (Rect{750, 667, 1001, 944}));
    // Unlike the wave rect, the settings panel takes the client's top, 5.
    EXPECT_EQ(odd.mainSetting, (Rect{0, 5, 250, 944}));
}

TEST(ShellLogic, InitialAndReportLayouts)
{
    // The starting layout for 1600×900 puts the split at 490 rather than at 2/3. The lower frames
    // again end 62 above the height, at 838, and the report frame covers the whole area.
    const FrameLayout l = initialLayout(1600, 900);
    EXPECT_EQ(l.wave, (Rect{0, 0, 1600, 490}));
    EXPECT_EQ(l.event, (Rect{0, 490, 1200, 838}));
    EXPECT_EQ(l.thumbnail, (Rect{1200, 490, 1600, 838}));
    EXPECT_EQ(l.mainSetting, (Rect{0, 0, 250, 838}));
    EXPECT_EQ(l.report, (Rect{0, 0, 1600, 900}));

    // In report mode the wave view starts right of the 250-wide settings panel and keeps its
    // height of 490.
    EXPECT_EQ(reportWaveRect({0, 0, 1600, 900}), (Rect{250, 0, 1600, 490}));
    // The flag decides whether the event table is also moved past the panel's 250. With false, the
    // given rect comes back unchanged.
    EXPECT_EQ(reportEventRect({0, 600, 1200, 838}, true), (Rect{250, 600, 1200, 838}));
    EXPECT_EQ(reportEventRect({0, 600, 1200, 838}, false), (Rect{0, 600, 1200, 838}));
}

TEST(ShellLogic, ThreeMenusShareOneStructureWithEveryCommand)
{
    // Every language menu must contain these 21 command ids, each exactly once.
    const std::set<int> commands = {
        ids::kCmdOpenFile, ids::kCmdSaveFile, ids::kCmdPrint, ids::kCmdPrintPreview, ids::kCmdPrintSetting,
        ids::kCmdExit, ids::kCmdRemoteConnect, ids::kCmdRemoteSetting, ids::kCmdLanguageChinese,
        ids::kCmdLanguageEnglish, ids::kCmdLanguagePortuguese, ids::kCmdWaveWindow, ids::kCmdThumbnailWindow,
        ids::kCmdEventWindow, ids::kCmdWaveScreenSetting, ids::kCmdOriginalSetting, ids::kCmdAutoSearch,
        ids::kCmdAnalyseCondition, ids::kCmdReportWizard, ids::kCmdHelpContent, ids::kCmdAbout};
    // The Chinese menu is the reference. Every language needs seven groups whose items carry the
    // same ids in the same positions, with only the texts translated.
    const auto& zh = menuResource(ids::kMenuChinese);
    for (int resource : {ids::kMenuChinese, ids::kMenuEnglish, ids::kMenuPortuguese}) {
        const auto& menu = menuResource(resource);
        ASSERT_EQ(menu.size(), 7u) << resource;
        std::set<int> seen;
        for (size_t g = 0; g < menu.size(); ++g) {
            EXPECT_FALSE(menu[g].title.empty());
            ASSERT_EQ(menu[g].items.size(), zh[g].items.size());
            for (size_t i = 0; i < menu[g].items.size(); ++i) {
                const MenuItem& item = menu[g].items[i];
                EXPECT_EQ(item.id, zh[g].items[i].id);
                // An item has text exactly when its id is nonzero.
                EXPECT_EQ(item.id == 0, item.text.empty()) << resource << " " << item.id;
                if (item.id) {
                    EXPECT_TRUE(seen.insert(item.id).second) << "twice: " << item.id;
                }
            }
        }
        EXPECT_EQ(seen, commands) << resource;
    }
    // An unknown resource id yields an empty menu, not an error. Language indices 0, 1 and 2
    // select the Chinese, English and Portuguese menus.
    EXPECT_TRUE(menuResource(130).empty());
    EXPECT_EQ(menuResourceForLanguage(0), ids::kMenuChinese);
    EXPECT_EQ(menuResourceForLanguage(1), ids::kMenuEnglish);
    EXPECT_EQ(menuResourceForLanguage(2), ids::kMenuPortuguese);
}

TEST(ShellLogic, ToolbarTooltipsPerLanguage)
{
    // The second argument is the language index used throughout: 0 Chinese, 1 English, 2
    // Portuguese.
    EXPECT_EQ(toolbarTooltip(ids::kCmdOpenFile, 0), "打开文件");
    EXPECT_EQ(toolbarTooltip(ids::kCmdRemoteConnect, 1), "Remote Connection");
    EXPECT_EQ(toolbarTooltip(ids::kCmdRemoteSetting, 2), "Configuração Remoto");
    EXPECT_EQ(toolbarTooltip(ids::kCmdSaveFile, 2), "Salvar Arquivo");
    // The enabling update re-sets Save and Print; only Portuguese differs.
    EXPECT_EQ(toolbarTooltipOnUpdate(ids::kCmdSaveFile, 2), "Salve o arquivo");
    EXPECT_EQ(toolbarTooltipOnUpdate(ids::kCmdPrint, 2), "Impressão");
    EXPECT_EQ(toolbarTooltipOnUpdate(ids::kCmdPrint, 1), "Print");
    EXPECT_EQ(toolbarTooltipOnUpdate(ids::kCmdSaveFile, 0), "保存轨迹文件");
    EXPECT_EQ(toolbarTooltipOnUpdate(ids::kCmdAbout, 2), "Sobre");
}

TEST(ShellLogic, HelpFileOfTheLanguage)
{
    // The compiled help has no Portuguese file, so index 2 gets the English one. The HTML guide
    // has its own pt_BR folder.
    EXPECT_EQ(helpFilePath("/opt/otdr", 0), "/opt/otdr/OTDR_CH.chm");
    EXPECT_EQ(helpFilePath("/opt/otdr", 1), "/opt/otdr/OTDR_EN.chm");
    EXPECT_EQ(helpFilePath("/opt/otdr", 2), "/opt/otdr/OTDR_EN.chm");
    EXPECT_EQ(helpGuidePath("/usr/share/otdr", 0), "/usr/share/otdr/help/zh_CN/index.html");
    EXPECT_EQ(helpGuidePath("/usr/share/otdr", 1), "/usr/share/otdr/help/en/index.html");
    EXPECT_EQ(helpGuidePath("/usr/share/otdr", 2), "/usr/share/otdr/help/pt_BR/index.html");
}
