/*
 * Maps each FrameKind to a new view widget built with the given hub and parent, and finds a view's
 * refresh interface by dynamic_cast, which gives nullptr for a widget that has none.
 */
#include "FrameViews.h"

#include "CEventlist.h"
#include "CMainSetting.h"
#include "CReport.h"
#include "CThumbnail.h"
#include "CWaveform.h"

QWidget* createFrameView(FrameKind kind, CTraceViewsHub& hub, QWidget* parent)
{
    switch (kind) {
    case FrameKind::Wave: return new CWaveform(hub, parent);
    case FrameKind::Event: return new CEventlist(hub, parent);
    case FrameKind::Thumbnail: return new CThumbnail(hub, parent);
    case FrameKind::Report: return new CReport(hub, parent);
    case FrameKind::MainSetting: return new CMainSetting(hub, parent);
    }
    return nullptr;
}

CViewRefresh* viewRefresh(QWidget* view)
{
    return dynamic_cast<CViewRefresh*>(view);
}
