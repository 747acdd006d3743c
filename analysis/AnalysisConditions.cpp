/*
 * Holds the fixed rows of the search- and analysis-conditions pages and moves values between an
 * AnalysisSettings record and those pages through each row's pointer-to-member field. The
 * FromSettings functions fill a page from the record. The apply functions write each value into
 * the record first and then into section cfg::kEventAnal of the store under the row's key. Each
 * table's rows pair by position with the three-element page arrays, so reordering a table reorders
 * what is shown and written.
 */
#include "AnalysisConditions.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"

namespace anacon {

// Only these rows have a "自动" box id; backscatter and refraction rows use 0. Row i maps to
// automatic[i] and threshold[i].
const std::array<ConditionRow, 3> kThresholdRows = {{
    {1549, "弯曲", "IDS_EVENT_CON_BEND_TH", 1005, 1547, 1548, "dB   [0.01～9.99]", cfg::kBendTH,
     &AnalysisSettings::BendTH, {0.01, 9.99, 0.01, 2}},
    {1412, "反射门限", "IDS_EVENT_CON_REFLECT_TH", 1006, 1551, 1552, "dB   [0.01～32.00]", cfg::kReflectTH,
     &AnalysisSettings::ReflectTH, {0.01, 32.00, 0.01, 2}},
    {1553, "光纤末端", "IDS_EVENT_CON_OPTICAL_TERMIAL", 1007, 1554, 1555, "dB   [3.0～15.0]", cfg::kTermial,
     &AnalysisSettings::Termial, {3, 15, 1, 0}},
}};

const std::array<ConditionRow, 3> kBackscatterRows = {{
    {1662, "1310nm", "", 0, 1557, 1558, "dB   [-81.5～ -52.0]", cfg::kBackScatter, &AnalysisSettings::BackScatter,
     {-81.5, -52.0, 0.01, 2}},
    {1663, "1550nm", "", 0, 1559, 1560, "dB   [-79.0～ -52.0]", cfg::kBackScatter1550,
     &AnalysisSettings::BackScatter1550, {-79.0, -52.0, 0.01, 2}},
    {1664, "1625nm", "", 0, 1563, 1564, "dB   [-79.0～ -52.0]", cfg::kBackScatter1625,
     &AnalysisSettings::BackScatter1625, {-79.0, -52.0, 0.01, 2}},
}};

// The spin specs use four decimals, matching the four decimals applyAnalysisPage writes.
const std::array<ConditionRow, 3> kRefractionRows = {{
    {1663, "1310nm", "", 0, 1550, 1551, "dB   [1.400～1.600]", cfg::kRefraction, &AnalysisSettings::Refraction,
     {1.4, 1.6, 0.0001, 4}},
    {1664, "1550nm", "", 0, 1554, 1555, "dB   [1.400～1.600]", cfg::kRefraction1550,
     &AnalysisSettings::Refraction1550, {1.4, 1.6, 0.0001, 4}},
    {1666, "1625nm", "", 0, 1558, 1559, "dB   [1.000-2.000]", cfg::kRefraction1625,
     &AnalysisSettings::Refraction1625, {1.0, 2.0, 0.0001, 4}},
}};

const std::array<MethodChoice, 2> kMethodChoices = {{
    {1402, "标准", "IDS_EVENT_CON_METHOD_STANDARD", AnalysisSettings::kStandardAnalysis},
    {1403, "增强", "IDS_EVENT_CON_METHOD_ENHANCED", AnalysisSettings::kEnhancedAnalysis},
}};

SearchPageValues searchPageFromSettings(const AnalysisSettings& settings)
{
    SearchPageValues v;
    // One loop fills threshold row i and backscatter row i together.
    for (size_t i = 0; i < 3; ++i) {
        const float value = settings.*kThresholdRows[i].field;
        // A threshold of exactly 0 is shown as automatic, with the value 0 kept in the edit box.
        v.automatic[i] = value == 0;
        v.threshold[i] = value;
        v.backscatter[i] = settings.*kBackscatterRows[i].field;
    }
    return v;
}

std::array<double, 3> analysisPageFromSettings(const AnalysisSettings& settings)
{
    std::array<double, 3> v{};
    for (size_t i = 0; i < 3; ++i)
        v[i] = settings.*kRefractionRows[i].field;
    return v;
}

void applySearchPage(const ConfigStore& store, AnalysisSettings& settings, const SearchPageValues& values)
{
    for (size_t i = 0; i < 3; ++i) {
        const ConditionRow& row = kThresholdRows[i];
        if (values.automatic[i]) {
            settings.*row.field = 0;
            // An automatic threshold is written as the literal "0" and is not formatted.
            store.write(cfg::kEventAnal, row.key, "0");
        } else {
            // The page's double is narrowed to the record's float before both storing and writing.
            settings.*row.field = static_cast<float>(values.threshold[i]);
            store.writeFixed(cfg::kEventAnal, row.key, settings.*row.field, 2);
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        const ConditionRow& row = kBackscatterRows[i];
        settings.*row.field = static_cast<float>(values.backscatter[i]);
        store.writeFixed(cfg::kEventAnal, row.key, settings.*row.field, 2);
    }
}

void applyAnalysisPage(const ConfigStore& store, AnalysisSettings& settings, const std::array<double, 3>& refraction)
{
    for (size_t i = 0; i < 3; ++i) {
        const ConditionRow& row = kRefractionRows[i];
        settings.*row.field = static_cast<float>(refraction[i]);
        store.writeFixed(cfg::kEventAnal, row.key, settings.*row.field, 4);
    }
}

void applyAnalysisMethod(const ConfigStore& store, AnalysisSettings& settings, int method)
{
    // Any value other than the enhanced method, including values out of range, becomes the
    // standard analysis before it is saved.
    settings.Method = method == AnalysisSettings::kEnhancedAnalysis ? AnalysisSettings::kEnhancedAnalysis
                                                                    : AnalysisSettings::kStandardAnalysis;
    saveAnalysisMethod(store, settings.Method);
}

} // namespace anacon
