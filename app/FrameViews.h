#pragma once

// The views of the five child frames. The trace view, the event table and the thumbnail are
// QWidgets that also implement CViewRefresh, through which the main frame tells them what changed.
// The report view and the master-setting panel are empty until the report subsystem brings them.

#include "ViewRefresh.h"

#include <QWidget>

class CTraceViewsHub;

enum class FrameKind { Wave, Event, Thumbnail, Report, MainSetting };

// Creates the view of a child frame; the trace views talk to each other through hub.
QWidget* createFrameView(FrameKind kind, CTraceViewsHub& hub, QWidget* parent);

// The refresh interface of a view (nullptr when it has none).
CViewRefresh* viewRefresh(QWidget* view);
