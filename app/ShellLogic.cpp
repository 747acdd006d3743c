/*
 * Works out the main frame's widget-free rules: where the child frames sit at creation, on resize
 * and in report mode, which commands are enabled, the menu trees of the three languages, toolbar
 * tooltips and the help paths. Each menu is built from one shared list of command ids and a
 * per-language table of texts. The two are walked in step, so the nth id that is neither a
 * separator nor About takes the nth text. Lists and menus live in function-local statics, so the
 * returned references stay valid for the rest of the program.
 */
#include "ShellLogic.h"

#include "../resources/ResourceIds.h"

#include <map>

namespace otdr::shell {

using namespace otdr::ids;

FrameLayout initialLayout(int w, int h)
{
    FrameLayout l;
    // The trace view has a fixed height of 490. The event table and thumbnail start below it and
    // end 62 pixels above the bottom. For w=1000, h=700: event {0,490,750,638}, thumbnail
    // {750,490,1000,638}.
    l.wave = {0, 0, w, 490};
    l.event = {0, 490, w * 3 / 4, h - 62};
    l.thumbnail = {w * 3 / 4, 490, w, h - 62};
    l.report = {0, 0, w, h};
    l.mainSetting = {0, 0, 250, h - 62};
    return l;
}

FrameLayout resizeLayout(const Rect& c)
{
    // t is two thirds of the client height and is used as an absolute y. For client
    // {0,0,1200,900}: t=600, wave {0,0,1200,600}, event {0,600,900,838}, thumbnail
    // {900,600,1200,838}.
    const int t = (c.bottom - c.top) * 2 / 3;
    const int w = c.right - c.left;
    FrameLayout l;
    l.event = {0, t, w * 3 / 4, c.bottom - 62};
    l.mainSetting = {0, c.top, 250, c.bottom - 62};
    l.thumbnail = {w * 3 / 4, t, w, c.bottom - 62};
    l.wave = {0, 0, w, t};
    l.report = c;
    return l;
}

Rect reportWaveRect(const Rect& client)
{
    // The report trace view starts to the right of the 250-pixel setting panel and keeps the fixed
    // bottom of 490 used by initialLayout.
    return {250, client.top, client.right, 490};
}

Rect reportEventRect(const Rect& eventRect, bool panelShown)
{
    // A hidden panel leaves the event table as laid out. A shown panel moves only its left edge
    // past the 250-pixel panel, e.g. {0,600,900,838} becomes {250,600,900,838}.
    if (!panelShown)
        return eventRect;
    return {eventRect.left + 250, eventRect.top, eventRect.right, eventRect.bottom};
}

bool isCommandEnabled(int id, const CommandState& s)
{
    switch (id) {
    // These commands act on loaded traces, so they need at least one trace and are off in report
    // mode.
    case kCmdSaveFile:
    case kCmdPrint:
    case kCmdPrintPreview:
    case kCmdAutoSearch:
    case kCmdAnalyseCondition:
        return s.hasTraces && !s.reportMode;
    // These commands are disabled only in report mode, with or without traces.
    case kCmdOpenFile:
    case kCmdRemoteConnect:
    case kCmdRemoteSetting:
    case kCmdLanguageChinese:
    case kCmdLanguageEnglish:
    case kCmdLanguagePortuguese:
    case kCmdWaveWindow:
    case kCmdThumbnailWindow:
    case kCmdEventWindow:
    case kCmdWaveScreenSetting:
    case kCmdOriginalSetting:
    case kCmdReportWizard:
        return !s.reportMode;
    default: // Setting, Exit, Content, About
        return true;
    }
}

namespace {

// Texts of one menu resource, in the order of the common structure below.
struct MenuTexts {
    // Seven groups, one per group of menuStructure(), in the same order.
    const char* groups[7];
    // Twenty texts: the count of nonzero ids in menuStructure() other than kCmdAbout, whose text
    // comes from aboutText().
    const char* items[20];
};

// The common structure: groups, then per group the command ids (0 = separator).
const std::vector<std::vector<int>>& menuStructure()
{
    static const std::vector<std::vector<int>> s = {
        {kCmdOpenFile, kCmdSaveFile, 0, kCmdPrint, kCmdPrintPreview, kCmdPrintSetting, 0, kCmdExit},
        {kCmdWaveWindow, kCmdEventWindow, kCmdThumbnailWindow, 0, kCmdWaveScreenSetting, kCmdOriginalSetting},
        {kCmdAutoSearch, kCmdAnalyseCondition},
        {kCmdReportWizard},
        {kCmdRemoteConnect, kCmdRemoteSetting},
        {kCmdLanguageChinese, kCmdLanguageEnglish, kCmdLanguagePortuguese},
        {kCmdHelpContent, 0, kCmdAbout},
    };
    return s;
}

// Item texts follow the command ids of menuStructure() without the separators.
const MenuTexts kChinese = {
    {"文件(&F)", "视图(&V)", "分析(&A)", "报表(&R)", "远程(&M)", "语言(&L)", "帮助(&H)"},
    {"打开文件", "保存轨迹文件", "打印", "打印预览", "设置", "退出",
     "波形窗口", "事件窗口", "缩略图", "波形屏幕设置", "设置初始化",
     "执行自动搜索", "分析条件设置",
     "报表向导",
     "远程连接", "远程设置",
     "中文", "English", "Português",
     "内容"}};
const MenuTexts kEnglish = {
    {"&File", "&View", "&Analyse", "&Report", "Re&mote", "&Language", "&Help"},
    {"&Open File", "&Save File", "&Print", "Print Pre&view", "Se&tting", "E&xit",
     "&Wave Window", "&Event Window", "&Thumbnail Window", "Wave &Screen Setting", "&Original Setting",
     "&Auto Search", "Analyse &Condition Setting",
     "Report &Wizard",
     "Remote &Connect", "Remote &Setting",
     "中文", "English", "Português",
     "&Content"}};
const MenuTexts kPortuguese = {
    {"&Arquivo", "&Exibir", "A&nálise", "&Relatório", "Re&moto", "&Idioma", "A&juda"},
    {"&Abrir Arquivo", "&Salvar Arquivo", "&Imprimir", "&Visualizar Impressão", "&Configuração", "Sai&r",
     "Janela de &Traços", "Janela de &Eventos", "Janela de &Miniatura", "Configuração da Te&la de Traços",
     "Configuração &Original",
     "&Busca Automática", "&Condições de Análise",
     "&Assistente de Relatório",
     "&Conexão Remota", "Configuração &Remota",
     "中文", "English", "Português",
     "&Conteúdo"}};

// About has its own text per menu resource instead of an entry in the items table. Any resource id
// other than English or Portuguese gets the Chinese text.
const char* aboutText(int resourceId)
{
    switch (resourceId) {
    case kMenuEnglish: return "&About";
    case kMenuPortuguese: return "&Sobre";
    default: return "关于";
    }
}

std::vector<MenuGroup> buildMenu(int resourceId, const MenuTexts& t)
{
    std::vector<MenuGroup> menu;
    // Index into t.items. It advances only for real commands other than About, which keeps texts
    // aligned with ids across group boundaries.
    int item = 0;
    const auto& structure = menuStructure();
    for (size_t g = 0; g < structure.size(); ++g) {
        MenuGroup group{t.groups[g], {}};
        for (int id : structure[g]) {
            MenuItem mi;
            mi.id = id;
            if (id == kCmdAbout) {
                mi.text = aboutText(resourceId);
            } else if (id != 0) {
                // Separators (id 0) keep an empty text.
                mi.text = t.items[item++];
            }
            // Only the three window toggles and the three languages show a check mark.
            mi.checkable = id == kCmdWaveWindow || id == kCmdEventWindow || id == kCmdThumbnailWindow
                || id == kCmdLanguageChinese || id == kCmdLanguageEnglish || id == kCmdLanguagePortuguese;
            group.items.push_back(mi);
        }
        menu.push_back(std::move(group));
    }
    return menu;
}

} // namespace

const std::vector<MenuGroup>& menuResource(int resourceId)
{
    // All three menus are built on the first call and then shared by every later caller.
    static const std::map<int, std::vector<MenuGroup>> menus = {
        {kMenuChinese, buildMenu(kMenuChinese, kChinese)},
        {kMenuEnglish, buildMenu(kMenuEnglish, kEnglish)},
        {kMenuPortuguese, buildMenu(kMenuPortuguese, kPortuguese)},
    };
    // Unknown resource ids get this shared empty list, so callers can iterate the result without
    // checking for it.
    static const std::vector<MenuGroup> none;
    auto it = menus.find(resourceId);
    return it == menus.end() ? none : it->second;
}

int menuResourceForLanguage(int language)
{
    switch (language) {
    case kLanguageEnglish: return kMenuEnglish;
    case kLanguagePortuguese: return kMenuPortuguese;
    // Unknown languages fall back to the Chinese menu, matching the other language switches in
    // this file.
    default: return kMenuChinese;
    }
}

const std::vector<int>& toolbarButtons()
{
    static const std::vector<int> buttons = {kCmdOpenFile, kCmdSaveFile, 0, kCmdPrint, 0,
                                             kCmdRemoteConnect, kCmdRemoteSetting, 0, kCmdAbout};
    return buttons;
}

std::string toolbarTooltip(int id, int language)
{
    struct Texts { const char* zh; const char* en; const char* pt; };
    // Only the six real buttons of toolbarButtons() have texts. Separators and any other id get an
    // empty string.
    static const std::map<int, Texts> tips = {
        {kCmdOpenFile, {"打开文件", "Open File", "Arquivo Aberto"}},
        {kCmdSaveFile, {"保存轨迹文件", "Save File", "Salvar Arquivo"}},
        {kCmdPrint, {"打印", "Print", "Print"}},
        {kCmdRemoteConnect, {"远程连接到设备", "Remote Connection", "Conectar Remoto"}},
        {kCmdRemoteSetting, {"远程设置", "Remote Setting", "Configuração Remoto"}},
        {kCmdAbout, {"关于", "About", "Sobre"}},
    };
    auto it = tips.find(id);
    if (it == tips.end())
        return {};
    switch (language) {
    case kLanguageEnglish: return it->second.en;
    case kLanguagePortuguese: return it->second.pt;
    default: return it->second.zh;
    }
}

std::string toolbarTooltipOnUpdate(int id, int language)
{
    // Only Save and Print in Portuguese differ from the language-apply texts ("Salve o arquivo"
    // instead of "Salvar Arquivo"). Every other case falls through to toolbarTooltip.
    if (language == kLanguagePortuguese) {
        if (id == kCmdSaveFile)
            return "Salve o arquivo";
        if (id == kCmdPrint)
            return "Impressão";
    }
    return toolbarTooltip(id, language);
}

std::string helpFileName(int language)
{
    // Only Chinese has its own help file. English, Portuguese and unknown languages all get the
    // English file.
    return language == kLanguageChinese ? "OTDR_CH.chm" : "OTDR_EN.chm";
}

std::string helpFilePath(const std::string& appFolder, int language)
{
    return appFolder + "/" + helpFileName(language);
}

std::string helpGuideFolderName(int language)
{
    switch (language) {
    case kLanguageEnglish: return "en";
    case kLanguagePortuguese: return "pt_BR";
    default: return "zh_CN";
    }
}

std::string helpGuidePath(const std::string& appFolder, int language)
{
    // For example, an application folder "app" with English gives "app/help/en/index.html".
    return appFolder + "/help/" + helpGuideFolderName(language) + "/index.html";
}

} // namespace otdr::shell
