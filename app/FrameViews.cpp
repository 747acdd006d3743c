#include "FrameViews.h"

#include "CEventlist.h"
#include "CThumbnail.h"
#include "CWaveform.h"

QWidget* createFrameView(FrameKind kind, CTraceViewsHub& hub, QWidget* parent)
{
    switch (kind) {
    case FrameKind::Wave: return new CWaveform(hub, parent);
    case FrameKind::Event: return new CEventlist(hub, parent);
    case FrameKind::Thumbnail: return new CThumbnail(hub, parent);
    case FrameKind::Report:
    case FrameKind::MainSetting: break;
    }
    auto* empty = new QWidget(parent);
    empty->setMinimumSize(60, 40);
    empty->setAutoFillBackground(true);
    return empty;
}

CViewRefresh* viewRefresh(QWidget* view)
{
    return dynamic_cast<CViewRefresh*>(view);
}
