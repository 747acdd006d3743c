/*
 * Builds the label texts of the report's content page from the print settings and the current
 * trace. fill reloads m_values and then formats each label. m_values persists between calls, so
 * the file name, test time and measurement values that loadSheetValues leaves unchanged keep their
 * earlier texts.
 */
#include "ContentSummary.h"

#include "PrintText.h"
#include "TextKeys.h"
#include "Texts.h"

namespace reportcontent {

using namespace printout;

ContentTexts ContentSummary::fill(const ConfigStore& store, const TraceTable& table)
{
    m_values.selfDefine = readSelfDefine(store);
    loadSheetValues(m_values, store, table);
    const PrintSheetValues& v = m_values;
    // The result is the key's text, a colon, the value and then the unit: a value of "1550" with
    // "nm" yields "<text>:1550nm".
    auto labelled = [](const char* key, const std::string& value, const char* unit = "") {
        return loadText(key) + ":" + value + unit;
    };

    ContentTexts t;
    t.contentGroup = loadText(tk::IDS_CNT_SELECT);
    // This key order matches the order of v.content and of the captions: logo, job, configuration,
    // comment, trace, events.
    const char* blockKeys[6] = {tk::IDC_CHECK_PROP_CONTENT_LOGO, tk::IDC_CHECK_PROP_CONTENT_JOB,
                                tk::IDC_CHECK_PROP_CONTENT_CONFIG, tk::IDC_CHECK_PROP_CONTENT_COMMENT,
                                tk::IDC_CHECK_PROP_CONTENT_TRACE, tk::IDC_CHECK_PROP_CONTENT_EVENT};
    for (std::size_t i = 0; i < 6; ++i) {
        t.blockCaptions[i] = loadText(blockKeys[i]);
        t.blockPrinted[i] = v.content[i] != 0;
    }

    t.jobGroup = loadText(tk::IDS_SETTING_TAB_JOB);
    // File name and test time come from the sheet values, not the job array, and sit between
    // customer and operator.
    t.job = {labelled(tk::IDS_JOB_ID, v.job[0]),         labelled(tk::IDS_JOB_CONTRACTOR, v.job[1]),
             labelled(tk::IDS_JOB_CUSTOMER, v.job[2]),   labelled(tk::IDS_JOB_FILE, v.fileName),
             labelled(tk::IDS_JOB_TIME, v.testTime),     labelled(tk::IDS_JOB_OPERATOR, v.job[3])};

    t.commentGroup = loadText(tk::IDS_JOB_COMMENT);
    t.comment = v.comment;

    t.configGroup = loadText(tk::IDS_SETTING_TAB_CONFIG);
    const auto& m = v.measurement;
    t.wavelength = labelled(tk::IDS_CFG_WAVE, m[Wavelength], "nm");
    t.pulse = labelled(tk::IDS_CFG_PULSE, m[Pulse], "ns");
    t.origin = loadText(tk::IDS_CFG_ORIGIN);
    t.range = labelled(tk::IDS_CFG_RANGE, m[Range], "m");
    t.average = labelled(tk::IDS_CFG_AVERAGE, m[Average]);
    t.end = loadText(tk::IDS_CFG_END);
    const char* linkKeys[4] = {tk::IDS_CFG_LOCATION, tk::IDS_CFG_CABLE, tk::IDS_CFG_FIBER, tk::IDS_CFG_COLOR};
    for (std::size_t i = 0; i < 4; ++i) {
        // link[0..3] holds the origin's values and link[4..7] the end's, in the same order as
        // linkKeys.
        t.originLink[i] = "  " + labelled(linkKeys[i], v.link[i]);
        t.endLink[i] = "  " + labelled(linkKeys[i], v.link[i + 4]);
    }
    t.backscatter = labelled(tk::IDS_CFG_BACKSCATTER, m[Backscatter], "dB");
    t.lossThreshold = labelled(tk::IDS_CFG_LOSS_TH, m[LossTh], "dB");
    t.reflectionThreshold = labelled(tk::IDS_CFG_REFLECTION_TH, m[ReflectionTh], "dB");
    t.endThreshold = labelled(tk::IDS_CFG_END_TH, m[EndTh], "dB");
    t.index = labelled(tk::IDS_CFG_INDEX, m[Index]);

    t.modifyButton = loadText(tk::IDC_BTN_STEP5_MODIFY);
    return t;
}

} // namespace reportcontent
