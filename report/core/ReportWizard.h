#pragma once

// The report wizard's navigation without widgets: which sheet page is active, the highest step
// reached and the step buttons it has shown, the enabling of PREV and NEXT, and what NEXT, PREV,
// QUIT, the step bar and the master-setting panel's buttons do. Each action returns an outcome
// that the widgets carry out in the order of its fields (empty the trace table, switch the main
// frame's layout, activate a page, ...); the model itself only keeps the navigation state.

#include <array>
#include <optional>

namespace reportwizard {

// The four pages of the wizard sheet.
enum Page : int {
    PageLayout = 0,   // report kind and page layout (step 1)
    PageFiles = 1,    // the trace files (step 4)
    PageContent = 2,  // content of each trace block (step 5, after the master-event step)
    PageOutput = 3,   // preview, print, Excel (step 6)
};
inline constexpr int kPageCount = 4;

// Steps as the step bar numbers them (1..6); steps 2 and 3 have buttons that never show in the
// normal order.
inline constexpr int kStepCount = 6;

// The step number of a page: 1, 4, 2 and 6; 0 for any other page. The content page counts as
// step 2, so that the step bar shows steps 5 and 6 only once the output page was reached.
int stepOfPage(int page);

// How the main frame lays out report mode.
enum class FrameLayout {
    Report,       // the report window (wizard and preview)
    MasterEvent,  // the master-setting panel beside the trace view, event table and thumbnail
};

// The master-event step's traces.
enum class MasterStep {
    None,
    // List the chosen files and load the first eight (NEXT on the file page).
    Enter,
    // Show the layout with what the trace table holds; when an earlier NEXT emptied the table,
    // the first eight are loaded again, so that the step shows the traces it lists.
    Show,
};

// What an action asks of the widgets, carried out in this order.
struct Outcome {
    bool clearTraces = false;            // empty the trace table if it holds traces
    bool takePageValues = false;         // the active page takes its control values
    bool rewriteFiberNumbers = false;    // NumberOfFiber and StartOfFiberNo as decimal texts
    bool chooseFilesMessage = false;     // the "choose files first" message; nothing else happens
    std::optional<FrameLayout> layout;   // the frame's layout to switch to
    MasterStep masterStep = MasterStep::None;
    std::optional<int> activatePage;     // the sheet page to activate
    // quitWizard, in this order: activate page 0, empty the trace table, leave report mode in the
    // main frame (the normal layout), write Folder1 to the three language sections.
    bool quit = false;
    bool operator==(const Outcome&) const = default;
};

class Navigation {
public:
    Navigation();

    int activePage() const { return m_page; }
    int highestStep() const { return m_highestStep; }
    // The step the preview draws (the active page's step).
    int previewStep() const { return m_previewStep; }
    bool prevEnabled() const { return m_prevEnabled; }
    bool nextEnabled() const { return m_nextEnabled; }
    // Step buttons 1..6 and the arrows before steps 2..6 (none before step 1). The previous and
    // next buttons and Step1 always show; a button once shown stays shown.
    bool stepButtonShown(int step) const;
    bool arrowShown(int beforeStep) const;

    // A page became active: the highest step rises to its step number, the preview shows that
    // step, PREV and NEXT follow the page (page 0: NEXT only; pages 1 and 2: both; page 3: PREV
    // only). Pages outside 0..3 are ignored.
    void activate(int page);

    // NEXT (also the step bar's next arrow). loadedCount: traces in the table; fileRows: rows
    // of the file page's list. The page to activate is activated by the caller (activate).
    Outcome next(int loadedCount, int fileRows);
    // PREV (also the step bar's previous arrow).
    Outcome prev() const;
    // A step button of the step bar (1..6).
    Outcome stepButton(int step) const;

    // Buttons of the master-setting panel.
    enum class PanelButton {
        Previous,   // "上一页" and its first step button: the file page
        Next,       // "下一页": the content page
        LastStep,   // its last step button: the output page
        MiddleStep, // its middle step button: nothing
        Cancel,     // "取消": leave the wizard
    };
    static Outcome panelButton(PanelButton button);

private:
    void raiseHighestStep(int step);

    int m_page = PageLayout;
    int m_highestStep = 0;
    int m_previewStep = 0;
    bool m_prevEnabled = false;
    bool m_nextEnabled = true;
    std::array<bool, kStepCount + 1> m_stepShown{};   // index = step
    std::array<bool, kStepCount + 1> m_arrowShown{};  // index = step the arrow leads to
};

} // namespace reportwizard
