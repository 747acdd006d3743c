/*
 * Provides the replaceable outside effects of the remote dialogs and the radio helpers their pages
 * use. remoteUiHooks holds a function-local static set of hooks, built by defaultHooks on first
 * use and restored by resetRemoteUiHooks, so a test can swap warn or setClock. The radio helpers
 * key each radio by its choice id, which serves as both the object tag and the button-group id.
 */
#include "RemoteUi.h"

#include "OtdrIds.h"
#include "UiText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QRadioButton>

#include <ctime>

namespace remote {

namespace {

RemoteUiHooks defaultHooks()
{
    RemoteUiHooks h;
    // The box is modal and blocks until OK is pressed.
    h.warn = [](QWidget* parent, const QString& text, const QString& caption, const QString& detail) {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
        if (!detail.isEmpty())
            box.setInformativeText(detail);
        box.exec();
    };
    h.setClock = setSystemClock;
    return h;
}

} // namespace

RemoteUiHooks& remoteUiHooks()
{
    static RemoteUiHooks hooks = defaultHooks();
    return hooks;
}

void resetRemoteUiHooks()
{
    remoteUiHooks() = defaultHooks();
}

bool setSystemClock(const QDateTime& local)
{
    timespec ts{};
    // toSecsSinceEpoch turns the local date and time into seconds since the epoch, which the
    // realtime clock takes.
    ts.tv_sec = static_cast<time_t>(local.toSecsSinceEpoch());
    ts.tv_nsec = 0;
    return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

namespace {

QString radioLabel(const RadioChoice& c)
{
    return *c.textKey ? uiText(c.textKey) : QString::fromUtf8(c.label);
}

} // namespace

QGroupBox* makeRadioBox(QWidget* parent, int boxId, const char* titleKey,
                        const std::vector<RadioChoice>& choices, QButtonGroup* group, int columns)
{
    auto* box = new QGroupBox(uiText(titleKey), parent);
    otdrTagObject(box, boxId);
    box->setProperty("textKey", QString::fromLatin1(titleKey));
    auto* grid = new QGridLayout(box);
    int index = 0;
    for (const RadioChoice& c : choices) {
        auto* radio = new QRadioButton(radioLabel(c), box);
        otdrTagObject(radio, c.id);
        group->addButton(radio, c.id);
        // Radios fill rows left to right; with 4 columns, the fifth choice (index 4) lands at row
        // 1, column 0. columns must not be 0.
        grid->addWidget(radio, index / columns, index % columns);
        ++index;
    }
    return box;
}

void retextRadios(QButtonGroup* group, const std::vector<RadioChoice>& choices)
{
    for (const RadioChoice& c : choices)
        if (QAbstractButton* b = group->button(c.id))
            b->setText(radioLabel(c));
}

void checkRadio(QButtonGroup* group, int id)
{
    // A found button is checked directly; in an exclusive group, that unchecks the others.
    QAbstractButton* target = id != 0 ? group->button(id) : nullptr;
    if (target) {
        target->setChecked(true);
        return;
    }
    // An exclusive group cannot be emptied one button at a time.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

int checkedRadio(const QButtonGroup* group)
{
    const int id = group->checkedId();
    // checkedId gives -1 when nothing is checked, so every non-positive id maps to 0.
    return id > 0 ? id : 0;
}

} // namespace remote
