// The report wizard's navigation: the pages walked forward and back, what NEXT, PREV, the step
// bar and the master-setting panel ask of the widgets, and the step buttons that show.
#include "ReportWizard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace reportwizard {
// Failures print the outcome's fields.
void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "{clear " << o.clearTraces << ", take " << o.takePageValues << ", fibres " << o.rewriteFiberNumbers
        << ", message " << o.chooseFilesMessage << ", layout "
        << (o.layout ? (*o.layout == FrameLayout::Report ? "report" : "master") : "-") << ", master "
        << static_cast<int>(o.masterStep) << ", page " << (o.activatePage ? *o.activatePage : -1) << ", quit "
        << o.quit << "}";
}
} // namespace reportwizard

using namespace reportwizard;

namespace {

Outcome pageOutcome(int page)
{
    Outcome o;
    o.activatePage = page;
    return o;
}

Outcome layoutOutcome(FrameLayout layout, std::optional<int> page, MasterStep master = MasterStep::None)
{
    Outcome o;
    o.layout = layout;
    o.activatePage = page;
    o.masterStep = master;
    return o;
}

std::vector<int> shownSteps(const Navigation& nav)
{
    std::vector<int> steps;
    for (int s = 1; s <= kStepCount; ++s)
        if (nav.stepButtonShown(s))
            steps.push_back(s);
    return steps;
}

std::vector<int> shownArrows(const Navigation& nav)
{
    std::vector<int> arrows;
    for (int s = 1; s <= kStepCount; ++s)
        if (nav.arrowShown(s))
            arrows.push_back(s);
    return arrows;
}

} // namespace

TEST(ReportWizardNavigation, WalkingForwardAndBack)
{
    Navigation nav;
    nav.activate(PageLayout);
    EXPECT_EQ(nav.highestStep(), 1);
    EXPECT_EQ(nav.previewStep(), 1);
    EXPECT_FALSE(nav.prevEnabled());
    EXPECT_TRUE(nav.nextEnabled());
    EXPECT_EQ(shownSteps(nav), std::vector<int>{1});

    Outcome layoutNext = pageOutcome(PageFiles);
    layoutNext.takePageValues = true;
    EXPECT_EQ(nav.next(0, 0), layoutNext);
    nav.activate(PageFiles);
    EXPECT_TRUE(nav.prevEnabled());
    EXPECT_TRUE(nav.nextEnabled());
    EXPECT_EQ(shownSteps(nav), (std::vector<int>{1, 4}));

    // NEXT on the file page without files: the message, and the page stays.
    Outcome refused;
    refused.rewriteFiberNumbers = true;
    refused.chooseFilesMessage = true;
    EXPECT_EQ(nav.next(0, 0), refused);
    // With files: the master-event layout, the traces loaded, and the sheet still on page 1;
    // traces left from an earlier visit go first.
    Outcome master = layoutOutcome(FrameLayout::MasterEvent, std::nullopt, MasterStep::Enter);
    master.rewriteFiberNumbers = true;
    master.clearTraces = true;
    EXPECT_EQ(nav.next(8, 10), master);
    EXPECT_EQ(nav.activePage(), PageFiles);

    // The panel's "next" goes to the content page, which counts as step 2 and raises nothing.
    EXPECT_EQ(Navigation::panelButton(Navigation::PanelButton::Next),
              layoutOutcome(FrameLayout::Report, PageContent));
    nav.activate(PageContent);
    EXPECT_EQ(nav.highestStep(), 4);
    EXPECT_EQ(nav.previewStep(), 2);
    EXPECT_EQ(shownSteps(nav), (std::vector<int>{1, 4}));
    // PREV on the content page goes back to the master-event layout without a new choice.
    EXPECT_EQ(nav.prev(), layoutOutcome(FrameLayout::MasterEvent, std::nullopt, MasterStep::Show));

    Outcome contentNext = pageOutcome(PageOutput);
    contentNext.takePageValues = true;
    contentNext.clearTraces = true;
    EXPECT_EQ(nav.next(8, 10), contentNext);
    nav.activate(PageOutput);
    EXPECT_TRUE(nav.prevEnabled());
    EXPECT_FALSE(nav.nextEnabled());
    EXPECT_EQ(nav.highestStep(), 6);
    EXPECT_EQ(shownSteps(nav), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(shownArrows(nav), (std::vector<int>{4, 5, 6}));
    // The output page is the last: NEXT does nothing, not even empty the table.
    EXPECT_EQ(nav.next(10, 10), Outcome{});

    // Back through the pages; the step bar keeps what it showed.
    EXPECT_EQ(nav.prev(), pageOutcome(PageContent));
    nav.activate(PageFiles);
    EXPECT_EQ(nav.prev(), pageOutcome(PageLayout));
    nav.activate(PageLayout);
    EXPECT_EQ(nav.prev(), Outcome{});
    EXPECT_EQ(nav.highestStep(), 6);
    EXPECT_EQ(shownSteps(nav), (std::vector<int>{1, 4, 5, 6}));
}

TEST(ReportWizardNavigation, NextEmptiesTheTraceTableOnlyBeforeTheOutputPage)
{
    for (int page : {PageLayout, PageFiles, PageContent, PageOutput}) {
        for (int loaded : {0, 3}) {
            Navigation nav;
            nav.activate(page);
            EXPECT_EQ(nav.next(loaded, 1).clearTraces, loaded != 0 && page != PageOutput)
                << "page " << page << ", loaded " << loaded;
        }
    }
}

TEST(ReportWizardNavigation, StepBarAndPanelButtons)
{
    const Navigation nav;
    const struct {
        int step;
        Outcome expected;
    } steps[] = {
        {1, pageOutcome(PageLayout)},
        {2, Outcome{}},
        {3, Outcome{}},
        {4, layoutOutcome(FrameLayout::Report, PageFiles)},
        {5, layoutOutcome(FrameLayout::MasterEvent, std::nullopt, MasterStep::Show)},
        {6, layoutOutcome(FrameLayout::Report, PageOutput)},
    };
    for (const auto& c : steps)
        EXPECT_EQ(nav.stepButton(c.step), c.expected) << "step " << c.step;

    Outcome cancel = layoutOutcome(FrameLayout::Report, std::nullopt);
    cancel.quit = true;
    using B = Navigation::PanelButton;
    const struct {
        B button;
        Outcome expected;
    } panel[] = {
        {B::Previous, layoutOutcome(FrameLayout::Report, PageFiles)},
        {B::Next, layoutOutcome(FrameLayout::Report, PageContent)},
        {B::LastStep, layoutOutcome(FrameLayout::Report, PageOutput)},
        {B::MiddleStep, Outcome{}},
        {B::Cancel, cancel},
    };
    for (const auto& c : panel)
        EXPECT_EQ(Navigation::panelButton(c.button), c.expected) << static_cast<int>(c.button);
}
