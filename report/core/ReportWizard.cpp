/*
 * Holds the wizard's navigation state: the active page, the highest step reached, which step
 * buttons and arrows are shown, and whether Prev and Next are enabled. activate records a page and
 * raises the highest step. next, prev, stepButton and panelButton do not change this state; they
 * only return an Outcome telling the caller what to do, such as switching page or frame layout.
 * Steps run from 1 to kStepCount, and the four pages map to steps 1, 4, 2 and 6.
 */
#include "ReportWizard.h"

namespace reportwizard {

int stepOfPage(int page)
{
    switch (page) {
    // Steps 3 and 5 have no page, so they map to nothing here.
    case PageLayout: return 1;
    case PageFiles: return 4;
    case PageContent: return 2;
    case PageOutput: return 6;
    default: return 0;
    }
}

Navigation::Navigation()
{
    // Step 1 is visible from the start, and it never gets an arrow.
    m_stepShown[1] = true;
}

bool Navigation::stepButtonShown(int step) const
{
    // Steps index the arrays directly, from 1 up to kStepCount.
    return step >= 1 && step <= kStepCount && m_stepShown[static_cast<std::size_t>(step)];
}

bool Navigation::arrowShown(int beforeStep) const
{
    return beforeStep >= 2 && beforeStep <= kStepCount && m_arrowShown[static_cast<std::size_t>(beforeStep)];
}

void Navigation::raiseHighestStep(int step)
{
    // Going back to a lower step keeps everything already shown.
    if (step <= m_highestStep)
        return;
    m_highestStep = step;
    auto show = [this](int s) {
        m_stepShown[static_cast<std::size_t>(s)] = true;
        m_arrowShown[static_cast<std::size_t>(s)] = true;
    };
    // Reaching step 6 shows steps 5 and 6 together: step 5 is the master-event layout, which
    // has no page of its own.
    if (step == 6)
        show(5);
    // Step 1 has no arrow; e.g. reaching step 4 shows step 4 and its arrow, but not step 3.
    if (step >= 2)
        show(step);
}

void Navigation::activate(int page)
{
    const int step = stepOfPage(page);
    if (step == 0)
        return;
    m_page = page;
    raiseHighestStep(step);
    m_previewStep = step;
    m_prevEnabled = page != PageLayout;
    m_nextEnabled = page != PageOutput;
}

Outcome Navigation::next(int loadedCount, int fileRows)
{
    Outcome o;
    // Next from any page but the output page asks for loaded traces to be dropped, when there are
    // any.
    if (m_page != PageOutput && loadedCount != 0)
        o.clearTraces = true;
    switch (m_page) {
    case PageLayout:
        o.takePageValues = true;
        o.activatePage = PageFiles;
        break;
    case PageFiles:
        o.rewriteFiberNumbers = true;
        // With file rows, Next moves to the master-event layout rather than to a page; without
        // any, it stays and asks the caller to prompt for files.
        if (fileRows > 0) {
            o.layout = FrameLayout::MasterEvent;
            o.masterStep = MasterStep::Enter;
        } else {
            o.chooseFilesMessage = true;
        }
        break;
    case PageContent:
        o.takePageValues = true;
        o.activatePage = PageOutput;
        break;
    default:
        break;
    }
    return o;
}

Outcome Navigation::prev() const
{
    Outcome o;
    switch (m_page) {
    case PageFiles: o.activatePage = PageLayout; break;
    case PageContent:
        // Prev from the content page returns to the master-event step, not to the files page.
        o.layout = FrameLayout::MasterEvent;
        o.masterStep = MasterStep::Show;
        break;
    case PageOutput: o.activatePage = PageContent; break;
    default: break;
    }
    return o;
}

Outcome Navigation::stepButton(int step) const
{
    Outcome o;
    switch (step) {
    case 1: o.activatePage = PageLayout; break;
    case 4:
        o.layout = FrameLayout::Report;
        o.activatePage = PageFiles;
        break;
    case 5:
        o.layout = FrameLayout::MasterEvent;
        o.masterStep = MasterStep::Show;
        break;
    case 6:
        o.layout = FrameLayout::Report;
        o.activatePage = PageOutput;
        break;
    default: break;
    }
    return o;
}

Outcome Navigation::panelButton(PanelButton button)
{
    Outcome o;
    // MiddleStep returns an empty outcome before the layout is set, so it changes nothing.
    if (button == PanelButton::MiddleStep)
        return o;
    o.layout = FrameLayout::Report;
    switch (button) {
    case PanelButton::Previous: o.activatePage = PageFiles; break;
    case PanelButton::Next: o.activatePage = PageContent; break;
    case PanelButton::LastStep: o.activatePage = PageOutput; break;
    case PanelButton::Cancel: o.quit = true; break;
    case PanelButton::MiddleStep: break;
    }
    return o;
}

} // namespace reportwizard
