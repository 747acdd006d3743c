#pragma once

// The views of the five child frames: the trace view, the event table, the thumbnail, the report
// window and the master-setting panel. Each is a QWidget that also implements CViewRefresh,
// through which the main frame tells it what changed; they talk to each other and ask the frame
// for its layouts through the hub.

#include "ViewRefresh.h"

#include <QWidget>

class CTraceViewsHub;

enum class FrameKind { Wave, Event, Thumbnail, Report, MainSetting };

// Creates the view of a child frame; the trace views talk to each other through hub.
QWidget* createFrameView(FrameKind kind, CTraceViewsHub& hub, QWidget* parent);

// The refresh interface of a view (nullptr when it has none).
CViewRefresh* viewRefresh(QWidget* view);
